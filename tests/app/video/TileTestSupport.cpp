/*
 * Feeds mouse and wheel input to tiles in two ways. The small helpers build one event and send it
 * straight to a widget, so its handler has finished when they return. DragTile instead posts input
 * to the top-level window and runs a complete drag, steered by a timer because the drag has an
 * event loop of its own. GridProbe::of filters the noted calls by kind and keeps their order.
 */
#include "TileTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "QSubWidget.h"
#include "TestSupport.h"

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
    // A Qt mouse event carries the button that changed and, separately, those held afterwards: a
    // press lists its button in both, a release has nothing held.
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
    // The delta goes in as the vertical angle; 120 is one notch of a common wheel.
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

bool DragTile(QSubWidget* source, QWidget* target, int timeoutMs)
{
    // Null until the top-level widget has a native window. Both tiles must share that window, as
    // all positions below are relative to it.
    QWindow* window = source->window()->windowHandle();
    if (!window || target->window()->windowHandle() != window)
        return false;
    auto at = [window](QWidget* w) { return window->mapFromGlobal(w->mapToGlobal(w->rect().center())); };
    const QPoint from = at(source);
    const QPoint to = at(target);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    if (!WaitUntil([source] { return source->isDragArmed(); }, timeoutMs)) {
        // Lets go before giving up, so that no button stays pressed for later input.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from);
        return false;
    }
    // The first move starts the drag, whose loop runs until the button is
    // let go: the moves over the target and the release come from a timer
    // inside that loop (the pointer follows them).
    int stage = 0;
    QTimer hand;
    hand.setInterval(50);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        // At 50 ms a tick: halfway at 50, over the target at 100 and 150, release at about 200 ms.
        const QPoint way = stage == 0 ? (from + to) / 2 : to;
        if (stage < 3) {
            QCursor::setPos(window->mapToGlobal(way));
            QTest::mouseMove(window, way);
        } else {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
            hand.stop();
        }
        ++stage;
    });
    // Started before the move below, which may not return until the drag is over.
    hand.start();
    QTest::mouseMove(window, from + QPoint(12, 12));
    return WaitUntil([&] { return !hand.isActive(); }, timeoutMs);
}
