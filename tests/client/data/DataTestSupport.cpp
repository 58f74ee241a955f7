/*
 * Gives the store tests their install settings, fixture paths, whole-file reads and writes and a
 * way to query a database through the external sqlite3 program.
 */
#include "DataTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

#include "InstallSettings.h"

const char kTestPasswordKey[] = "0123456789ABCDEF";

void WriteTestInstallSettings(const QString& adminPassword)
{
    QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Security/PasswordKey"), QString::fromLatin1(kTestPasswordKey));
    ini.setValue(QStringLiteral("Security/InitialAdminPassword"), adminPassword);
    ini.sync();
}

QString FixturePath(const QString& name)
{
    return QStringLiteral(HALVEX_DATA_FIXTURES "/") + name;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and one that is empty give the same result.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void WriteWholeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray Sqlite3(const QString& database, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {database, sql});
    // Waits at most ten seconds; if the program does not start or finish, the output is empty or
    // partial.
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}
