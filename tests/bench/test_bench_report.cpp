// The figure lines every benchmark writes are read back by the table maker:
// each must be one valid JSON object whatever the texts and numbers hold.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "BenchReport.h"
#include "TestSupport.h"

namespace {

// Sets HALVEX_BENCH_OUT for the life of the object (unset with an empty path).
class BenchOut {
public:
    // The path is encoded as the file system expects it. An empty path removes the variable, which
    // differs from setting it to an empty text.
    explicit BenchOut(const QString& path)
    {
        if (path.isEmpty())
            qunsetenv("HALVEX_BENCH_OUT");
        else
            qputenv("HALVEX_BENCH_OUT", QFile::encodeName(path));
    }
    // Removes the variable without restoring an earlier value, so two of these objects must not
    // overlap.
    ~BenchOut() { qunsetenv("HALVEX_BENCH_OUT"); }
};

// Splitting at raw newlines is itself part of the check: an unescaped newline inside a text would
// cut its object in two and both halves would fail to parse. The empty piece after the last
// newline is skipped. A bad line still adds an empty object, so later indices hold.
QList<QJsonObject> ReadLines(const QByteArray& text)
{
    QList<QJsonObject> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        lines << doc.object();
    }
    return lines;
}

// A file that cannot be opened gives empty content, which the callers notice as a wrong number of
// lines.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BenchReport, TextsAndNumbersOfEveryKindMakeValidLines)
{
    TempHome home;
    const QString path = home.file("figures.jsonl");
    BenchOut out(path);
    ASSERT_TRUE(ReplaceFileContent(path, "{\"benchmark\": \"earlier\", \"figure\": \"kept\"}\n"));

    BenchFigure tricky{};
    tricky.benchmark = "idle";
    // JSON requires quotes, backslashes and control characters to be escaped; the accented letters
    // are two-byte UTF-8 and must come back unchanged.
    tricky.figure = "a \"quoted\" back\\slash,\ttab, new\nline, bell \a, \xc3\xa9t\xc3\xa9";
    tricky.unit = "% of one core";
    tricky.value = 1.5;
    tricky.reference = 0.25;
    tricky.ratio = 6;
    tricky.target = "< 2 %";
    tricky.met = true;
    ReportFigure(tricky);

    BenchFigure empty{};
    empty.benchmark = "login";
    empty.figure = "failed run";
    // JSON has no notation for NaN or infinity, so both have to be written as null for the line to
    // parse.
    empty.value = std::numeric_limits<double>::quiet_NaN();
    empty.reference = std::numeric_limits<double>::infinity();
    empty.met = false;
    ReportFigure(empty);

    const QList<QJsonObject> lines = ReadLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]["figure"].toString(), "kept");  // appended, never truncated

    const QJsonObject& t = lines[1];
    EXPECT_EQ(t["figure"].toString().toStdString(), tricky.figure);
    EXPECT_EQ(t["unit"].toString(), "% of one core");
    EXPECT_DOUBLE_EQ(t["value"].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(t["reference"].toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(t["ratio"].toDouble(), 6);
    EXPECT_EQ(t["target"].toString(), "< 2 %");
    EXPECT_EQ(t["met"], QJsonValue(true));
    // This text was left unset, and an unset text is written as null, not as an empty string.
    EXPECT_TRUE(t["reference_what"].isNull());

    const QJsonObject& e = lines[2];
    for (const char* key : {"value", "reference", "ratio", "unit", "reference_what", "target"})
        EXPECT_TRUE(e[key].isNull()) << key;
    // Compared as a JSON value because toBool() would also turn null into false, hiding the
    // difference between a missed target and none.
    EXPECT_EQ(e["met"], QJsonValue(false));
}

TEST(BenchReport, WithoutAnOutputFileTheLineGoesToStdout)
{
    TempHome home;
    BenchFigure f{};
    f.benchmark = "password_codec";
    f.figure = "encode";
    f.value = 12345.678;
    // Two ways to have no output file: the variable is absent, or it names a folder that does not
    // exist. Neither may lose the figure.
    for (const QString& path : {QString(), home.file("no/such/folder/figures.jsonl")}) {
        BenchOut out(path);
        const QList<QJsonObject> lines = ReadLines(CaptureStdout([&] { ReportFigure(f); }));
        ASSERT_EQ(lines.size(), 1) << path.toStdString();
        // The tolerance allows the writer to round the decimals.
        EXPECT_NEAR(lines[0]["value"].toDouble(), 12345.678, 0.01);
        EXPECT_TRUE(lines[0]["met"].isNull());
    }
}

TEST(BenchReport, SmokeModeOnlyForOne)
{
    // The first element names its type because the bare braces after it give the compiler nothing
    // to deduce from.
    for (const auto& [value, smoke] : {std::pair<const char*, bool>{"1", true}, {"0", false}, {"", false},
                                      {"yes", false}}) {
        qputenv("HALVEX_BENCH_SMOKE", value);
        EXPECT_EQ(BenchSmoke(), smoke) << value;
    }
    // Covers the absent variable and keeps smoke mode from leaking into later tests of the
    // process.
    qunsetenv("HALVEX_BENCH_SMOKE");
    EXPECT_FALSE(BenchSmoke());
}

}  // namespace
