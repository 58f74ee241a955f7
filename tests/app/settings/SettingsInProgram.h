#pragma once
// The started program under a real X server with the local settings dialog:
// the autostart folders in the test's own place, and the dialog's panel read
// back from the screen.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>

#include <cstdlib>

#include "CLocalSettingsDlg.h"
#include "FancyMessageBox.h"
#include "PrivateAutostartFolders.h"
#include "StartupTestSupport.h"
#include "WidgetTestSupport.h"

class SettingsInProgram : public StartupSite {
protected:
    static bool HasDisplay() { return std::getenv("DISPLAY") && QGuiApplication::platformName() == "xcb"; }
    static QString Toast() { return FancyMessageBox::instance()->text(); }
    static void ClearToast() { showFancyMessage(QStringLiteral("-")); }

    // Opens the local settings as the action bar does.
    static CLocalSettingsDlg* OpenSettings(CMainFrame* frame)
    {
        frame->onAction(5);
        CLocalSettingsDlg* dialog = frame->localSettingsDlg();
        WaitUntil([dialog] { return dialog->fancyWindow()->isVisible(); }, 10000);
        return dialog;
    }
    // The dialog's panel as the screen shows it, saved as `name`; the number
    // of colours in it once it shows more than a flat fill.
    static int GrabPanel(CLocalSettingsDlg* dialog, const QString& name)
    {
        QWidget* panel = dialog->fancyWindow();
        QImage shot;
        int colours = 0;
        WaitUntil(
            [&] {
                const QRect at(panel->mapToGlobal(QPoint(0, 0)), panel->size());
                shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                           .toImage();
                QSet<QRgb> seen;
                for (int y = 0; y < shot.height(); y += 2)
                    for (int x = 0; x < shot.width(); x += 2)
                        seen.insert(shot.pixel(x, y));
                colours = seen.size();
                return colours > 16;
            },
            10000);
        const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR")
                                ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR") : QDir::currentPath();
        QDir().mkpath(dir);
        shot.save(dir + QLatin1Char('/') + name);
        return colours;
    }

    PrivateAutostartFolders autostart;
};
