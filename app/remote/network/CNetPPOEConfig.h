#pragma once
// CNetPPOEConfig: the "PPPOE" tab of the network dialog, the device's PPPoE
// dial-up (record type 9): whether it is used, the account, and the address
// of the link.

#include "CConfigPageBase.h"

class CNetPPOEConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 9;

    explicit CNetPPOEConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
};
