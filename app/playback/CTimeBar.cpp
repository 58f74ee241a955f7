/*
 * Paints a day's segments per row and lets a cursor be dragged over them. The bar paints bands and
 * segments on its viewport, a transparent canvas above them draws the cursor, and the plot
 * supplies the axis and the mapping between seconds and columns they share. A press on the canvas
 * sets the bar's drag flag, which keeps playback from moving the cursor until the release has
 * reported the chosen second. Zooming widens plot and canvas together, and the plot must be laid
 * out first because the canvas reads its mapping.
 */
#include "CTimeBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "CTimePlot.h"

namespace {

const QColor kBackground(0xff2d3f5b);
const QColor kDayBand(0xff7593b9);
const QColor kSeparator(0xffe6e6e6);
const QColor kCursorGlow(0xff3c8cc8);
// Segments of a row closer than this many seconds are drawn as one bar.
constexpr int kJoinGapSeconds = 5;

QFont NumberFont(QFont font)
{
    font.setPointSize(10);
    return font;
}

}  // namespace

// ---------------------------------------------------------------- CTimeCanvas

CTimeCanvas::CTimeCanvas(CTimeBar* bar) : QFrame(bar)
{
    setObjectName(QStringLiteral("CTimeCanvas"));
    setStyleSheet(QStringLiteral("CTimeCanvas{background:rgba(0,0,0,0);}"));
}

CTimeBar* CTimeCanvas::bar() const
{
    // The canvas lives in the bar's viewport.
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* b = qobject_cast<CTimeBar*>(p))
            return b;
    return nullptr;
}

void CTimeCanvas::moveCursorTo(int x)
{
    const CTimePlot* plot = bar()->plot();
    // Held between the day's ends on the canvas itself, also when the bar
    // is scrolled.
    const double first = plot->pixelOf(0);
    const double last = plot->pixelOf(CTimePlot::kDaySeconds);
    m_cursorX = std::clamp(double(x), first, last);
    // The plot converts whole columns only, so the fraction of the cursor column is cut off and
    // the time can fall just before the day's start. The second clamp keeps it within 0 to 86400.
    m_cursorTime = std::clamp(plot->timeAt(m_cursorX), 0.0, double(CTimePlot::kDaySeconds));
    m_dayEndX = last;
}

void CTimeCanvas::mousePressEvent(QMouseEvent* event)
{
    // Sent before the cursor moves, so that the bar already ignores playback positions when the
    // new column is set.
    emit posTimepre();
    moveCursorTo(event->pos().x());
    update();
}

void CTimeCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    moveCursorTo(event->pos().x());
    // A whole column at the right end may convert to slightly less than 86400, so the end of the
    // day is set exactly.
    if (m_cursorX >= m_dayEndX)
        m_cursorTime = CTimePlot::kDaySeconds;
    update();
}

void CTimeCanvas::mouseReleaseEvent(QMouseEvent*)
{
    // The fraction is dropped and 24:00 becomes 86399. The bar passes the second on and ends the
    // drag.
    emit posTheTime(std::min(int(m_cursorTime), CTimeBar::kLastSeekSecond));
}

void CTimeCanvas::wheelEvent(QWheelEvent* event)
{
    // The bar zooms on the wheel (its event filter); the canvas never scrolls.
    event->accept();
}

void CTimeCanvas::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Column 0 means that the cursor has not been placed yet; the first paint does that. Otherwise
    // the second is kept and only its column is worked out again, so zooming leaves the cursor at
    // the same moment.
    if (m_cursorX == 0)
        return;
    const CTimePlot* plot = bar()->plot();
    m_dayEndX = plot->pixelOf(CTimePlot::kDaySeconds);
    m_cursorX = plot->pixelOf(m_cursorTime);
}

