#include "DevTalkMdl.h"

CDevTalkMdl::CDevTalkMdl(CProcessBase* parent) : CProcessBase(parent, false) {}
