/*
 * Draws the frame, background and corner mask of frameless windows, places them, and moves them by
 * mouse. An overlay passes its panel's events to filterPanelEvent(), which paints on Paint and, on
 * Resize, rebuilds the mask and centres the panel again. WindowDragger is separate and keeps state
 * between events: press() decides who moves the window, and move() and release() act only while
 * its own drag is running.
 */
#include "FramelessPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace FramelessPanel {

void paintBackground(QWidget* panel)
{
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(244, 244, 244));
    p.drawRoundedRect(QRectF(0, 0, panel->width() - 1, panel->height() - 1), 5, 5);
}

void paintTitleBand(QPainter& p, int width, const QString& title, const QFont& base, int clear)
{
    // The save and restore pair keeps the pen, font and opacity set here from leaking out;
    // paintTitleFrame() draws its outline with the same painter right afterwards.
    p.save();
    const QRect band(1, 1, width - 2, kTitleBandHeight);
    QLinearGradient grad(0, 0, 0, kTitleBandHeight);
    grad.setColorAt(0, QColor(58, 58, 58));
    grad.setColorAt(1, QColor(26, 26, 26));
    p.fillRect(band, grad);
    p.setOpacity(0.6);
    p.fillRect(QRect(1, kTitleBandHeight, width - 2, 3), Qt::gray);

    p.setOpacity(1);
    QFont f = base;
    f.setPointSize(11);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band.adjusted(clear, 0, -clear, 0), Qt::AlignCenter, title);
    p.restore();
}

void paintTitleFrame(QWidget* widget, qreal outlineOpacity)
{
    QPainter p(widget);
    paintTitleBand(p, widget->width(), widget->windowTitle(), widget->font());
    p.setOpacity(outlineOpacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0, 0, widget->width() - 1, widget->height() - 1), 5, 5);
}

QBitmap cornerMask(const QSize& size)
{
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter p(&mask);
    const int w = size.width(), h = size.height();
    // The path runs clockwise from the top edge, and each 12 x 12 arc box gives a corner of radius
    // 6. For a width of 100 the top edge goes from 6 to 94 and the next arc box starts at 88.
    // Pixels set to color1 stay visible, the rest are cut away.
    QPainterPath path;
    path.moveTo(6, 0);
    path.lineTo(w - 6, 0);
    path.arcTo(QRectF(w - 12, 0, 12, 12), 90, -90);
    path.lineTo(w, h - 6);
    path.arcTo(QRectF(w - 12, h - 12, 12, 12), 0, -90);
    path.lineTo(6, h);
    path.arcTo(QRectF(0, h - 12, 12, 12), 270, -90);
    path.lineTo(0, 6);
    path.arcTo(QRectF(0, 0, 12, 12), 180, -90);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawPath(path);
    return mask;
}

void centreOn(QWidget* overlay, QWidget* panel)
{
    const QRect o = overlay->geometry();
    panel->move(o.x() + (o.width() - panel->width()) / 2, o.y() + (o.height() - panel->height()) / 2);
}

void filterPanelEvent(QWidget* overlay, QWidget* panel, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        paintBackground(panel);
        break;
    case QEvent::Resize:
        // A mask does not grow with its widget, so each new size needs its own, and the centre
        // position depends on the size too.
        panel->setMask(cornerMask(panel->size()));
        centreOn(overlay, panel);
        break;
    default:
        break;
    }
}

void showFullScreen(QWidget* window)
{
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    window->showFullScreen();
}

} // namespace FramelessPanel

bool WindowDragger::press(QWidget* window, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window manager now follows the mouse, so move() and release() must ignore what still
        // arrives here.
        m_dragging = false;
        return true;
    }
    // No window manager to ask (or it refused): move the window ourselves.
    m_dragging = true;
    m_pressGlobal = event->globalPos();
    m_windowStart = window->pos();
    return true;
}

bool WindowDragger::move(QWidget* window, QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return false;
    // The offset is taken from the press, not from the previous event, so rounding or lost events
    // cannot add up. A window at (100, 100) pressed at (300, 250) goes to (110, 95) when the mouse
    // reaches (310, 245).
    window->move(m_windowStart + event->globalPos() - m_pressGlobal);
    return true;
}

bool WindowDragger::release(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return false;
    m_dragging = false;
    return true;
}
