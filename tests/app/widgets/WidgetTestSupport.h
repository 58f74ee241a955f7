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
// Clicks `widget` as the mouse does: a press and a release on its top-level
// window at the widget's centre, so Qt itself finds what lies under that
// point. False (and nothing clicked) when the widget is hidden or covered
// there by another widget of its window.
bool ClickWithMouse(QWidget* widget);
// The close button of a window's own title bar (CTitleBar), or null.
QWidget* TitleBarClose(QWidget* window);
// Runs `work` on the GUI thread once the next modal dialog is up. After
// `giveUpMs` it closes that dialog if it is still open, or, when none came,
// stops waiting and closes every modal dialog open, so a failing test cannot
// hang; a later step's dialog is never touched.
void WhenModalShown(const std::function<void(QWidget*)>& work, int giveUpMs = 5000);
