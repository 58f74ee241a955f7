// Starting and ending the library.
#include "AppThread.h"
#include "MessageHub.h"
#include "StoreEvents.h"
#include "TesselClient.h"

namespace {

// A store whose database does not open tells the caller (6, 0) with the
// driver's error text.
void RaiseDatabaseOpenFailure(const QString& errorText)
{
    const QByteArray text = errorText.toLocal8Bit();
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DATABASE, EVENT_DATABASE_OPEN_FAILED, 0, 0, 0,
                                          reinterpret_cast<intptr_t>(text.constData()), 0, 0);
}

}  // namespace

TESSEL_API int TESSEL_CALL Tessel_Client_Init(int, Tessel_EventCallback callback, void* user)
{
    SetDatabaseOpenFailureHandler(RaiseDatabaseOpenFailure);
    CMessageHub::Instance()->SetCallback(callback, user);
    CAppThread::StartPump();
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_UnInit()
{
    CAppThread::StopPump();
    return 0;
}