void CTimeCanvas::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_cursorX == 0 || m_cursorX == 6) {
        const CTimePlot* plot = bar()->plot();
        m_dayStartX = plot->pixelOf(0);
        m_dayEndX = plot->pixelOf(CTimePlot::kDaySeconds);
        m_cursorX = m_dayStartX;
        update();
    }
    QPainter p(this);
    const double x = m_cursorX;
    const double y0 = m_cursorTop;
    p.setPen(Qt::white);
    p.drawLine(QPointF(x, y0), QPointF(x, height()));
    p.drawLine(QPointF(x, y0), QPointF(x - 5, y0 - 10));
    p.drawLine(QPointF(x, y0), QPointF(x + 5, y0 - 10));
    p.drawLine(QPointF(x + 5, y0 - 10), QPointF(x - 5, y0 - 10));
    p.setPen(kCursorGlow);
    p.setOpacity(0.6);
    p.drawLine(QPointF(x - 1, y0), QPointF(x - 1, height()));
    p.drawLine(QPointF(x + 1, y0), QPointF(x + 1, height()));
    p.setOpacity(0.3);
    p.drawLine(QPointF(x - 2, y0), QPointF(x - 2, height()));
    p.drawLine(QPointF(x + 2, y0), QPointF(x + 2, height()));
}

// ---------------------------------------------------------------- CTimeWidget

CTimeWidget::CTimeWidget(QWidget* parent) : QWidget(parent) {}

void CTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, CTimeBar::kNumberWidth, height() - CTimeBar::kRowHeight), kBackground);
    p.setFont(NumberFont(font()));
    p.setPen(QPen(Qt::white, 2));
    for (int k = 0; k < 4; ++k)
        p.drawText(QRect(0, CTimeBar::kRowHeight * k, CTimeBar::kNumberWidth, CTimeBar::kRowHeight),
                   Qt::AlignCenter, QString::number(k + 1));
}

void CTimeWidget::resizeEvent(QResizeEvent*) {}

// ---------------------------------------------------------------- CTimeBar

CTimeBar::CTimeBar(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("CTimeBar"));
    setFrameShape(QFrame::NoFrame);
    m_plot = new CTimePlot(this);
    m_plot->move(0, 2);
    m_canvas = new CTimeCanvas(this);
    setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false);
    m_numbers = new CTimeWidget(this);
    m_numbers->move(0, 26);
    connect(m_canvas, &CTimeCanvas::posTimepre, this, &CTimeBar::onPosTimePre);
    connect(m_canvas, &CTimeCanvas::posTheTime, this, &CTimeBar::onPosTheTime);
}

// The rows are plain heap objects held by pointer and must be deleted here; plot, canvas and
// number column are child widgets, which Qt deletes.
CTimeBar::~CTimeBar() { qDeleteAll(m_rows); }

// Levels outside 0 to 4 are held at the nearest end, so level 3 gives 12 and level 9 gives 24.
int CTimeBar::zoomFactor(int level)
{
    static constexpr int kFactors[] = {1, 2, 4, 12, 24};
    return kFactors[std::clamp(level, 0, kMaxZoom)];
}

TimeBarTrack& CTimeBar::track(int row, int type)
{
    // A reference to the map's own slot: a missing row appears as a null pointer, and the
    // assignment below stores the new row in the map.
    TimeBarRow*& r = m_rows[row];
    if (!r)
        r = new TimeBarRow;
    TimeBarTrack& t = r->tracks[type];
    t.type = type;
    return t;
}

void CTimeBar::setTrackColor(int row, int type, const QColor& color)
{
    if (row >= 0)
        track(row, type).color = color;
}

void CTimeBar::addSegment(int row, int type, int start, int end)
{
    if (row >= 0)
        track(row, type).segments.append(TimeSegment{start, end});
}

void CTimeBar::clearSegments()
{
    for (TimeBarRow* row : qAsConst(m_rows))
        for (TimeBarTrack& track : row->tracks)
            track.segments.clear();
}

