#pragma once
// CNetTCPIPConfig: the "TCP/IP" tab of the network dialog, the device's wired
// network settings (record type 2): address, mask, gateway, two DNS servers,
// DHCP, the TCP and HTTP ports, high-speed download and the transmission
// policy; the MAC address is shown read-only.

#include "CConfigPageBase.h"

class CNetTCPIPConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 2;

    explicit CNetTCPIPConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
};
