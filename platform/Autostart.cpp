/*
 * Keeps one desktop entry per scope that starts a program with the session. Reading, writing and
 * removing all take their file from the same folder lookup, so they agree as long as the XDG
 * variables stay the same. The writer and the check build the Exec line through the same two
 * escaping steps, which lets the check compare whole lines.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace platform {

namespace {

constexpr char kEntryName[] = "Halvex.desktop";
constexpr char kExecKey[] = "Exec=";

QString AutostartFolder(AutostartScope scope)
{
    if (scope == AutostartScope::CurrentUser) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        // An empty or relative XDG_CONFIG_HOME is not absolute and falls back to ~/.config.
        const QString base = QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
        return base + QStringLiteral("/autostart");
    }
    // The first absolute folder wins: "etc:/opt/xdg" gives "/opt/xdg/autostart".
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            return dir + QStringLiteral("/autostart");
    return QStringLiteral("/etc/xdg/autostart");
}

// The Exec line's value as it stands in the file: a backslash of the value
// is written twice (the format's string escape).
QString FileTextOf(const QString& value)
{
    // Comes on top of the quoting in AutostartExec: a single backslash in the program path is two
    // in the Exec value and four in the file.
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

// The folder that exists nearest to `path` (itself or an ancestor).
QString NearestExisting(QString path)
{
    // The root is its own parent, which ends the climb.
    while (!QFileInfo::exists(path)) {
        const QString up = QFileInfo(path).path();
        if (up == path)
            break;
        path = up;
    }
    return path;
}

}  // namespace

QString AutostartEntryPath(AutostartScope scope)
{
    return AutostartFolder(scope) + QLatin1Char('/') + QLatin1String(kEntryName);
}

QString AutostartExec(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A single percent sign would start a field code in an Exec value, so it is doubled.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsAutostartEntryOf(AutostartScope scope, const QString& program)
{
    QFile file(AutostartEntryPath(scope));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString wanted = QLatin1String(kExecKey) + FileTextOf(AutostartExec(program));
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Other groups, such as desktop actions, may have Exec lines of their own. Only the first
        // one under [Desktop Entry] decides.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String(kExecKey)))
            return line == wanted;
    }
    return false;
}

bool WriteAutostartEntry(AutostartScope scope, const QString& program)
{
    const QString path = AutostartEntryPath(scope);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile writes to a temporary file until commit, so any earlier return leaves the existing
    // entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << QFileInfo(program).completeBaseName() << '\n'
        << kExecKey << FileTextOf(AutostartExec(program)) << '\n'
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // The stream buffers its text; it must reach the file before the status is read and the file
    // committed.
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool RemoveAutostartEntry(AutostartScope scope)
{
    const QString path = AutostartEntryPath(scope);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool CanWriteAutostartEntry(AutostartScope scope)
{
    // When the folder is missing, its nearest existing ancestor is tested, as that is where mkpath
    // would have to create the next level.
    return QFileInfo(NearestExisting(AutostartFolder(scope))).isWritable();
}

}  // namespace platform
