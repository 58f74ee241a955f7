#pragma once
// CNet3GConfig: the "3G" tab of the network dialog (record type 16): the
// device's wireless dial-up, with its network type, access point, dial
// number, account and address.

#include "CConfigPageBase.h"

class CNet3GConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 16;

    explicit CNet3GConfig(QWidget* parent = nullptr);
};
