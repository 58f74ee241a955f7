#pragma once
// CNetDASConfig: the "DAS" tab of the network dialog, the device's
// registration with a device access server (record type 3): on or off, the
// server, the account and the serial number it registers under.

#include "CConfigPageBase.h"

class CNetDASConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 3;

    explicit CNetDASConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
};
