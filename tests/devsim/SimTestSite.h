#pragma once
// Helpers for tests that run the device simulator in-process.

#include <functional>
#include <string>

#include <QString>
#include <QVariant>

#include "DeviceSimulator.h"
#include "SiteFile.h"

// Starts `site` on a loopback block of its own (127.a.b.2 and up, a and b
// drawn at random), so test processes that run at once never meet. The
// devices' addresses are rewritten in `site`. Tries a few blocks.
// `adjust`, when given, may change the site after the addresses are set
// (a device that shares another's address, say).
bool StartOnOwnLoopback(devsim::DeviceSimulator& sim, devsim::SiteSpec& site, std::string* error,
                        const std::function<void(devsim::SiteSpec&)>& adjust = {});

// The four-device test site: device 0 a recorder with 2 analog and 1 digital
// channel, 4 alarm inputs and 2 outputs (device type 3), devices 1-3
// one-channel cameras; device n's password is "pw<n>", reboots take 500 ms.
devsim::SiteSpec FourDeviceSite(const std::string& stateFolder);

// Writes the LAN search settings of "install.ini" (the test's HALVEX_HOME):
// broadcast and multicast off, the simulator's device addresses as the only
// targets.
void WriteSearchTargets(const devsim::DeviceSimulator& sim);

// Sets one value of "install.ini" (the test's HALVEX_HOME).
void SetInstallValue(const QString& key, const QVariant& value);

