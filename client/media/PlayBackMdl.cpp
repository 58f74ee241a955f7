#include "PlayBackMdl.h"

CPlayBackMdl::CPlayBackMdl(CProcessBase* parent) : CProcessBase(parent, false) {}
