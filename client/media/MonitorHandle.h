#pragma once
// The API side of live view: posts the live-view work to the modules and
// takes back, on the event pump, the answers and events that concern it.

#include "ModuleMessage.h"

class CMonitorHandle {
public:
    // The one instance, created on first use.
    static CMonitorHandle* Instance();
    // Frees the instance (end of Tessel_Client_UnInit); a later Instance makes a new one.
    static void Destroy();

    // Answers to requests 152, 154, 155, 159, 160, 164, 169, 202, 282, 352, 353.
    int HandleResponse(const ClientMessage& request, const ClientMessage& response);
    // Events 1, 3, 4, 6, 10, 11, 12, 19, 20.
    int HandleEvent(const ClientMessage& event);

private:
    CMonitorHandle() = default;
};
