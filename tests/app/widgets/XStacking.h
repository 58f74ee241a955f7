#pragma once
// The X server's own view of the top-level windows, for tests under Xvfb
// without a window manager (nothing reparents there, so a widget's winId()
// is a child of the root window).

#include <QList>

class QWidget;

// The root window's children from the bottom of the stack to the top
// (XQueryTree), on a connection of its own to the test's display.
QList<unsigned long> RootStackingOrder();
// True when `upper`'s window lies above `lower`'s in that order.
bool StackedAbove(const QWidget* upper, const QWidget* lower);
