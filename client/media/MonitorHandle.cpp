#include "MonitorHandle.h"

namespace {
CMonitorHandle* g_monitorHandle = nullptr;
}

CMonitorHandle* CMonitorHandle::Instance()
{
    if (!g_monitorHandle)
        g_monitorHandle = new CMonitorHandle;
    return g_monitorHandle;
}

void CMonitorHandle::Destroy()
{
    delete g_monitorHandle;
    g_monitorHandle = nullptr;
}

int CMonitorHandle::HandleResponse(const ClientMessage&, const ClientMessage&) { return 0; }
int CMonitorHandle::HandleEvent(const ClientMessage&) { return 0; }
