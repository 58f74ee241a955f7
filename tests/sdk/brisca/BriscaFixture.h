/*
 * Gives each test a fresh simulator on its own loopback addresses and an initialised Brisca
 * library that reports back to the fixture. The simulator has to run before the library is set up,
 * and the library is cleaned up before the simulator stops. Both callbacks get the fixture as
 * their user pointer and append to lists under one mutex, which tests read through a copy or while
 * holding that mutex.
 */
#pragma once
// A simulator with four devices and the Brisca library talking to it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceSimulator.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "brisca.h"

class BriscaSite : public ::testing::Test {
protected:
    // Device 0: a recorder with 2 analog and 1 digital channel, 4 alarm
    // inputs and 2 outputs; devices 1-3: one-channel cameras.
    void SetUp() override
    {
        site = FourDeviceSite((home.path() + "/state").toStdString());
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_EQ(Brisca_Init(&BriscaSite::OnDisconnect, this), 1);
        Brisca_SetStatusCallback(&BriscaSite::OnStatus, this);
        Brisca_SetConnectTime(1000, 1);
    }

    void TearDown() override
    {
        Brisca_Cleanup();
        sim.Stop();
    }

    // Logs in with the device's own account. The result is positive on success and 0 on failure,
    // with the reason in error; tests call it repeatedly to wait for a device to come back.
    int32_t Login(int device, int32_t* error = nullptr, BRISCA_DEVICEINFO* info = nullptr)
    {
        const devsim::DeviceSpec d = sim.device(device);
        return LoginAs(device, d.user, d.password, error, info);
    }

    int32_t LoginAs(int device, const std::string& user, const std::string& password,
                    int32_t* error = nullptr, BRISCA_DEVICEINFO* info = nullptr)
    {
        const devsim::DeviceSpec d = sim.device(device);
        BRISCA_DEVICEINFO ignored{};
        int32_t code = 0;
        const int32_t handle = Brisca_Login(d.address.c_str(), d.port, user.c_str(), password.c_str(),
                                            info ? info : &ignored, &code, BRISCA_LOGIN_TCP);
        if (error)
            *error = code;
        return handle;
    }

    std::vector<int32_t> Disconnects()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return disconnects;
    }

    static void OnDisconnect(int32_t login, int32_t, int32_t, void* user)
    {
        auto* self = static_cast<BriscaSite*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->disconnects.push_back(login);
    }

    static void OnStatus(int32_t login, int32_t state, int32_t, void* user)
    {
        auto* self = static_cast<BriscaSite*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->statuses.push_back({login, state});
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    // Guards both lists below. Disconnects() takes it too, so it must not be called with the mutex
    // held.
    std::mutex mutex;
    std::vector<int32_t> disconnects;
    std::vector<std::pair<int32_t, int32_t>> statuses;
};
