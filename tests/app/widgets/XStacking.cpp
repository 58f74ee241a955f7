/*
 * Asks the X server for the children of the root window and compares where two widgets' native
 * windows stand in that list.
 */
#include "XStacking.h"

#include <QWidget>

#include <X11/Xlib.h>

QList<unsigned long> RootStackingOrder()
{
    QList<unsigned long> order;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return order;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            order.append(children[i]);
        // Xlib allocated the list, and the caller has to free it.
        XFree(children);
    }
    XCloseDisplay(display);
    return order;
}

bool StackedAbove(const QWidget* upper, const QWidget* lower)
{
    const QList<unsigned long> order = RootStackingOrder();
    const int up = order.indexOf(static_cast<unsigned long>(upper->winId()));
    const int low = order.indexOf(static_cast<unsigned long>(lower->winId()));
    // A window missing from the list has position -1, which makes the answer false.
    return up >= 0 && low >= 0 && up > low;
}
