#pragma once
// Helpers of the store tests.

#include <QByteArray>
#include <QString>

// The installation key every store test encodes with.
extern const char kTestPasswordKey[];

// Writes "install.ini" of the current application directory with the test
// key and the given initial administrator password.
void WriteTestInstallSettings(const QString& adminPassword = QString());

// The path of a fixture file under tests/client/data/fixtures.
QString FixturePath(const QString& name);

QByteArray ReadWholeFile(const QString& path);
void WriteWholeFile(const QString& path, const QByteArray& content);

// Output of the sqlite3 program run on `database` with `sql` (one query
// result line per row, columns separated by '|').
QByteArray Sqlite3(const QString& database, const QString& sql);
