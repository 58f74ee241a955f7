#pragma once
// The network dialog on a real X server, opened for device 0 of the
// simulated site through the configuration window's function button.

#include <QGuiApplication>
#include <QTest>

#include "CFancyDialog.h"
#include "CNetworkConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

class NetworkScreenTest : public RemoteSiteTest {
protected:
    // The dialog of `function` (network or modify-IP), shown and exposed;
    // null (with a failure) when it does not come up. Tests check
    // SkipWithoutX() first.
    CNetworkConfig* OpenOnScreen(int function)
    {
        if (!UseSkin()) {
            ADD_FAILURE() << "no skin";
            return nullptr;
        }
        host->setGeometry(0, 0, 900, 600);
        host->show();
        BindTo(0);
        window->show();
        if (!WaitForCapabilities()) {
            ADD_FAILURE() << "no capabilities from the device";
            return nullptr;
        }
        window->onFunctionSelected(function);
        auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(function));
        if (!network || !QTest::qWaitForWindowExposed(network->frame())) {
            ADD_FAILURE() << "the network dialog did not come up";
            return nullptr;
        }
        return network;
    }

    static bool WithoutX() { return QGuiApplication::platformName() != QLatin1String("xcb"); }
};
