#pragma once
// One SQLite connection per thread on one database file. Qt refuses a
// connection on any thread but the one that opened it, so every thread that
// runs statements asks here for its own; they share the file, with a busy
// time-out so that writers on several threads wait for each other.

#include <mutex>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SqliteConnections {
public:
    // `baseName` names the connections ("users", "logs", ...).
    SqliteConnections(const QString& baseName, const QString& filePath);
    ~SqliteConnections();  // removes every connection it opened
    SqliteConnections(const SqliteConnections&) = delete;
    SqliteConnections& operator=(const SqliteConnections&) = delete;

    // The calling thread's connection, opened on first use. When the file
    // does not open, the result is not open and *errorText says why.
    QSqlDatabase Connection(QString* errorText = nullptr);

    // Closes and forgets the calling thread's connection (a thread that ends
    // calls it last).
    void ReleaseThisThread();

    const QString& FilePath() const { return m_filePath; }

private:
    QString ThisThreadName() const;

    QString m_prefix;
    QString m_filePath;
    std::mutex m_mutex;
    QStringList m_names;
};
