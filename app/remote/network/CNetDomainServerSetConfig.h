#pragma once
// CNetDomainServerSetConfig: the "Domain" tab of the network dialog (record
// type 26): the domain server the device uses and the account it presents.

#include "CConfigPageBase.h"

class CNetDomainServerSetConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 26;

    explicit CNetDomainServerSetConfig(QWidget* parent = nullptr);
};
