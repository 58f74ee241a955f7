#pragma once
// CNetMobileConfig: the "Mobile" tab of the network dialog (record type 17):
// switches the device's mobile monitoring service on or off and sets its port.

#include "CConfigPageBase.h"

class CNetMobileConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 17;

    explicit CNetMobileConfig(QWidget* parent = nullptr);
};
