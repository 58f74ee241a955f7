/*
 * Prepares simulated sites for tests: it builds a four-device site, starts a site on a random
 * loopback block, and writes the install settings that point the LAN search at the running
 * devices. WriteSearchTargets reads the addresses from the simulator, so it belongs after the
 * start, and a later move of a device is not followed.
 */
#include "SimTestSite.h"

#include <unistd.h>

#include <random>

#include <QSettings>
#include <QStringList>

#include "InstallSettings.h"

bool StartOnOwnLoopback(devsim::DeviceSimulator& sim, devsim::SiteSpec& site, std::string* error,
                        const std::function<void(devsim::SiteSpec&)>& adjust)
{
    // The process id is mixed in so that processes started together differ even if random_device
    // repeats itself.
    std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The second number falls in 20 to 219: draws of 205 and 300 give 127.25.44.2.
        const std::string first = "127." + std::to_string(20 + random() % 200) + "." +
                                  std::to_string(random() % 256) + ".2";
        for (devsim::DeviceSpec& d : site.devices)
            d.address = devsim::OffsetAddress(first, d.index);
        // Runs again on each attempt, so it must bear being applied repeatedly to the same site.
        if (adjust)
            adjust(site);
        if (sim.Start(site, error))
            return true;
    }
    return false;
}

devsim::SiteSpec FourDeviceSite(const std::string& stateFolder)
{
    devsim::SiteSpec site = devsim::MakeSite(4, stateFolder);
    for (devsim::DeviceSpec& d : site.devices) {
        d.password = "pw" + std::to_string(d.index);
        d.rebootDelayMs = 500;
    }
    devsim::DeviceSpec& recorder = site.devices[0];
    recorder.kind = 1;
    recorder.channels = 2;
    recorder.digitalChannels = 1;
    recorder.alarmIn = 4;
    recorder.alarmOut = 2;
    recorder.deviceType = 3;
    return site;
}

void WriteSearchTargets(const devsim::DeviceSimulator& sim)
{
    QStringList targets;
    for (int i = 0; i < sim.deviceCount(); ++i)
        targets << QString::fromStdString(sim.device(i).address);
    SetInstallValue(QStringLiteral("LanSearch/Broadcast"), false);
    SetInstallValue(QStringLiteral("LanSearch/Multicast"), false);
    SetInstallValue(QStringLiteral("LanSearch/Targets"), targets.join(QLatin1Char(' ')));
}

void SetInstallValue(const QString& key, const QVariant& value)
{
    InstallSettings::value(key);  // creates the file first
    QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}
