/*
 * Fits the video frame into one tile, keeps the visible part of the picture as a region on a scale
 * of 8192 units, and turns mouse input into zooming, panning and tile swaps. The region is stored
 * with inclusive edges, while the arithmetic and sig_setDisplayRegion use an exclusive right and
 * bottom; storeRegion converts. A left press on a full picture starts a hold timer, and a move
 * starts a drag only after it has run out; on a zoomed picture the release pans instead. Swaps and
 * region changes leave as signals for others to carry out. Nonzero surface flags turn off drops,
 * tile drags and wheel zoom.
 */
#include "QSubWidget.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "CVideoFrame.h"
#include "TileWiring.h"

namespace {

const char kDragMime[] = "WndID";
constexpr int kPictureSide = 160, kPictureHeight = 120;

// The drag index a mime payload names; -1 when it names none.
int DraggedIndex(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(QLatin1String(kDragMime)))
        return -1;
    // The payload is the index as decimal text, as mouseMoveEvent writes it; text that is no
    // number counts as none.
    bool ok = false;
    const int index = mime->data(QLatin1String(kDragMime)).toInt(&ok);
    return ok ? index : -1;
}

// Truncation towards zero of a floating-point result.
int Truncated(double value) { return int(std::trunc(value)); }

// A zoom result clamped to the picture: below 1 is 0, above 8191 is 8192.
int ClampedEdge(double value)
{
    // Truncation comes before the comparison: 0.9 becomes 0, and 8191.6 becomes 8191 and stays
    // there.
    const int v = Truncated(value);
    if (v < 1)
        return 0;
    if (v > QSubWidget::kRegionSize - 1)
        return QSubWidget::kRegionSize;
    return v;
}

}  // namespace

QSubWidget::QSubWidget(QWidget* tile, int index, int surfaceFlags)
    : QFrame(tile), m_index(index), m_passive(surfaceFlags), m_tile(tile)
{
    if (m_passive == 0)
        setAcceptDrops(true);
    m_frame = new CVideoFrame(this);
    m_frame->setMouseTracking(true);
    m_frame->winId();  // a native window of its own, for the decoder
    setCursor(Qt::PointingHandCursor);

    m_previewTimer.setInterval(kDragHoldMs);
    ConnectWhenPresent(this, SIGNAL(DoubleClickVideoWidget(int)), tile, SLOT(slot_dbVideoWidget()));
    ConnectWhenPresent(tile, SIGNAL(sig_updateDbkClickedResult(bool, int)), this,
                       SLOT(slot_updateDbkClickedResult(bool, int)));
    ConnectWhenPresent(tile, SIGNAL(sig_setWidgetFullScreen(bool)), this, SLOT(slot_setWidgetFullScreen(bool)));
    connect(&m_previewTimer, &QTimer::timeout, this, &QSubWidget::slotOnTimeOut);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("VideoWndBar"));
    m_titleBar->setStyleSheet(QStringLiteral("QToolButton{background:transparent;}"));
    m_titleBar->setFixedHeight(20);
}

// ---- State set by the tile and the grid ------------------------------------------

void QSubWidget::setActive(bool active, bool) { m_active = active; }
void QSubWidget::setActive(bool active) { m_active = active; }

void QSubWidget::setStatusText(const QString& text)
{
    m_statusText = text;
    update();
}

void QSubWidget::slot_updateDbkClickedResult(bool roundRobin, int state)
{
    if (roundRobin)
        return;
    // State 2 sets the flag however often it arrives; other states flip it. mousePressEvent reads
    // the copy in m_maximisedView and starts no drag hold while it is set.
    m_maximisedToggle = state == 2 ? true : !m_maximisedToggle;
    m_maximisedView = m_maximisedToggle;
}

void QSubWidget::slot_setWidgetFullScreen(bool on) { m_maximisedView = on; }

void QSubWidget::onSetDisplayLevel(int) {}

// ---- Frame sizing -------------------------------------------------------------------

void QSubWidget::setKeepProportion(bool keep)
{
    if (keep == m_keepProportion)
        return;
    m_keepProportion = keep;
    relayoutFrame();
}

