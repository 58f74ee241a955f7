#pragma once
// The general dialog of a camera of device type 2 on the real library with
// the simulated site: device 1 (a camera) is of type 2, so the dialog has its
// camera, PTZ and overlay tabs; the camera can be shown live in a tile.

#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>

#include "CGeneralConfig.h"
#include "RemoteSiteTest.h"

class CameraSiteTest : public RemoteSiteTest {
protected:
    static constexpr int kCamera = 1;
    static constexpr int kCameraTab = 1, kPtzTab = 2, kOverlayTab = 3;

    void AdjustSite(devsim::SiteSpec& s) override { s.devices[kCamera].deviceType = 2; }

    // Opens the general dialog through the window's button on tab `tab`.
    CGeneralConfig* OpenGeneral(int tab)
    {
        window->panel()->buttonPanel()->button(CDeviceConfigWidget::kGeneralFunction)->click();
        auto* dialog = qobject_cast<CGeneralConfig*>(window->functionDialog(CDeviceConfigWidget::kGeneralFunction));
        if (dialog && dialog->tabWidget()->count() == 5)
            dialog->tabWidget()->setCurrentIndex(tab);
        return dialog;
    }
    // The camera live in `tile` (window 0) and the window bound to it, as the tile's menu does.
    int32_t LiveCamera(Tile* tile)
    {
        const int32_t id = LiveDevice(kCamera, 0, tile);
        window->onBindDeviceChannel(0, id, 0);
        return id;
    }
    // Drags `w` by `by` with the left button, as the operator does.
    static void DragBy(QWidget* w, QPoint by)
    {
        const QPoint local(4, 4), global = w->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};
