#pragma once
// Helpers of the UI-kit tests.

#include <functional>

#include <QColor>
#include <QImage>
#include <QString>

#include "TestSupport.h"  // WaitUntil

class QWidget;

// Processes events for `ms` milliseconds.
void Spin(int ms);
// The widget painted alone onto a transparent image (no parent background).
QImage RenderAlone(QWidget* widget);
// The skin folder of the default theme beside the test programs.
QString DefaultSkinDir();
// Runs `work` on the GUI thread once the next modal dialog is up, and closes
// every modal dialog still open after `giveUpMs` so a failing test cannot hang.
void WhenModalShown(const std::function<void(QWidget*)>& work, int giveUpMs = 5000);