void QSubWidget::setAspectRatio(double ratio)
{
    m_aspectRatio = ratio;
    relayoutFrame();
}

void QSubWidget::setSourceAspectRatio(double ratio)
{
    // Remembered even with auto off, so that setAutoAspect(true) can apply it at once.
    m_sourceAspectRatio = ratio;
    if (m_autoAspect) {
        m_aspectRatio = ratio;
        relayoutFrame();
    }
}

void QSubWidget::setAutoAspect(bool on)
{
    // Switching auto off keeps the current ratio until setAspectRatio gives another.
    m_autoAspect = on;
    if (on) {
        m_aspectRatio = m_sourceAspectRatio;
        relayoutFrame();
    }
}

void QSubWidget::relayoutFrame()
{
    const int w = width(), h = height();
    // Without kept proportions, or with a ratio of 0 or less, the frame fills the widget; this
    // also keeps the division below away from 0.
    if (!m_keepProportion || m_aspectRatio <= 0.0) {
        m_frame->setFixedSize(w, h);
        m_frame->move(0, 0);
        return;
    }
    // Full height is tried first, full width if that is too wide. An 800 by 600 widget at 16:9
    // would need a width of 1066, so the frame becomes 800 by 450 and sits 75 pixels down.
    const int fw = int(m_aspectRatio * h);
    if (fw <= w) {
        m_frame->setFixedSize(fw, h);
        m_frame->move((w - fw) / 2, 0);
    } else {
        const int fh = int(w / m_aspectRatio);
        m_frame->setFixedSize(w, fh);
        m_frame->move(0, (h - fh) / 2);
    }
}

void QSubWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The frame is placed by hand and not by a layout, so it must be fitted again after a resize.
    relayoutFrame();
}

void QSubWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_statusText.isEmpty())
        return;
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(12);
    font.setWeight(63);
    painter.setFont(font);
    painter.setPen(QColor(255, 10, 10));
    painter.drawText(rect(), Qt::AlignCenter, m_statusText);
}

// ---- Mouse: activation, drag arming, pan ------------------------------------------

bool QSubWidget::regionIsFull() const
{
    // The edges are inclusive, hence the + 1: 0 to 8191 is the full 8192.
    return m_left == 0 && m_top == 0 && m_right - m_left + 1 == kRegionSize && m_bottom - m_top + 1 == kRegionSize;
}

void QSubWidget::presetDisplayRegion(const QRect& region)
{
    const QRect picture(0, 0, kRegionSize, kRegionSize);
    // Swapped corners are put in order and the part outside the picture is cut off; a region with
    // nothing left is ignored. QRect's right and bottom are inclusive like the members. No signal
    // goes out, unlike in storeRegion.
    const QRect inside = region.normalized() & picture;
    if (inside.isEmpty())
        return;
    m_left = inside.left();
    m_top = inside.top();
    m_right = inside.right();
    m_bottom = inside.bottom();
    m_regionResetPending = false;
}

void QSubWidget::removePreview()
{
    // The pointer turns null when its label is deleted, so calling this again, or with no preview,
    // does nothing.
    delete m_preview.data();
}

QPixmap QSubWidget::grabTile() const
{
    QWidget* source = m_tile ? m_tile : const_cast<QSubWidget*>(this);
    return source->grab().scaled(kPictureSide, kPictureHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void QSubWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        emit action(this);
        m_pressPos = event->pos();
        // Grabbed before the hold brings up the preview label, and used later as the picture of
        // the drag.
        m_dragPicture = grabTile();
        m_dragArmed = false;
        if (!m_passive) {
            // A zoomed picture is panned by a drag, so no tile drag starts on it.
            if (!regionIsFull())
                return;
            removePreview();
            m_previewPos = event->pos();
            if (!m_maximisedView)
                m_previewTimer.start();
        }
    }
    if (event->button() == Qt::RightButton) {
        emit sig_rightBtnClick();
        emit sig_rightBtnMenuSelect();
    }
    QFrame::mousePressEvent(event);
}

