#pragma once
// The local settings pages on the real library: a fresh application
// directory, the operator "admin" logged in and the devices of the simulated
// four-device site added by address, so that the pages count real devices;
// the volume list holds only a system volume.

#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "AnswerQuestion.h"
#include "CClient.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "Volumes.h"


class SettingsPageSite : public ::testing::Test {
protected:
    static constexpr char kPassword[] = "pages-admin";

    void SetUp() override
    {
        SetInitialAdminPassword(home.path(), kPassword);
        FancyMessageBox::instance();
        CClient::instance();
        site = FourDeviceSite(std::string());
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("admin"), QString::fromLatin1(kPassword), 0));
        g_currentUserName = QStringLiteral("admin");
        g_language = QStringLiteral("en_us");
        // Never the machine's own mount roots: only a system volume, so the
        // record page offers the application directory's volume.
        platform::SetVolumeLister([this] {
            return QList<platform::MountedVolume>{{home.file(QStringLiteral("sys/")), true}};
        });
    }
    void TearDown() override
    {
        platform::SetVolumeLister({});
        CClient::destroyInstance();
        g_currentUserName.clear();
        sim.Stop();
    }
    // Adds the first `count` simulated devices: windows 0 .. count-1 have one.
    void AddDevices(int count)
    {
        for (int i = 0; i < count; ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            ASSERT_GE(Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), d.family,
                                                  d.address.c_str(), 0),
                      1);
        }
    }
    static QString Toast() { return FancyMessageBox::instance()->text(); }
    static void ClearToast() { showFancyMessage(QStringLiteral("-")); }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};
