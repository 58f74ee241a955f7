#include "TileTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

QVector<GridCall> GridProbe::of(const QString& what) const
{
    QVector<GridCall> out;
    for (const GridCall& c : calls)
        if (c.what == what)
            out.append(c);
    return out;
}

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void Press(QWidget* target, QPoint pos, Qt::MouseButton button)
{
    SendMouse(target, QEvent::MouseButtonPress, pos, button, button);
}

void Move(QWidget* target, QPoint pos, Qt::MouseButtons held)
{
    SendMouse(target, QEvent::MouseMove, pos, Qt::NoButton, held);
}

void Release(QWidget* target, QPoint pos, Qt::MouseButton button)
{
    SendMouse(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void DoubleClick(QWidget* target, QPoint pos, Qt::MouseButton button)
{
    SendMouse(target, QEvent::MouseButtonDblClick, pos, button, button);
}

void Wheel(QWidget* target, QPoint pos, int delta)
{
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}
