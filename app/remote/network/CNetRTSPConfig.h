#pragma once
// CNetRTSPConfig: the "RTSP" tab of the network dialog, the device's RTSP
// service (record type 10): on or off, and its port.

#include "CConfigPageBase.h"

class CNetRTSPConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 10;

    explicit CNetRTSPConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
};
