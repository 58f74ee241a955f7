#pragma once
// The record module: disk space and recycling, the record-plan schedule and
// clean-up, on workers of its own. Its message loop is never started.

#include "ProcessBase.h"

class CRecordMdl : public CProcessBase {
public:
    explicit CRecordMdl(CProcessBase* parent);

    // Stops the workers; returns only when all of them have ended.
    virtual void StopWorkers();
};