void QSubWidget::slotOnTimeOut()
{
    // The old label must go first: as a child of this widget it would appear in the new grab.
    removePreview();
    auto* label = new QLabel(this);
    label->setPixmap(grabTile());
    label->resize(kPictureSide, kPictureHeight);
    label->move(m_previewPos);
    label->show();
    m_preview = label;
    // Only a press held for the whole interval without a move arms the drag. A QTimer repeats by
    // default, so it is stopped here.
    m_dragArmed = true;
    m_previewTimer.stop();
}

void QSubWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_moved = true;
    // A move before the timer fires cancels the hold. Once the drag is armed, the move removes the
    // label and the drag's own picture takes over.
    m_previewTimer.stop();
    removePreview();
    if (m_passive) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(kDragMime), QByteArray::number(m_index));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(m_dragPicture);
        // Returns only when the drag has ended. A drop on a tile disarms it in dropFrom; otherwise
        // the next left press does.
        drag->exec(Qt::MoveAction);
    }
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_previewTimer.stop();
    if (event->button() == Qt::LeftButton)
        emit DoubleClickVideoWidget(m_index);
    // QWidget's default handler calls mousePressEvent, so a double click also runs the press
    // steps, after the signal above.
    QFrame::mouseDoubleClickEvent(event);
}

void QSubWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_releasePos = event->pos();
    m_previewTimer.stop();
    removePreview();
    m_leftDown = false;
    // Without a move since the last pan there is nothing to shift, and no signal is sent.
    if (!m_moved)
        return;
    m_moved = false;
    panRegion(m_pressPos, m_releasePos);
}

void QSubWidget::storeRegion(int left, int top, int rightExclusive, int bottomExclusive)
{
    // A full picture goes out as (0, 0) to (8192, 8192) and is kept as 0 to 8191.
    emit sig_setDisplayRegion(m_index, QPoint(left, top), QPoint(rightExclusive, bottomExclusive), true);
    m_left = left;
    m_top = top;
    m_right = rightExclusive - 1;
    m_bottom = bottomExclusive - 1;
}

void QSubWidget::panRegion(const QPoint& press, const QPoint& release)
{
    const double W = width(), H = height();
    if (W <= 0 || H <= 0)
        return;
    const double w = m_right - m_left + 1, h = m_bottom - m_top + 1;
    // The picture follows the pointer, so a drag to the left moves the region right. The factor w
    // / W turns pixels into region units: at a width of 800, dragging a region of 2048 to 6143
    // left by 100 pixels moves it by 512, to 2560 and an exclusive 6656.
    const double dx = press.x() - release.x(), dy = press.y() - release.y();
    int L = Truncated(dx * w / W + m_left);
    int T = Truncated(dy * h / H + m_top);
    int R = Truncated(dx * w / W + w + m_left);
    int B = Truncated(dy * h / H + h + m_top);
    const int iw = int(w), ih = int(h);
    // At an edge the region is pushed back whole and keeps its size, so panning never changes the
    // zoom.
    if (L <= 0) {
        L = 0;
        R = iw;
    } else if (L > kRegionSize - 1) {
        return;
    }
    if (T <= 0) {
        T = 0;
        B = ih;
    } else if (T > kRegionSize - 1) {
        return;
    }
    if (R < 1)
        return;
    // A left drag of 600 pixels in the example above would give 5120 to 9216 and becomes 4096 to
    // 8192. A full region ends where it began.
    if (R > kRegionSize - 1) {
        R = kRegionSize;
        L = kRegionSize - iw;
    }
    if (B < 1)
        return;
    if (B > kRegionSize - 1) {
        B = kRegionSize;
        T = kRegionSize - ih;
    }
    if (L < R && T < B)
        storeRegion(L, T, R, B);
}

// ---- Wheel zoom ------------------------------------------------------------------------

void QSubWidget::wheelEvent(QWheelEvent* event)
{
    if (m_passive) {
        event->ignore();
        return;
    }
    // The size of the value has no influence on the zoom, only whether it is at least 1: a usual
    // notch of 120 gives 15 and zooms in.
    zoomRegion(event->angleDelta().y() / 8, event->position().toPoint());
    event->accept();
}