QList<TimeSegment> CTimeBar::segments(int row, int type) const
{
    // value() yields null for an unknown row, where operator[] would insert an empty entry.
    const TimeBarRow* r = m_rows.value(row);
    return r ? r->tracks.value(type).segments : QList<TimeSegment>();
}

QColor CTimeBar::trackColor(int row, int type) const
{
    const TimeBarRow* r = m_rows.value(row);
    return r ? r->tracks.value(type).color : QColor();
}

void CTimeBar::setPlayTime(int t)
{
    // During a drag the whole update is dropped, including the posPlayTheTime signal.
    if (m_dragging)
        return;
    m_canvas->m_cursorTime = t;
    m_canvas->m_cursorX = m_plot->pixelOf(t);
    m_canvas->update();
    emit posPlayTheTime(t);
}

int CTimeBar::cursorTime() const { return std::min(int(m_canvas->m_cursorTime), kLastSeekSecond); }

int CTimeBar::timeX(double t) const
{
    // The axis's column of t in the view, so that segments stand under
    // their ticks and the cursor whatever width the axis's labels take.
    return int(m_plot->pixelOf(t) - horizontalScrollBar()->value());
}

void CTimeBar::applyContentSize()
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const int width = zoomFactor(m_zoom) * vw;
    // The contents never get lower than the viewport. Four rows need 4 x 26 + 25 = 129 pixels, so
    // a viewport 200 high still gives 200.
    const int height = std::max(vh, m_contentHeight);
    m_plot->resize(width, kAxisHeight);
    // The axis's pixel map follows its new width before the canvas asks it.
    m_plot->updateLayout();
    m_canvas->resize(width, height);
    m_numbers->resize(kNumberWidth, height);
}

void CTimeBar::setItemCount(int count)
{
    m_rowCount = count;
    m_contentHeight = count * kRowHeight + kAxisHeight;
    const int height = std::max(viewport()->height(), m_contentHeight);
    m_canvas->resize(zoomFactor(m_zoom) * viewport()->width(), height);
    m_numbers->resize(kNumberWidth, height);
    viewport()->update();
}

// Unlike the wheel, this sends no zoomChanged, so a control that sets the level gets no echo. The
// limit on major ticks grows with the width: level 2 allows 4 x 12 = 48.
void CTimeBar::setZoom(int level)
{
    level = std::clamp(level, 0, kMaxZoom);
    if (level == m_zoom)
        return;
    m_zoom = level;
    m_plot->setAxisMaxMajor(QwtPlot::xTop, zoomFactor(m_zoom) * CTimePlot::kMaxMajorTicks);
    applyContentSize();
}

void CTimeBar::onPosTimePre() { m_dragging = true; }

void CTimeBar::onPosTheTime(int t)
{
    // The drag flag is cleared only after the signal, so a setPlayTime() call made by a directly
    // connected slot is still ignored.
    emit posTheTime(t);
    m_dragging = false;
}

// Zooms one level per event, whatever the size of the delta, and keeps the moment under the
// pointer in place. The pointer's x is a canvas column and so includes the scroll offset v. With x
// = 500 and v = 200 the pointer stands at view column 300; if its second moves to column 1000, the
// new offset is 1000 + 200 - 500 = 700.
void CTimeBar::wheelZoom(QWheelEvent* event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    m_zoom = std::clamp(m_zoom + (delta > 0 ? 1 : -1), 0, kMaxZoom);
    const int x = event->position().toPoint().x();
    const int v = horizontalScrollBar()->value();
    // Must be read before the tick limit and the width change, while the old mapping still belongs
    // to x.
    const double t = m_plot->timeAt(x);
    m_plot->setAxisMaxMajor(QwtPlot::xTop, zoomFactor(m_zoom) * CTimePlot::kMaxMajorTicks);
    applyContentSize();
    horizontalScrollBar()->setValue(int(m_plot->pixelOf(t) + v - x));
    emit zoomChanged(m_zoom);
}

