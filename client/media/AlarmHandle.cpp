#include "AlarmHandle.h"

CAlarmHandle* CAlarmHandle::Instance()
{
    static CAlarmHandle* const handle = new CAlarmHandle;
    return handle;
}

void CAlarmHandle::PushEvent(const ClientMessage&) {}
