#pragma once
// CNetZorvCloudConfig: the "Cloud" tab of the network dialog, the device's
// connection to the maker's cloud service (record type 4): on or off, and the
// packet size it uses there.

#include "CConfigPageBase.h"

class CNetZorvCloudConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 4;

    explicit CNetZorvCloudConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
};
