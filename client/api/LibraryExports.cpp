// Starting and ending the library.
#include "AppThread.h"
#include "MessageHub.h"
#include "TesselClient.h"

TESSEL_API int TESSEL_CALL Tessel_Client_Init(int, Tessel_EventCallback callback, void* user)
{
    CMessageHub::Instance()->SetCallback(callback, user);
    CAppThread::StartPump();
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_UnInit()
{
    CAppThread::StopPump();
    return 0;
}
