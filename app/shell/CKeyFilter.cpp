/*
 * Ends Qt's delivery of key events that match a fixed set of system keys: eventFilter asks
 * isSwallowed and returns true on a match, while other events go on to the base class.
 */
#include "CKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>

bool CKeyFilter::isSwallowed(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_Meta)
        return true;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    // Shift+Tab arrives as Backtab.
    if (alt && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_F4))
        return true;
    return ctrl && key == Qt::Key_Escape;
}

bool CKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The type test comes first because the cast is valid only for these three types.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) &&
        isSwallowed(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
