#pragma once
// CEncodeOverlayConfig: the "Overlay" tab of the general dialog (devices of
// type 2). What the device overlays on its video (display record, type 38):
// the channel title (text, shown, place), the time title (shown, place), up
// to four region masks, transparency and the status switches. The operator
// arranges titles and masks with the mouse on a snapshot of the channel;
// places are stored in 1/8192 of the picture (the preview label "Video").
// Every save also renders the channel title into a 1-bit bitmap that goes
// into the record beside the text, for the device to draw.

#include <QByteArray>
#include <QImage>
#include <QRect>

#include "CConfigPageBase.h"

class COverplayOSDWidget;
class CRegionalCoverageWidget;
class QLabel;

class CEncodeOverlayConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 38;
    static constexpr int kMasks = 4;
    static constexpr int kNameBytes = 42;       // the channel name, without its terminator
    static constexpr int kTitleTextBytes = 64;  // read no further than this
    static constexpr int kGeneral = 76296;      // the copy of the general record
    static constexpr int kTransparency = 13576, kAlarmStatus = 13582, kRecordStatus = 13583, kAntiShake = 13590;

    explicit CEncodeOverlayConfig(QWidget* parent = nullptr);

    // The preview's rectangle in the page: where picture coordinates live.
    QRect previewRect();
    QLabel* preview() const { return m_video; }
    // Label kind 0 (channel title) or 1 (time title); null until first needed.
    COverplayOSDWidget* titleLabel(int kind) const { return m_titles[kind]; }
    CRegionalCoverageWidget* regionMask(int k) const { return m_masks[k]; }
    // The bitmap the last save built (none before).
    const QByteArray& titleBitmap() const { return m_bitmap; }

    // The date and time of the time title, from the general record's clock
    // and formats ("2015-7-2 9:5:3"; 12-hour form "9:5:3 PM").
    static QString timeTitleText(const RecordView& general);
    // `picture` (w x h) as the device's title bitmap: doubled across, one bit
    // a pixel, 1 for opaque black, rows packed one after the other, the
    // leftmost pixel in the highest bit.
    static QByteArray packTitleBitmap(const QImage& picture, int* width, int* height);

signals:
    void saveBuf(int command, char* buffer, int size);
    void capture();

public slots:
    void onSliderValueChanged(int value);
    void onAddReginMask();
    void onUpdateCapturePic(QString path);
    void onReginMaskStateChanged(int state);
    void onChannelStateChanegd(int state);
    void onTimeStateChanged(int state);
    void onChannelNameChanged(QString text);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    COverplayOSDWidget* title(int kind);
    CRegionalCoverageWidget* mask(int k);
    void placeTitleLabel(int kind, const RecordView& record);
    void placeRegionMasks(const RecordView& record);
    void storeTitlePosition(int kind, RecordView& record);
    void storeRegionMasks(RecordView& record);
    void buildTitleBitmap(RecordView& record);
    // Puts `text` on the channel-title label, sized to it; the label keeps its place.
    void showChannelTitle(const QString& text);

    QLabel* m_video = nullptr;
    COverplayOSDWidget* m_titles[2] = {nullptr, nullptr};
    CRegionalCoverageWidget* m_masks[kMasks] = {nullptr, nullptr, nullptr, nullptr};
    QString m_acceptedName;
    QByteArray m_bitmap;
    // Where the filling placed the two title labels and the masks (a null
    // rectangle: hidden), so that a save moves only what the operator moved.
    QPoint m_titlePlaced[2];
    void notePlaces();
    QRect m_maskPlaced[kMasks];
    bool m_sliderConnected = false;
};
