#include "RecordMdl.h"

CRecordMdl::CRecordMdl(CProcessBase* parent) : CProcessBase(parent, false) {}

void CRecordMdl::StopWorkers() {}
