/*
 * Runs a connection against simulated devices while recording the calls on their way to the
 * library. The fixture publishes its probe through a static pointer, starts the simulator and then
 * builds the connection with the wrapped table. A call passes from the connection to a wrapper, is
 * noted under the probe's mutex and goes on to the library; disconnections and messages come back
 * into Delivered. Teardown runs the other way round, connection first, because the wrappers use
 * the static pointer without testing it.
 */
#pragma once
// A simulator with four devices and a CSDKConnect over the real Brisca.
// The connection's call table is the library's own, with a few entries
// wrapped: they note what reaches the library (logins, waits, connect time)
// and forward the call; switches let a test make one answer fail.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceSimulator.h"
#include "SDKConnect.h"
#include "SimTestSite.h"
#include "TestSupport.h"

// What reached Brisca through the wrapped calls.
struct BriscaProbe {
    struct LoginCall {
        std::string target;
        std::string user;
        int32_t kind = 0;
    };
    // Guards the vectors below. The switches are atomic because the wrappers read them without
    // this lock; afterUpgrade has neither protection, so it is to be set before an upgrade starts.
    std::mutex mutex;
    std::vector<LoginCall> logins;
    std::vector<std::pair<int32_t, int32_t>> connectTimes;  // as asked (wait, tries)
    std::vector<std::pair<int32_t, int32_t>> configWrites;  // (command, wait)
    std::vector<int32_t> configReadWaits;
    std::vector<int32_t> logReadWaits;

    // Switches.
    std::atomic<bool> firstLoginAnswersCloudUnavailable{false};
    // While set, asking for stream data answers 0 and never reaches the library.
    std::atomic<bool> refuseDataRelay{false};
    // While set, log reads answer 0 and the last error is 0 as well, for whatever call it is asked
    // about.
    std::atomic<bool> failLogReadWithoutReason{false};
    // Runs inside the wrapped upgrade, after the library's upgrade returned.
    std::function<void()> afterUpgrade;

    // Takes the lock because a login may be noted on another thread while the test is counting.
    int loginCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(logins.size());
    }

    // Returns a reference to the pointer, so the fixture can assign to it. The wrappers capture
    // nothing and find their probe only here, which allows one live probe at a time; outside SetUp
    // and TearDown it is null.
    static BriscaProbe*& current()
    {
        static BriscaProbe* probe = nullptr;
        return probe;
    }

    // The connect wait the tests really use, so that failing logins are quick.
    static constexpr int kTestConnectWaitMs = 1000;

    // Starts from a default table and replaces only the entries that are noted or switched. Each
    // wrapper lets go of the lock before it forwards, so a slow library call does not block a test
    // that reads the lists.
    static BriscaApi Table()
    {
        BriscaApi api;
        api.SetConnectTime = [](int32_t waitMs, int32_t tries) {
            {
                std::lock_guard<std::mutex> lock(current()->mutex);
                current()->connectTimes.push_back({waitMs, tries});
            }
            // Uses the shorter of the two waits: 5000 asked becomes 1000, while 300 stays 300. The
            // list above keeps the value as asked.
            return Brisca_SetConnectTime(waitMs < kTestConnectWaitMs ? waitMs : kTestConnectWaitMs, tries);
        };
        api.Login = [](const char* target, int32_t port, const char* user, const char* password,
                       BRISCA_DEVICEINFO* info, int32_t* error, int32_t kind) {
            BriscaProbe* p = current();
            bool answerCloudUnavailable = false;
            {
                // Noting the login and testing whether it is the first happen under one lock, so
                // with parallel logins exactly one of them can be the first.
                std::lock_guard<std::mutex> lock(p->mutex);
                p->logins.push_back({target, user, kind});
                answerCloudUnavailable = p->logins.size() == 1 && p->firstLoginAnswersCloudUnavailable;
            }
            if (answerCloudUnavailable) {
                *error = BRISCA_CLOUD_UNAVAILABLE;
                // The failed login is in the list all the same, and the device info is left
                // untouched. The cast gives both returns the same type, which the lambda needs to
                // deduce its own.
                return int32_t(0);
            }
            return Brisca_Login(target, port, user, password, info, error, kind);
        };
        api.SetDevConfig = [](int32_t login, int32_t command, int32_t channel, const void* buf,
                              int32_t size, int32_t waitMs) {
            {
                std::lock_guard<std::mutex> lock(current()->mutex);
                current()->configWrites.push_back({command, waitMs});
            }
            return Brisca_SetDevConfig(login, command, channel, buf, size, waitMs);
        };
        api.GetDevConfig = [](int32_t login, int32_t command, int32_t channel, void* buf, int32_t size,
                              int32_t* returned, int32_t waitMs) {
            {
                std::lock_guard<std::mutex> lock(current()->mutex);
                current()->configReadWaits.push_back(waitMs);
            }
            return Brisca_GetDevConfig(login, command, channel, buf, size, returned, waitMs);
        };
        api.GetDevConfigEx = [](int32_t login, const void* query, void* out, int32_t size, int32_t waitMs) {
            {
                std::lock_guard<std::mutex> lock(current()->mutex);
                // Noted before the switch is looked at, so a read that is made to fail still shows
                // its wait.
                current()->logReadWaits.push_back(waitMs);
            }
            if (current()->failLogReadWithoutReason)
                return 0;
            return Brisca_GetDevConfigEx(login, query, out, size, waitMs);
        };
        api.GetLastError = [] {
            // Works together with the failing log read: 0 with no error code behind it is the case
            // "without reason".
            return current()->failLogReadWithoutReason ? int32_t(0) : Brisca_GetLastError();
        };
        api.SetRealDataCallback = [](int32_t stream, Brisca_RealDataCallback callback, void* user) {
            if (current()->refuseDataRelay)
                return 0;
            return Brisca_SetRealDataCallback(stream, callback, user);
        };
        api.Upgrade = [](int32_t login, const char* path, int32_t reserved, Brisca_UpgradeCallback callback,
                         void* user) {
            // The hook runs after the library has its upgrade going but before the connection
            // learns the handle, so a test can act inside that gap.
            const int32_t handle = Brisca_Upgrade(login, path, reserved, callback, user);
            if (current()->afterUpgrade)
                current()->afterUpgrade();
            return handle;
        };
        return api;
    }
};

