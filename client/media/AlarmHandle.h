#pragma once
// The alarm queue: turns each device alarm (event 2) into event 5, which
// names the live window that shows the alarming channel.

#include "ModuleMessage.h"

class CAlarmHandle {
public:
    // The one instance, created on first use and never deleted.
    static CAlarmHandle* Instance();

    // Queues a copy of an alarm event.
    void PushEvent(const ClientMessage& event);

private:
    CAlarmHandle() = default;
};
