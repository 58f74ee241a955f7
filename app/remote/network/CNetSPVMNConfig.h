#pragma once
// CNetSPVMNConfig: the "SPVMN" tab of the network dialog (record type 30):
// the form of the device's registration with a surveillance-network
// platform. The record is kept whole: a save hands back the bytes as read,
// and nothing typed into the form is stored.

#include "CConfigPageBase.h"

class CNetSPVMNConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 30;

    explicit CNetSPVMNConfig(QWidget* parent = nullptr);
};