// Collects what the connection's callbacks deliver.
struct Delivered {
    // The callbacks may come on a thread of the library, so both lists are touched only under this
    // lock.
    std::mutex mutex;
    std::vector<int32_t> disconnections;  // login handles
    // Keeps the length as delivered, even where the record holds fewer bytes than that.
    struct Message {
        int32_t login;
        int32_t alarmType;
        int32_t length;
        BRISCA_ALARM_MESSAGE record;
    };
    std::vector<Message> messages;

    static void TESSEL_CALL OnDisconnection(int32_t zero, int32_t login, void* user)
    {
        auto* self = static_cast<Delivered*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // The first argument is expected to be 0. Anything else is stored as -1, which matches no
        // login handle, so the test comparing handles fails.
        self->disconnections.push_back(zero == 0 ? login : -1);
    }

    static void TESSEL_CALL OnMessage(int32_t login, int32_t alarmType, const char* buffer, int32_t length,
                                      void* user)
    {
        auto* self = static_cast<Delivered*>(user);
        Message m{login, alarmType, length, {}};
        // Copies at most one record. A shorter message leaves the rest at zero, since the record
        // was cleared when m was made.
        std::memcpy(&m.record, buffer, size_t(length) < sizeof m.record ? size_t(length) : sizeof m.record);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->messages.push_back(m);
    }

    size_t disconnectionCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return disconnections.size();
    }
    size_t messageCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }
};

class SdkConnectSite : public ::testing::Test {
protected:
    // Device 0: a recorder with 2 analog and 1 digital channel, 4 alarm
    // inputs and 2 outputs; devices 1-3: one-channel cameras.
    void SetUp() override
    {
        // Comes before the connection is built, because any call through the table already needs
        // the probe.
        BriscaProbe::current() = &probe;
        StartSite();
        // The resolver refers to this fixture and its simulator, so the connection must not
        // outlive them. "camera2.test" gives the address of device 2, and other names are not
        // found.
        connection = std::make_unique<CSDKConnect>(BriscaProbe::Table(), [this](const std::string& name,
                                                                                 std::string* dotted) {
            // Host names of the test: "camera<n>.test" is device n.
            for (int i = 0; i < sim.deviceCount(); ++i)
                if (name == "camera" + std::to_string(i) + ".test") {
                    *dotted = sim.device(i).address;
                    return true;
                }
            return false;
        });
        connection->SetStatusCallback(STATUS_CALLBACK_DISCONNECTION,
                                      AsStatusCallback(&Delivered::OnDisconnection), &delivered);
        connection->SetStatusCallback(STATUS_CALLBACK_DEVICE_MESSAGE, AsStatusCallback(&Delivered::OnMessage),
                                      &delivered);
    }

    void TearDown() override
    {
        // The connection goes first, while the devices still answer and the wrappers still have
        // their probe. Clearing the pointer earlier would let a late call run into null.
        connection.reset();
        sim.Stop();
        BriscaProbe::current() = nullptr;
    }

    void StartSite()
    {
        site = FourDeviceSite((home.path() + "/state").toStdString());
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
    }

    // The device record of simulated device `index`, reachable by address.
    Tessel_DeviceInfo Record(int index, int32_t reachability = 0) const
    {
        const devsim::DeviceSpec d = sim.device(index);
        Tessel_DeviceInfo r{};
        // Gives device 2 the ID 102, so an ID cannot be mistaken for a device index.
        r.ID = 100 + index;
        // snprintf ends the text within the field even if the source were longer.
        std::snprintf(r.Adress, sizeof r.Adress, "%s", d.address.c_str());
        std::snprintf(r.UserName, sizeof r.UserName, "%s", d.user.c_str());
        std::snprintf(r.PassWord, sizeof r.PassWord, "%s", d.password.c_str());
        std::snprintf(r.Clound, sizeof r.Clound, "%s", d.serial.c_str());
        r.Port = d.port;
        r.Reachability = reachability;
        return r;
    }

    // Answers the login handle and drops the result record; tests that look at the login state
    // call ConnectDevice themselves.
    int32_t Login(int index)
    {
        Tessel_DeviceInfo result = Record(index);
        return connection->ConnectDevice(Record(index), &result);
    }

    // Members are destroyed from the last to the first, so the connection goes before the probe,
    // the collector and the simulator it uses, and the temporary home with the site's state goes
    // last.
    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    BriscaProbe probe;
    Delivered delivered;
    std::unique_ptr<CSDKConnect> connection;
};
