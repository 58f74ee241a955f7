/*
 * Paints the dialog's title band and outline and lets the mouse drag the window. Each mouse
 * handler offers its event to one shared dragger and passes it to QDialog only when the dragger
 * declines it.
 */
#include "CTitledDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

CTitledDialog::CTitledDialog(QWidget* parent, Look look)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_look(look)
{
    setContentsMargins(6, FramelessPanel::kTitleBandHeight + 3, 6, 6);
}

void CTitledDialog::paintEvent(QPaintEvent*)
{
    if (m_look == FilledBody) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(244, 244, 244));
        p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 5, 5);
    }
    FramelessPanel::paintTitleFrame(this, m_look == FilledBody ? 0.6 : 1.0);
}

void CTitledDialog::resizeEvent(QResizeEvent* event)
{
    // A mask has a fixed size, so it is rebuilt on every resize; an old one would cut off the part
    // by which the window grew.
    if (m_look == MaskedCorners)
        setMask(FramelessPanel::cornerMask(event->size()));
    QDialog::resizeEvent(event);
}

void CTitledDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_dragger.press(this, event))
        QDialog::mousePressEvent(event);
}

void CTitledDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragger.move(this, event))
        QDialog::mouseMoveEvent(event);
}

void CTitledDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragger.release(event))
        QDialog::mouseReleaseEvent(event);
}
