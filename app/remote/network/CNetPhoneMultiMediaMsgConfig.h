#pragma once
// CNetPhoneMultiMediaMsgConfig: the "MMS" tab of the network dialog (record
// type 25): the device's multimedia messages to up to three phone numbers,
// with the domains and ports of the gateway and the message centre.

#include "CConfigPageBase.h"

class CNetPhoneMultiMediaMsgConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 25;

    explicit CNetPhoneMultiMediaMsgConfig(QWidget* parent = nullptr);
};
