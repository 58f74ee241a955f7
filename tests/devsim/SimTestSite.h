#pragma once
// Helpers for tests that run the device simulator in-process.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <QString>
#include <QVariant>

#include "DeviceSimulator.h"
#include "SiteFile.h"

// Starts `site` on a loopback block of its own (127.a.b.2 and up, a and b
// drawn at random), so test processes that run at once never meet. The
// devices' addresses are rewritten in `site`. Tries a few blocks.
bool StartOnOwnLoopback(devsim::DeviceSimulator& sim, devsim::SiteSpec& site, std::string* error);

// Writes the LAN search settings of "install.ini" (the test's HALVEX_HOME):
// broadcast off, the simulator's device addresses as the only targets.
void WriteSearchTargets(const devsim::DeviceSimulator& sim);

// Sets one value of "install.ini" (the test's HALVEX_HOME).
void SetInstallValue(const QString& key, const QVariant& value);

// Waits up to `ms` for `done`, looking every 10 ms.
inline bool WaitUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
