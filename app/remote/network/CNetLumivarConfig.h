#pragma once
// CNetLumivarConfig: the "Lumivar" tab of the network dialog (record type
// 27): the device's connection to the Lumivar video platform, its main and
// its extra server.

#include "CConfigPageBase.h"

class CNetLumivarConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 27;

    explicit CNetLumivarConfig(QWidget* parent = nullptr);
};
