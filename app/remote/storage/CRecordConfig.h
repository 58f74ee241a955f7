#pragma once
// CRecordConfig: the record schedule page ("Record" tab of the disk dialog),
// record type 33 of the bound channel: the schedule of CScheduleConfigPage
// with the record length, the pre-record time and the "Reduce", "SD" and
// "USB" flags. The device's bytes 0-2 say whether it offers the Alarm kind,
// SD and USB; what it does not offer is hidden (and still carried).

#include "CScheduleConfigPage.h"

class CRecordConfig : public CScheduleConfigPage {
    Q_OBJECT
public:
    static constexpr int kType = 33;

    explicit CRecordConfig(QWidget* parent = nullptr);

protected:
    void fillForm(const RecordView& record) override;
};
