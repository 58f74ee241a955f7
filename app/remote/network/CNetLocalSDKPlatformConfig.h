#pragma once
// CNetLocalSDKPlatformConfig: the "Platform" tab of the network dialog
// (record type 29): the device's registration with a platform server, over
// which network operator, and the account it presents there.

#include "CConfigPageBase.h"

class CNetLocalSDKPlatformConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 29;

    explicit CNetLocalSDKPlatformConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
};
