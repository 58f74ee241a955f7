#pragma once
// QSubWidget: the video surface of a tile, below its title bar. It carries
// the native video frame, reports presses and double clicks to its tile, lets
// the operator drag a live tile onto another one (mime type "WndID") and
// zooms and pans the display region, the part of the decoded picture the tile
// shows, in picture coordinates 0..8191 on both axes. The region leaves as
// sig_setDisplayRegion with the second point one past the last shown
// position, so the whole picture is (0, 0)-(8192, 8192).

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

class CVideoFrame;
class QLabel;
class QMimeData;

class QSubWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRegionSize = 8192;
    static constexpr int kDragHoldMs = 200;
    static constexpr int kLastDraggableIndex = 35;

    // surfaceFlags 0: interactive (drops, drag preview, wheel zoom); any
    // other value: passive.
    QSubWidget(QWidget* tile, int index, int surfaceFlags);

    int index() const { return m_index; }
    bool isPassive() const { return m_passive != 0; }
    bool isActive() const { return m_active; }
    CVideoFrame* videoFrame() const { return m_frame; }
    QWidget* titleBar() const { return m_titleBar; }
    QString statusText() const { return m_statusText; }
    // The stored region: left, top, right, bottom, all inclusive.
    QRect displayRegion() const { return QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)); }
    // Stores a region (inclusive edges within 0..8191) without sending it, as
    // if the wheel and pans had left it there.
    void presetDisplayRegion(const QRect& region);
    bool isDragArmed() const { return m_dragArmed; }
    bool isMaximisedView() const { return m_maximisedView; }

    void setStatusText(const QString& text);
    void setKeepProportion(bool keep);
    void setAspectRatio(double ratio);
    void setSourceAspectRatio(double ratio);
    void setAutoAspect(bool on);
    bool keepProportion() const { return m_keepProportion; }
    double aspectRatio() const { return m_aspectRatio; }
    // Sizes the video frame: the whole surface, or letterboxed to the aspect ratio.
    void relayoutFrame();

    // Whether a drag from `source` carrying `mime` may be dropped here.
    bool acceptsDrag(const QMimeData* mime, QObject* source) const;
    // A drop of `source` onto this surface (a synthetic drop has no source,
    // so the decision lives here): emits sig_switchWindow for another armed
    // surface with an index 0..35 and disarms it; true when accepted.
    bool dropFrom(QObject* source);

signals:
    void action(QSubWidget* surface);
    void sig_rightBtnClick();
    void sig_rightBtnMenuSelect();
    void DoubleClickVideoWidget(int index);
    void sig_switchWindow(int sourceIndex, int targetIndex);
    void sig_setDisplayRegion(int index, QPoint start, QPoint end, bool enable);

public slots:
    void setActive(bool active, bool show);
    void setActive(bool active);
    void slotOnTimeOut();
    void slot_updateDbkClickedResult(bool roundRobin, int state);
    void slot_setWidgetFullScreen(bool on);
    void onSetDisplayLevel(int wnd);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool regionIsFull() const;
    void removePreview();
    QPixmap grabTile() const;
    void storeRegion(int left, int top, int rightExclusive, int bottomExclusive);
    void panRegion(const QPoint& press, const QPoint& release);
    void zoomRegion(int steps, const QPoint& at);

    QString m_statusText;
    CVideoFrame* m_frame = nullptr;
    bool m_active = false;
    bool m_keepProportion = false;
    int m_index = 0;
    bool m_leftDown = false;
    double m_aspectRatio = 0.0;
    double m_sourceAspectRatio = 4.0 / 3.0;
    bool m_autoAspect = false;
    QWidget* m_titleBar = nullptr;
    int m_passive = 0;
    QWidget* m_tile = nullptr;
    QTimer m_previewTimer;
    QPointer<QLabel> m_preview;
    QPoint m_previewPos;
    bool m_dragArmed = false;
    QPixmap m_dragPicture;
    QPoint m_pressPos;
    QPoint m_releasePos;
    bool m_maximisedView = false;
    bool m_maximisedToggle = false;
    int m_left = 0, m_top = 0, m_right = kRegionSize - 1, m_bottom = kRegionSize - 1;
    QPoint m_wheelReference{0, 0};
    bool m_regionResetPending = true;
    bool m_moved = false;
};
