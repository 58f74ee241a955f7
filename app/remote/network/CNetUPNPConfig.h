#pragma once
// CNetUPNPConfig: the "UPnP" tab of the network dialog (record type 18):
// switches the device's UPnP on or off and shows its HTTP, TCP and mobile
// ports, which a save never writes.

#include "CConfigPageBase.h"

class CNetUPNPConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 18;

    explicit CNetUPNPConfig(QWidget* parent = nullptr);

protected:
    void fillForm(const RecordView& record) override;
};
