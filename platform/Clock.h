#pragma once
// The local wall clock, as a value that rules depending on the time take, so
// tests can run them at any moment.

#include <QDateTime>

#include <functional>

namespace platform {

using LocalClock = std::function<QDateTime()>;

// The machine's local time.
inline QDateTime SystemLocalTime()
{
    return QDateTime::currentDateTime();
}

}  // namespace platform