bool CTimeBar::eventFilter(QObject* watched, QEvent* event)
{
    // QScrollArea::setWidget() installed this filter on the canvas. The event still goes on to the
    // canvas afterwards, which accepts it so that nothing scrolls.
    if (watched == m_canvas && event->type() == QEvent::Wheel)
        wheelZoom(static_cast<QWheelEvent*>(event));
    return QScrollArea::eventFilter(watched, event);
}

bool CTimeBar::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const int vw = viewport()->width();
        const int vh = viewport()->height();
        if (!m_resizedOnce) {
            m_plot->resize(vw, kAxisHeight);
            m_plot->updateLayout();
            m_canvas->resize(vw, vh);
            m_numbers->resize(kNumberWidth, vh);
            m_resizedOnce = true;
        } else {
            applyContentSize();
        }
    }
    return QScrollArea::viewportEvent(event);
}

void CTimeBar::scrollContentsBy(int dx, int dy)
{
    // The scroll area moves only the canvas, so the plot is shifted by hand, and only sideways, to
    // keep the axis at the top. Scrolling down by 30 gives dy = -30: the first row's top goes from
    // 25 to -5 in the view, while the cursor's top goes from 25 to 55 on the canvas and so stays
    // just below the axis.
    m_plot->move(m_plot->x() + dx, m_plot->y());
    m_canvas->m_dayStartX += dx;
    m_canvas->m_cursorTop -= dy;
    m_firstRowTop += dy;
    QScrollArea::scrollContentsBy(dx, dy);
}

void CTimeBar::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int w = viewport()->width();
    const int h = viewport()->height();
    p.fillRect(viewport()->rect(), kBackground);
    const int dayStart = timeX(0);
    const int dayEnd = timeX(CTimePlot::kDaySeconds);
    p.fillRect(QRect(dayStart, kAxisHeight, dayEnd - dayStart, h - kAxisHeight), kDayBand);
    p.fillRect(QRect(0, kAxisHeight, kNumberWidth, h), kBackground);

    p.setFont(NumberFont(font()));
    for (int g = 0; g < m_rowCount; ++g) {
        const int e = m_firstRowTop + kRowHeight * g;
        p.setPen(QPen(Qt::white, 2));
        p.drawText(QRect(0, e, 20, kRowHeight), Qt::AlignCenter, QString::number(g + 1));
        if (const TimeBarRow* row = m_rows.value(g)) {
            auto fill = [&](int from, int to, const QColor& color) {
                // At least one pixel wide, so that a short segment stays visible when a column
                // covers many seconds. The row's top pixel is left free for the separator line.
                p.fillRect(QRect(from, e + 1, std::max(1, to - from), kRowHeight - 1), color);
            };
            // The end of the segment before, carried from track to track. A
            // gap of a few seconds after it is closed, never one that would
            // run backwards.
            int previousEnd = 0;
            for (const TimeBarTrack& track : row->tracks) {
                for (const TimeSegment& s : track.segments) {
                    // After a segment 100-200, one starting at 204 has a gap of 4 and is joined in
                    // its own track's colour; one at 206 stays apart, and one at 150 gives -50 and
                    // gets no joint. Because the carried end begins at 0, a first segment at
                    // second 3 is drawn from midnight.
                    const int gap = s.start - previousEnd;
                    if (gap >= 0 && gap <= kJoinGapSeconds)
                        fill(timeX(previousEnd), timeX(s.start), track.color);
                    previousEnd = s.end;
                    fill(timeX(s.start), timeX(s.end), track.color);
                }
            }
        }
        p.setPen(QPen(kSeparator, 2));
        p.drawLine(dayStart, e + kRowHeight, dayEnd, e + kRowHeight);
    }
    // Painted last, to cover rows that have scrolled up into the axis strip.
    p.fillRect(QRect(0, 0, w, kAxisHeight), kBackground);
}
