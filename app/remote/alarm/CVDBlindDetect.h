#pragma once
// CVDBlindDetect: the "Blind Detect" tab of the alarm configuration dialog.
// Edits the blind-detection record (type 44) of the bound channel: detection
// on or off, its sensitivity, and the alarm linkage block with its schedule.

#include "CDetectionPage.h"

class CVDBlindDetect : public CDetectionPage {
    Q_OBJECT
public:
    static constexpr int kType = 44;
    static constexpr int kEnable = 20, kSensitivity = 24, kLinkage = 28;

    explicit CVDBlindDetect(QWidget* parent = nullptr);
};
