#pragma once
// CNetNTPConfig: the "NTP" tab of the network dialog (record type 14): the
// time server the device sets its clock from, its time zone and how often
// it asks.

#include "CConfigPageBase.h"

class CNetNTPConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 14;

    explicit CNetNTPConfig(QWidget* parent = nullptr);
};
