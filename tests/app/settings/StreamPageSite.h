/*
 * Runs the stream page's tests against a client and a four-device simulator that are set up anew
 * for each test. SetUp shapes the site before the simulator starts, logs the operator in and only
 * then adds the devices one by one in index order. A test then calls Load for a window, reads the
 * page through Combo and Items, and can compare it with the bytes of a device record through
 * Format.
 */
#pragma once
// The stream page on the real library with a simulated site: window 0 a
// camera of the device SDK, window 1 a P2P camera, window 2 a recorder with
// digital channels only, window 3 a camera added with a wrong password
// (never logged in). The operator "admin" is logged in.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <cstring>
#include <string>

#include "CClient.h"
#include "CStreamSettings.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "setwerk_records.h"

class StreamPageSite : public ::testing::Test {
protected:
    static constexpr char kPassword[] = "stream-admin";

    void SetUp() override
    {
        SetInitialAdminPassword(home.path(), kPassword);
        FancyMessageBox::instance();
        CClient::instance();
        site = devsim::MakeSite(4, std::string());
        for (devsim::DeviceSpec& d : site.devices)
            d.password = "pw" + std::to_string(d.index);
        site.devices[1].family = 5;
        site.devices[2].kind = 1;
        site.devices[2].channels = 0;
        site.devices[2].digitalChannels = 2;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("admin"), QString::fromLatin1(kPassword), 0));
        g_currentUserName = QStringLiteral("admin");
        // The loop order matters, since tests address a device by its window number. Device 3 is
        // given "wrong" where the simulator expects "pw" and a number, yet its add must also
        // return at least 1: a successful add does not prove a login, which LoggedIn checks
        // separately.
        for (int i = 0; i < 4; ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            const std::string password = i == 3 ? std::string("wrong") : d.password;
            ASSERT_GE(Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), password.c_str(), d.family,
                                                  d.address.c_str(), 0),
                      1);
        }
    }
    void TearDown() override
    {
        // The client goes first, while the simulated devices it holds are still running.
        CClient::destroyInstance();
        g_currentUserName.clear();
        sim.Stop();
    }

    static bool LoggedIn(int wnd)
    {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) == 1 && info.LoginHandle > 0;
    }
    static QString Toast() { return FancyMessageBox::instance()->text(); }
    static void ClearToast() { showFancyMessage(QStringLiteral("-")); }
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    static QComboBox* Combo(CStreamSettings& page, const char* name)
    {
        return page.findChild<QComboBox*>(QLatin1String(name));
    }
    // Loads window `wnd` into the page and waits for the record and both
    // bit-rate lists.
    static bool Load(CStreamSettings& page, int wnd)
    {
        // False means that the record or one of the two lists was still missing after 15 seconds.
        page.setCurrentChannel(wnd, true);
        return WaitUntil(
            [&] {
                return page.isLoaded() && Combo(page, "comboBoxBitRateMain")->count() > 0 &&
                       Combo(page, "comboBoxBitRateExtra")->count() > 0;
            },
            15000);
    }
    static SDK_VIDEO_FORMAT Format(const RecordView& r, int stream)
    {
        SDK_VIDEO_FORMAT f{};
        // A record too short for the whole block leaves the format all zero; the copy also avoids
        // reading the struct from a possibly unaligned address.
        if (r.contains(ENC_STREAM_BLOCK(0, stream), int(sizeof f)))
            std::memcpy(&f, r.data() + ENC_STREAM_BLOCK(0, stream), sizeof f);
        return f;
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};
