/*
 * Puts a panel, a window of its own, over a frameless overlay dialog and lets the mouse drag
 * panels and handles. The dialog's show, resize and hide events show, centre and hide the panel,
 * whose own events pass through the dialog's filter. Dragging a panel is left to its
 * WindowDragger, while the handle only emits offsets and leaves the moving to whoever is
 * connected.
 */
#include "CFancyDialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

CWindow::CWindow(QWidget* parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setContentsMargins(6, FramelessPanel::kTitleBandHeight + 3, 6, 6);
}

void CWindow::paintEvent(QPaintEvent*)
{
    FramelessPanel::paintTitleFrame(this);
}

void CWindow::mousePressEvent(QMouseEvent* event)
{
    if (!m_dragger.press(this, event))
        QFrame::mousePressEvent(event);
}

void CWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragger.move(this, event))
        QFrame::mouseMoveEvent(event);
}

void CWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragger.release(event))
        QFrame::mouseReleaseEvent(event);
}

CFancyDialog::CFancyDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    if (parent) {
        setGeometry(parent->geometry());
        // Opacity applies per window, so the panel stays visible although the overlay does not.
        setWindowOpacity(0);
    } else {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        setWindowOpacity(0.5);
    }
    m_window = new CWindow(this);
    m_window->installEventFilter(this);
    m_window->setMinimumSize(400, 300);
    // The minimum set just before wins over this height: the panel starts at 400 x 300, not 400 x
    // 30.
    m_window->resize(400, 30);
}

bool CFancyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window)
        FramelessPanel::filterPanelEvent(this, m_window, event);
    return QDialog::eventFilter(watched, event);
}

void CFancyDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::darkGray);
}

void CFancyDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FramelessPanel::centreOn(this, m_window);
}

void CFancyDialog::showEvent(QShowEvent* event)
{
    // The parent may have moved or taken the screen since the dialog was
    // built (dialogs made before the main window goes full screen).
    if (QWidget* parent = parentWidget())
        setGeometry(parent->geometry());
    QDialog::showEvent(event);
    // Centring comes before show() so that the panel does not first appear at its old place.
    FramelessPanel::centreOn(this, m_window);
    m_window->show();
}

void CFancyDialog::hideEvent(QHideEvent* event)
{
    // The panel is a window of its own; it goes with its overlay.
    m_window->hide();
    QDialog::hideEvent(event);
}

CMoveWndHander::CMoveWndHander(QWidget* parent)
    : QFrame(parent)
{
}

void CMoveWndHander::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Global positions are used because the handle may move along with what it drags, which
        // would shift local ones.
        m_pressPos = event->globalPos();
        m_lastOffset = QPoint(0, 0);
    }
    QFrame::mousePressEvent(event);
}

void CMoveWndHander::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void CMoveWndHander::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QPoint offset = event->globalPos() - m_pressPos;
        // Only the step since the last move is emitted: with the press at x 100, moves to 103 and
        // 110 give 3 and then 7.
        const QPoint change = offset - m_lastOffset;
        emit toMove(change.x(), change.y());
        m_lastOffset = offset;
    }
    QFrame::mouseMoveEvent(event);
}
