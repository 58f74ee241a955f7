#pragma once
// CNetARSPConfig: the "ARSP" tab of the network dialog (record type 15): for
// each registration-server type the device offers, the server's address and
// port, the update interval and the account; one type shown at a time.

#include "CConfigPageBase.h"

class CNetARSPConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 15;

    explicit CNetARSPConfig(QWidget* parent = nullptr);
};
