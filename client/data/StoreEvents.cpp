/*
 * Keeps one process-wide handler behind a mutex; a report copies it under the lock and calls the
 * copy after unlocking, or prints to standard error when it is empty.
 */
#include "StoreEvents.h"

#include <cstdio>
#include <mutex>


namespace {

std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

DatabaseOpenFailureHandler& Handler()
{
    static DatabaseOpenFailureHandler handler;
    return handler;
}

}  // namespace

void SetDatabaseOpenFailureHandler(DatabaseOpenFailureHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    Handler() = std::move(handler);
}

void ReportDatabaseOpenFailure(const QString& errorText)
{
    // Calling a copy outside the lock lets the handler itself install another one without
    // deadlock.
    DatabaseOpenFailureHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = Handler();
    }
    if (handler)
        handler(errorText);
    else
        std::fprintf(stderr, "database did not open: %s\n", errorText.toLocal8Bit().constData());
}
