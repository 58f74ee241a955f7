/*
 * Adds a painted title bar with a close button to an existing window. install makes the window
 * frameless, moves its form down, enlarges it and creates the bar as its child. From then on the
 * bar filters the window's events to follow its width and title, and its own mouse events drag the
 * window.
 */
#include "CTitleBar.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr int kButtonSize = 20;

// A white cross on a transparent ground, the close button's picture.
QIcon CloseCross()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 2), QPointF(10, 10));
    p.drawLine(QPointF(10, 2), QPointF(2, 10));
    return QIcon(pixmap);
}

// Grows a size bound by the bar's height, leaving "no bound" alone.
int Grown(int bound)
{
    // Qt's default maximum height is QWIDGETSIZE_MAX, and adding to it would exceed what Qt
    // allows.
    return bound >= QWIDGETSIZE_MAX - CTitleBar::kHeight ? bound : bound + CTitleBar::kHeight;
}

} // namespace

CTitleBar* CTitleBar::install(QWidget* window, QWidget* closes)
{
    // Changing the flags hides a window that is already visible, so install belongs before the
    // first show.
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    // The form moves down under the bar: a layout through the window's
    // contents margins, a form of placed widgets widget by widget.
    if (window->layout()) {
        const QMargins m = window->contentsMargins();
        window->setContentsMargins(m.left(), m.top() + kHeight, m.right(), m.bottom());
    } else {
        // Deeper children move with their parents, and child windows have screen positions of
        // their own. The bar itself is created last and so is not shifted.
        for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isWindow())
                child->move(child->x(), child->y() + kHeight);
    }
    window->setMinimumHeight(window->minimumHeight() > 0 ? Grown(window->minimumHeight()) : 0);
    // The maximum is raised before the resize, which would otherwise be cut to the old limit.
    window->setMaximumHeight(Grown(window->maximumHeight()));
    window->resize(window->width(), window->height() + kHeight);
    return new CTitleBar(window, closes ? closes : window);
}

CTitleBar::CTitleBar(QWidget* window, QWidget* closes)
    : QWidget(window), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("titleBar"));
    m_close->setObjectName(QStringLiteral("titleBarClose"));
    m_close->setFixedSize(kButtonSize, kButtonSize);
    m_close->setIcon(CloseCross());
    m_close->setIconSize(QSize(12, 12));
    m_close->setToolTip(tr("Close"));
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setStyleSheet(QStringLiteral("QToolButton{border:0px;background:transparent;}"
                                          "QToolButton:hover{background:rgb(200,60,60);border-radius:3px;}"));
    // The widget to close may differ from the one carrying the bar: a message box passes its
    // dialog, so that closing ends exec rather than merely hiding the panel.
    connect(m_close, &QToolButton::clicked, closes, &QWidget::close);
    window->installEventFilter(this);
    place();
    // The bar is outside any layout, so it is placed by hand and raised above its siblings.
    raise();
}

void CTitleBar::place()
{
    setGeometry(0, 0, parentWidget()->width(), kHeight);
    // Centred in the 35-pixel band, one pixel lower: (35 - 20) / 2 + 1 = 8. In a window 400 wide
    // the button starts at x 372.
    m_close->move(width() - 8 - kButtonSize, (FramelessPanel::kTitleBandHeight - kButtonSize) / 2 + 1);
}

bool CTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::WindowTitleChange)
            update();
    }
    // The events are only watched, so the window still handles them itself.
    return QWidget::eventFilter(watched, event);
}

void CTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The title keeps clear of the close button on both sides, so it stays centred.
    const int clear = 8 + kButtonSize + 4;
    // The title is read from the window at each paint, so a title change needs no more than
    // update().
    FramelessPanel::paintTitleBand(p, width(), parentWidget()->windowTitle(), font(), clear);
}

void CTitleBar::mousePressEvent(QMouseEvent* event)
{
    // The dragger is given the top-level window, since the bar has to stay in place within it; a
    // press it does not take goes to QWidget.
    if (!m_dragger.press(window(), event))
        QWidget::mousePressEvent(event);
}

void CTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragger.move(window(), event))
        QWidget::mouseMoveEvent(event);
}

void CTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragger.release(event))
        QWidget::mouseReleaseEvent(event);
}
