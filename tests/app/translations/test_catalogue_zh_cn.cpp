// The Chinese catalogue holds a finished translation of every text the
// program's sources show through a translation context: lupdate, with the
// options of the halvex_lupdate target, refreshes a scratch copy of
// resources/translations/halvex_zh_CN.ts, and every message of the copy must
// be finished. A failure names each missing text by context and source.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Parses the Chinese .ts file into a flat list of messages and reports those that lack a usable
// translation. For the first two tests the data runs from a copied catalogue through lupdate, the
// XML reader and the filter for unfinished entries. The second test plants an untranslated text to
// prove that this chain does notice one. The third skips lupdate and compares the special marks of
// source and translation in the committed file.
struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

QString SourcePath(const char* relative)
{
    return QDir(QStringLiteral(HALVEX_SOURCE_DIR)).filePath(QLatin1String(relative));
}

// Runs lupdate over `sourceDirs` into `ts` as the halvex_lupdate target does.
bool RunLupdate(const QStringList& sourceDirs, const QString& ts, QString* output)
{
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(HALVEX_SOURCE_DIR));
    // Both output streams are merged, so a single read collects everything there is to show in a
    // failure message.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // -no-obsolete drops entries whose text has left the sources, so that they cannot be reported
    // as missing; -ts must come after the source directories, since it introduces the output file.
    lupdate.start(QStringLiteral(HALVEX_LUPDATE), QStringList{QStringLiteral("-no-obsolete"),
                                                            QStringLiteral("-locations"), QStringLiteral("none")}
                                                      + sourceDirs + QStringList{QStringLiteral("-ts"), ts});
    // False after four minutes and also when the program could not be started; the output is
    // collected either way.
    const bool ended = lupdate.waitForFinished(240000);
    *output = QString::fromLocal8Bit(lupdate.readAll());
    // The exit code means something only after a normal exit, hence the order of the checks.
    return ended && lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0;
}

QVector<Message> ReadCatalogue(const QString& path)
{
    QVector<Message> messages;
    QFile file(path);
    // An unreadable file gives an empty list, and each of the tests fails on one.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            // The name precedes the messages of its context, so the value is kept for all messages
            // up to the next name.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starts from a blank message, so nothing of the previous one leaks in.
            message = Message{context, {}, {}, false};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Read before readElementText, which moves the reader past the start tag and its
            // attributes.
            const QStringRef type = xml.attributes().value(QLatin1String("type"));
            // Whatever type is set, be it "unfinished" or another, the entry does not count as
            // finished; an empty text does not count either.
            message.finished = type.isEmpty();
            message.translation = xml.readElementText();
            message.finished = message.finished && !message.translation.isEmpty();
            messages.append(message);
        }
    }
    // A parse error also ends the loop above, so without this check a damaged file would pass as a
    // shorter one.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// "context: source" of every message without a finished translation.
QStringList Unfinished(const QVector<Message>& messages)
{
    QStringList names;
    for (const Message& m : messages)
        if (!m.finished)
            names << m.context + QStringLiteral(": ") + m.source;
    return names;
}

// A scratch copy of the committed catalogue, refreshed from `sourceDirs`.
QVector<Message> RefreshedCatalogue(const QTemporaryDir& scratch, const QStringList& sourceDirs)
{
    const QString ts = scratch.filePath(QStringLiteral("halvex_zh_CN.ts"));
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(QFile::copy(SourcePath("resources/translations/halvex_zh_CN.ts"), ts));
    QString output;
    EXPECT_TRUE(RunLupdate(sourceDirs, ts, &output)) << output.toStdString();
    return ReadCatalogue(ts);
}

}  // namespace

TEST(CatalogueZhCN, EveryTextOfTheSourcesHasAFinishedTranslation)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QVector<Message> messages = RefreshedCatalogue(scratch, {SourcePath("app")});
    // A floor against an empty success: if lupdate or the reader yielded next to nothing, nothing
    // would be missing either.
    EXPECT_GT(messages.size(), 1000);
    const QStringList missing = Unfinished(messages);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts without a finished zh_CN translation:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(CatalogueZhCN, ATextTheCatalogueLacksIsNamedByContextAndSource)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString extra = scratch.filePath(QStringLiteral("extra"));
    ASSERT_TRUE(QDir().mkpath(extra));
    QFile source(extra + QStringLiteral("/Extra.cpp"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include <QCoreApplication>\n"
                 "QString extraText() { return QCoreApplication::translate(\"CExtraPage\", \"A text never shown\"); }\n");
    // Closing flushes the text to disk before lupdate, a separate process, reads it.
    source.close();
    const QVector<Message> messages = RefreshedCatalogue(scratch, {SourcePath("app"), extra});
    // Exact equality, so this test also fails when the program's own sources have an untranslated
    // text.
    EXPECT_EQ(QStringList{QStringLiteral("CExtraPage: A text never shown")}, Unfinished(messages));
}

TEST(CatalogueZhCN, TranslationsKeepPlaceholdersAcceleratorsAndMarkup)
{
    const QVector<Message> messages = ReadCatalogue(SourcePath("resources/translations/halvex_zh_CN.ts"));
    ASSERT_FALSE(messages.isEmpty());
    const QRegularExpression kept(QStringLiteral("%[0-9n]|&|<[^>]*>"));
    const auto marks = [&kept](const QString& text) {
        QStringList found;
        for (auto it = kept.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        // Sorted, so a translation may reorder its marks but not lose or add one: "%1 of %2" and a
        // text with %2 before %1 both give %1, %2.
        found.sort();
        return found;
    };
    for (const Message& m : messages)
        EXPECT_EQ(marks(m.source), marks(m.translation))
            << m.context.toStdString() << ": " << m.source.toStdString() << " -> " << m.translation.toStdString();
}
