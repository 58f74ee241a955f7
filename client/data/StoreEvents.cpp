#include "StoreEvents.h"

#include <cstdio>

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& HandlerMutex()
{
    static QMutex mutex;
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
    QMutexLocker lock(&HandlerMutex());
    Handler() = std::move(handler);
}

void ReportDatabaseOpenFailure(const QString& errorText)
{
    DatabaseOpenFailureHandler handler;
    {
        QMutexLocker lock(&HandlerMutex());
        handler = Handler();
    }
    if (handler)
        handler(errorText);
    else
        std::fprintf(stderr, "database did not open: %s\n", errorText.toLocal8Bit().constData());
}
