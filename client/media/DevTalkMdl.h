#pragma once
// The voice-talk module thread (module 2, codes 352-399).

#include "ProcessBase.h"

class CDevTalkMdl : public CProcessBase {
public:
    explicit CDevTalkMdl(CProcessBase* parent);
};
