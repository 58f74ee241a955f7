#pragma once
// CVDVideoLoss: the "Video Loss" tab of the alarm configuration dialog.
// Edits the video-loss record (type 45) of the bound channel: the alarm on
// or off and the alarm linkage block with its schedule (no interval).

#include "CDetectionPage.h"

class CVDVideoLoss : public CDetectionPage {
    Q_OBJECT
public:
    static constexpr int kType = 45;
    static constexpr int kEnable = 20, kLinkage = 24;

    explicit CVDVideoLoss(QWidget* parent = nullptr);
};
