/*
 * Moves and resizes a rectangle with the mouse in two stages. While no button is held, hover()
 * picks a zone and a cursor shape from the pointer's place; a left press freezes the starting
 * geometry, and drag() works out each new geometry from that start and the chosen shape. A release
 * sets the shape back to the arrow, so the next drag needs a hover first.
 */
#include "CFramelessWidget.h"

#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

#include "GuiSettings.h"

namespace {

constexpr int kEdge = 3;  // pixels from an edge that grab it

}  // namespace

CFramelessWidget::CFramelessWidget(int left, int top, int right, int bottom, QWidget* parent, bool withCloseButton)
    : QWidget(parent), m_boundLeft(left), m_boundTop(top), m_boundRight(right), m_boundBottom(bottom)
{
    // Without tracking, moves arrive only while a button is held and hover() would not run.
    setMouseTracking(true);
    m_pressGeometry = QRect(QPoint(0, 0), QPoint(-1, -1));
    if (withCloseButton) {
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("toolButtonClose"));
        m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_close->setFixedSize(20, 20);
        m_close->setStyleSheet(QStringLiteral("QToolButton{border:0px;border-image:url(%1/button/config_close.png)}")
                                   .arg(skinPath()));
        connect(m_close, &QToolButton::clicked, this, &CFramelessWidget::onClose);
    }
    move(left, top);
}

CFramelessWidget::~CFramelessWidget()
{
    delete m_close;
}

void CFramelessWidget::onClose()
{
    // Hides the widget but keeps the object, so its owner can show it again with the same
    // geometry.
    close();
}

void CFramelessWidget::hover(const QPoint& at)
{
    const int x = at.x(), y = at.y(), w = width(), h = height();
    Qt::CursorShape shape = Qt::SizeAllCursor;
    Zone zone = Zone::None;
    // Sides are tested before corners and win on the shared line. In a 100 x 50 rectangle, (98,
    // 25) is the right side and (99, 49) the bottom right corner. The top left corner matches no
    // test and moves the rectangle.
    if ((x <= kEdge || x >= w - kEdge) && y >= kEdge && y <= h - kEdge) {
        zone = x <= kEdge ? Zone::Left : Zone::Right;
        shape = Qt::SizeHorCursor;
    } else if ((y <= kEdge || y >= h - kEdge) && x >= kEdge && x <= w - kEdge) {
        zone = y <= kEdge ? Zone::Top : Zone::Bottom;
        shape = Qt::SizeVerCursor;
    } else if (x >= w - kEdge && y >= h - kEdge) {
        zone = Zone::BottomRight;
        shape = Qt::SizeFDiagCursor;
    } else if (x <= kEdge && y >= h - kEdge) {
        zone = Zone::BottomLeft;
        shape = Qt::SizeBDiagCursor;
    } else if (x >= w - kEdge && y <= kEdge) {
        zone = Zone::TopRight;
        shape = Qt::SizeBDiagCursor;
    }
    m_zone = zone;
    m_hoverShape = shape;
    setCursor(shape);
}

void CFramelessWidget::drag(const QPoint& globalNow)
{
    const int dx = globalNow.x() - m_pressGlobal.x(), dy = globalNow.y() - m_pressGlobal.y();
    if (m_hoverShape == Qt::SizeAllCursor) {
        // The right and bottom bounds are applied last, so they win if the rectangle is larger
        // than its bounds.
        int x = std::max(m_pressPos.x() + dx, m_boundLeft);
        int y = std::max(m_pressPos.y() + dy, m_boundTop);
        x = std::min(x, m_boundRight - width());
        y = std::min(y, m_boundBottom - height());
        move(x, y);
        return;
    }
    if (m_hoverShape == Qt::ArrowCursor || m_zone == Zone::None)
        return;
    const QRect g = m_pressGeometry;
    int x = g.x(), y = g.y(), w = g.width(), h = g.height();
    const bool left = m_zone == Zone::Left || m_zone == Zone::BottomLeft;
    const bool right = m_zone == Zone::Right || m_zone == Zone::BottomRight || m_zone == Zone::TopRight;
    const bool top = m_zone == Zone::Top || m_zone == Zone::TopRight;
    const bool bottom = m_zone == Zone::Bottom || m_zone == Zone::BottomLeft || m_zone == Zone::BottomRight;
    if (left) {  // the right edge stays
        const int end = g.x() + g.width();
        // For a left edge at 50 and a width of 100, end is 150: a pull of 120 to the right stops
        // at 150 - 20 = 130, leaving a width of 20.
        x = std::min(std::max(g.x() + dx, m_boundLeft), end - kMinimumSide);
        w = end - x;
    }
    if (top) {  // the bottom edge stays
        const int end = g.y() + g.height();
        y = std::min(std::max(g.y() + dy, m_boundTop), end - kMinimumSide);
        h = end - y;
    }
    // The minimum side is applied last, so it wins over the bound when less than 20 pixels are
    // left.
    if (right)
        w = std::max(std::min(g.width() + dx, m_boundRight - x), kMinimumSide);
    if (bottom)
        h = std::max(std::min(g.height() + dy, m_boundBottom - y), kMinimumSide);
    setGeometry(x, y, w, h);
}

void CFramelessWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPos = pos();
    // Global coordinates, because the widget moves under the pointer during a drag and local ones
    // would shift with it.
    m_pressGlobal = event->globalPos();
    m_pressGeometry = geometry();
}

void CFramelessWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    m_hoverShape = Qt::ArrowCursor;
    m_pressGeometry = geometry();
}

void CFramelessWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        drag(event->globalPos());
    else
        hover(event->pos());
}

void CFramelessWidget::leaveEvent(QEvent*)
{
    // Changes the displayed cursor; m_hoverShape and m_zone keep what the last hover or release
    // set.
    setCursor(Qt::ArrowCursor);
}

void CFramelessWidget::resizeEvent(QResizeEvent*)
{
    if (m_close)
        m_close->move(0, 0);
}
