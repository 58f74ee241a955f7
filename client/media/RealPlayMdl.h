#pragma once
// The live-preview module thread (module 1, codes 152-199).

#include "ProcessBase.h"

class CRealPlayMdl : public CProcessBase {
public:
    explicit CRealPlayMdl(CProcessBase* parent);
};
