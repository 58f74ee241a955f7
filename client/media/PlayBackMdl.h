#pragma once
// The remote-playback module thread (module 3, codes 402-499).

#include "ProcessBase.h"

class CPlayBackMdl : public CProcessBase {
public:
    explicit CPlayBackMdl(CProcessBase* parent);
};
