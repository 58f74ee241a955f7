#pragma once

#include <QByteArray>
// CVDMotionDetect: the "Motion Detect" tab of the alarm configuration dialog.
// Edits the motion-detection record (type 43) of the bound channel:
// detection on or off, its sensitivity, the region of the picture in which
// motion counts (edited in CAreaSelect over a snapshot of the channel), the
// interval, and the alarm linkage block with its schedule.

#include "CDetectionPage.h"

class CAreaSelect;

class CVDMotionDetect : public CDetectionPage {
    Q_OBJECT
public:
    static constexpr int kType = 43;
    static constexpr int kRegionRows = 20, kRegionColumns = 24, kEnable = 28, kSensitivity = 32;
    static constexpr int kRegion = 36, kLinkage = 164, kRegionGridValid = 1716;

    explicit CVDMotionDetect(QWidget* parent = nullptr);
    CAreaSelect* areaSelect() const { return m_area; }

signals:
    // Asks for a snapshot of the bound channel (relayed to the window).
    void catchPicture();

public slots:
    void onEnableCheckStatusChanged(int state) override;
    void onBtnRegionSetting();
    // The snapshot arrived: the region editor opens over it (once).
    void onUpdateCapturePic(QString path);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    // The region's bits as the editor shows them.
    QByteArray shownRegion() const;
    QByteArray m_filledRegion;  // as the last filling showed them
    bool regionGridOffered();
    CAreaSelect* m_area;
};
