#include "RealPlayMdl.h"

CRealPlayMdl::CRealPlayMdl(CProcessBase* parent) : CProcessBase(parent, false) {}
