/*
 * Prepares the state that a PTZ test starts from and undoes it afterwards. PtzHome writes the
 * settings, logs in through CClient and hooks the panel's command sender, so a command runs from
 * the panel into `sent` and on to the library. PtzSite builds on that: it starts the simulator,
 * adds the cameras, plays them and lets a test read back what a camera's head did. The order
 * matters: settings come before the client, logins before previews, and tear-down stops the
 * previews first and frees the widgets last.
 */
#pragma once
// The PTZ panel's tests: the real library in a fresh application directory
// with the administrator logged in (the PTZ store opens in the operator's
// folder), a log of the panel's PTZ commands that passes each one on to the
// library, and optionally simulated cameras added and playing in live
// windows.

#include <gtest/gtest.h>

#include <QSettings>
#include <QWidget>

#include <string>
#include <vector>

#include "CClient.h"
#include "CPtzCtrlPanel.h"
#include "CSqlPtzManager.h"
#include "DeviceSimulator.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "SimTestSite.h"
#include "TestSupport.h"

constexpr char kPtzAdminPassword[] = "ptz-admin";

// Equality and printing let a test compare a whole list of commands at once; a mismatch then
// prints each entry as, for example, (0,5,3,0,0).
struct SentPtz {
    int wnd, command, speed, param, extra;
    bool operator==(const SentPtz& o) const
    {
        return wnd == o.wnd && command == o.command && speed == o.speed && param == o.param && extra == o.extra;
    }
};

inline std::ostream& operator<<(std::ostream& out, const SentPtz& s)
{
    return out << "(" << s.wnd << "," << s.command << "," << s.speed << "," << s.param << "," << s.extra << ")";
}

class PtzHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteLoopbackOnlyInstallSettings(home.path());
        {
            // QSettings writes its pending values when it is destroyed, so the inner block puts
            // the password into the file before the client is created and logs in.
            QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kPtzAdminPassword));
        }
        FancyMessageBox::instance();
        client = CClient::instance();
        ASSERT_EQ(1, client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kPtzAdminPassword), 0));
        sent.clear();
        CPtzCtrlPanel::SetCommandSender([this](int wnd, int command, int speed, int param, int extra) {
            sent.push_back({wnd, command, speed, param, extra});
            return Tessel_Client_SendPTZCommand(wnd, command, speed, param, extra);
        });
    }
    void TearDown() override
    {
        // The sender holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        CPtzCtrlPanel::SetCommandSender({});
        CSqlPtzManager::destroyInstance();
        CClient::destroyInstance();
    }
    QString StoreFile() const { return home.file(QStringLiteral("User/admin/ptzs.db")); }

    TempHome home;
    CClient* client = nullptr;
    std::vector<SentPtz> sent;
};

// With simulated one-channel cameras added, logged in and playing in live
// windows 0.. (offscreen: the library's player draws into no window).
class PtzSite : public PtzHome {
protected:
    void SetUp() override
    {
        PtzHome::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp. Without this check the cameras
        // would be added although nobody is logged in.
        if (HasFatalFailure())
            return;
        site = devsim::MakeSite(Cameras(), std::string());
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        for (int i = 0; i < sim.deviceCount(); ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            const int id = Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), d.family,
                                                       d.address.c_str(), 0);
            ASSERT_GE(id, 1);
            ids.push_back(id);
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (int id : ids) {
                    Tessel_DeviceInfo info{};
                    if (Tessel_Client_GetDeviceInfo(id, &info) != 1 || info.LoginHandle < 1)
                        return false;
                }
                return true;
            },
            20000))
            << "the cameras did not log in";
        for (int w = 0; w < sim.deviceCount(); ++w) {
            // The library gets the native handle of a widget held by pointer, so the handle stays
            // the same when the vector grows.
            frames.push_back(std::make_unique<QWidget>());
            Tessel_Client_CreatePlayWindow(w, uintptr_t(frames.back()->winId()), 0);
            ASSERT_EQ(1, Tessel_Client_StartPreview(w, 0));
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (int i = 0; i < sim.deviceCount(); ++i)
                    if (sim.Observe(i).liveStreamsNow < 1)
                        return false;
                return true;
            },
            20000))
            << "the live windows did not start";
    }
    void TearDown() override
    {
        // Counting the frames instead of the cameras stops just the windows that were created,
        // even when set-up ended halfway.
        for (int w = 0; w < int(frames.size()); ++w)
            Tessel_Client_StopPreview(w);
        PtzHome::TearDown();
        sim.Stop();
        frames.clear();
    }
    virtual int Cameras() const { return 1; }
    devsim::PtzChannelView Head(int camera = 0) const
    {
        const devsim::DeviceObservations o = sim.Observe(camera);
        const auto c = o.ptzChannels.find(0);
        // A camera without a record for channel 0 gives a default view, not an error.
        return c == o.ptzChannels.end() ? devsim::PtzChannelView() : c->second;
    }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    std::vector<int> ids;
    std::vector<std::unique_ptr<QWidget>> frames;
};
