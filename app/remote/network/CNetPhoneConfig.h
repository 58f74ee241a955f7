#pragma once
// CNetPhoneConfig: the "Phone" tab of the network dialog (record type 24):
// the device's alarm notifications to up to three phone numbers and how
// many times it sends them.

#include "CConfigPageBase.h"

class CNetPhoneConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 24;

    explicit CNetPhoneConfig(QWidget* parent = nullptr);
};
