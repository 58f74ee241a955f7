#pragma once
// CNetVPNConfig: the "VPN" tab of the network dialog (record type 31): the
// device's VPN account and its server, given by name and port or by address
// as the record's first byte says.

#include "CConfigPageBase.h"

class CNetVPNConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 31;

    explicit CNetVPNConfig(QWidget* parent = nullptr);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
    QString formRefusal() const override;
};
