#pragma once
// CSnapConfig: the snapshot schedule page ("Snap" tab of the disk dialog),
// record type 34 of the bound channel: the schedule of CScheduleConfigPage
// with the pre-record time; every kind column is always shown.

#include "CScheduleConfigPage.h"

class CSnapConfig : public CScheduleConfigPage {
    Q_OBJECT
public:
    static constexpr int kType = 34;

    explicit CSnapConfig(QWidget* parent = nullptr);
};