void QSubWidget::zoomRegion(int steps, const QPoint& at)
{
    // A pending reset makes this zoom start from the full picture. presetDisplayRegion clears the
    // flag so that its region is the start instead.
    if (m_regionResetPending) {
        m_left = m_top = 0;
        m_right = m_bottom = kRegionSize - 1;
        m_regionResetPending = false;
    }
    const int hw = width() / 2, hh = height() / 2;
    const double w = m_right - m_left + 1, h = m_bottom - m_top + 1;
    const int x = at.x(), y = at.y();
    // The halves are rounded down, so at a width of 801 the column x = 800 lies in no quadrant and
    // takes the last branch, which shrinks evenly.
    const bool left = x >= 0 && x < hw, right = x >= hw && x < 2 * hw;
    const bool top = y >= 0 && y < hh, bottom = y >= hh && y < 2 * hh;

    double L, T, R, B;
    // Zero counts as zooming out, and the pointer position plays no part in it.
    if (steps < 1) {
        L = m_left - w / 78;
        T = m_top - h / 78;
        R = w * 80 / 78 + m_left;
        B = h * 80 / 78 + m_top;
    } else if (at == m_wheelReference) {
        // At the reference point both sides come in by 1/80: the full width becomes 102 to 8089
        // after truncation.
        L = m_left + w / 80;
        R = w * 79 / 80 + m_left;
        T = m_top + h / 80;
        B = h * 79 / 80 + m_top;
    } else if (left && top) {
        // The corner in the pointer's quadrant stays and the opposite sides come in by 1/80, so
        // from the full picture this gives 0 to 8089 both ways. The next three branches mirror it.
        L = m_left;
        R = m_right + 1 - w / 80;
        T = m_top;
        B = m_bottom + 1 - h / 80;
    } else if (right && top) {
        L = m_left + w / 80;
        R = m_right + 1;
        T = m_top;
        B = m_bottom + 1 - h / 80;
    } else if (left && bottom) {
        L = m_left;
        R = m_right + 1 - w / 80;
        T = m_top + h / 80;
        B = m_bottom + 1;
    } else if (right && bottom) {
        L = m_left + w / 80;
        R = m_right + 1;
        T = m_top + h / 80;
        B = m_bottom + 1;
    } else {
        L = m_left + w / 160;
        R = m_left + w - w / 160;
        T = m_top + h / 160;
        B = m_top + h - h / 160;
    }
    const int l = ClampedEdge(L), t = ClampedEdge(T), r = ClampedEdge(R), b = ClampedEdge(B);
    // An empty region (no column or no row left) is never stored or sent.
    if (l >= r || b <= t)
        return;
    storeRegion(l, t, r, b);
    // After a zoom elsewhere, the reference becomes the widget's centre at its present size.
    if (at != m_wheelReference)
        m_wheelReference = QPoint(hw, hh);
}

// ---- Drag and drop ----------------------------------------------------------------------

bool QSubWidget::acceptsDrag(const QMimeData* mime, QObject* source) const
{
    const int index = DraggedIndex(mime);
    // A drag from another application has no source object, so the cast fails and it is refused,
    // as is a drag back onto its own tile.
    return index >= 0 && index <= kLastDraggableIndex && qobject_cast<QSubWidget*>(source) &&
           source != this;
}

void QSubWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event->mimeData(), event->source()))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QSubWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->mimeData(), event->source()))
        return;
    // Moves are checked and accepted like the enter event, because Qt delivers a drop only where
    // the drag was accepted.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool QSubWidget::dropFrom(QObject* sourceObject)
{
    removePreview();
    auto* source = qobject_cast<QSubWidget*>(sourceObject);
    // The index comes from the source widget and not from the payload, and the source must still
    // be armed by a completed hold.
    if (!source || !source->m_dragArmed)
        return false;
    bool accepted = false;
    if (source->m_index >= 0 && source->m_index <= kLastDraggableIndex) {
        if (source != this) {
            emit sig_switchWindow(source->m_index, m_index);
            accepted = true;
        }
        // Disarmed even if the tile was dropped on itself, so one hold leads to at most one
        // switch.
        source->m_dragArmed = false;
    }
    return accepted;
}

void QSubWidget::dropEvent(QDropEvent* event)
{
    if (dropFrom(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}
