#include "ConfigureHandle.h"

CConfigureHandle* CConfigureHandle::Instance()
{
    static CConfigureHandle* const handle = new CConfigureHandle;
    return handle;
}

int CConfigureHandle::HandleResponse(const ClientMessage&, const ClientMessage&) { return 0; }
int CConfigureHandle::HandleEvent(const ClientMessage&) { return 0; }
