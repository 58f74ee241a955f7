#pragma once
// CNetAlarmCenterConfig: the "AlarmCenter" tab of the network dialog (record
// type 21): for each alarm-centre protocol the device offers, the centre's
// address and port and what the device reports to it; one protocol shown at
// a time.

#include "CConfigPageBase.h"

class CNetAlarmCenterConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 21;

    explicit CNetAlarmCenterConfig(QWidget* parent = nullptr);
};
