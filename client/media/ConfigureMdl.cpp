#include "ConfigureMdl.h"

CConfigureMdl::CConfigureMdl(CProcessBase* parent) : CProcessBase(parent, false) {}
