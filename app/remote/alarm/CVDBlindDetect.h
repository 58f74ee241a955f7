#pragma once
// CVDBlindDetect: the "Blind Detect" tab of the alarm configuration dialog.
// Edits the blind-detection record (type 44) of the bound channel: detection
// on or off, its sensitivity, and the alarm linkage block with its schedule.

#include "CConfigPageBase.h"

class LinkageBlockController;

class CVDBlindDetect : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 44;
    static constexpr int kEnable = 20, kSensitivity = 24, kLinkage = 28;

    explicit CVDBlindDetect(QWidget* parent = nullptr);
    LinkageBlockController* linkage() const { return m_linkage; }

public slots:
    // Every control but "Enable" follows the box: enabled only when checked.
    void onEnableCheckStatusChanged(int state);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    LinkageBlockController* m_linkage;
};
