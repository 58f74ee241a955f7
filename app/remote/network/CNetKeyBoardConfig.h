#pragma once
// CNetKeyBoardConfig: the "KeyBoard" tab of the network dialog (record type
// 28): whether the device accepts a control keyboard over the network, the
// transfer protocol and keyboard protocol (chosen from the lists the device
// sends), its port and the device's address number.

#include "CConfigPageBase.h"

class CNetKeyBoardConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 28;

    explicit CNetKeyBoardConfig(QWidget* parent = nullptr);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
};
