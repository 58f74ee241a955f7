#pragma once
// The one-shot token through which a scheduled restart logs the operator in
// again: the old instance writes it just before it ends, the new instance
// consumes it at start-up. It replaces switching automatic login on for good.
//
// The token is the file "restart.token" in the application directory,
// readable by its owner only, naming the operator and the moment it was
// written. Consuming removes it whatever it holds; it counts only when it is
// the owner's own file, owner-only, and at most kLifetimeSecs old.

#include <QDateTime>
#include <QString>

class RestartToken {
public:
    static constexpr qint64 kLifetimeSecs = 300;

    static QString filePath();

    // Writes the token for `user`, replacing an older one; false when it
    // cannot be written (nothing half-written stays behind).
    static bool write(const QString& user, const QDateTime& now = QDateTime::currentDateTime());

    // Removes the token and returns true, with its operator in *user, when it
    // was valid at `now`.
    static bool consume(QString* user, const QDateTime& now = QDateTime::currentDateTime());
};
