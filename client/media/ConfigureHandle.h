#pragma once
// The API side of device configuration: posts configuration work to the
// configuration module and turns its answers into callback events.

#include <QObject>

#include "ModuleMessage.h"

class CConfigureHandle : public QObject {
public:
    // The one instance, created on first use and never deleted.
    static CConfigureHandle* Instance();

    // Answers to requests 275-281.
    int HandleResponse(const ClientMessage& request, const ClientMessage& response);
    // Events 16, 17, 18 and 269.
    int HandleEvent(const ClientMessage& event);

private:
    CConfigureHandle() = default;
};
