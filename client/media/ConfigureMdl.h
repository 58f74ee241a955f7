#pragma once
// The configuration module thread (module 4, codes 252-349).

#include "ProcessBase.h"

class CConfigureMdl : public CProcessBase {
public:
    explicit CConfigureMdl(CProcessBase* parent);
};
