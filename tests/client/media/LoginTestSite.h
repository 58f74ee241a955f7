#pragma once
// The library running (pump, hub, router, modules, data center) with the
// family-0 connection over the real Brisca against the in-process device
// simulator. The connection's call table notes what reaches Brisca and keeps
// every call on loopback: a login to any other address fails without
// traffic, and the network change by broadcast is noted, never sent.
// The login module's ping, interface list and clock are the test's.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmManager.h"
#include "AlarmSettingsStore.h"
#include "AppThread.h"
#include "DataCenter.h"
#include "DeviceSimulator.h"
#include "FixedText.h"
#include "LoginDeviceMdl.h"
#include "LogicMdl.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "RecordSettingsStore.h"
#include "SDKConnect.h"
#include "SimTestSite.h"
#include "SocketFactory.h"
#include "StorageManager.h"
#include "TesselClient.h"
#include "TestSupport.h"

// What reached Brisca.
struct LoginProbe {
    std::mutex mutex;
    std::vector<std::string> loginTargets;
    std::vector<int32_t> configReads;       // commands
    std::vector<BRISCA_NETCONFIG> networkChanges;
    // Called with the command of every configuration read before it goes to
    // Brisca, on the reading thread (outside the probe's lock).
    std::function<void(int32_t command)> beforeConfigRead;
    // Called with the handle of every login Brisca answered, before the
    // answer goes back, on the logging-in thread (outside the probe's lock).
    std::function<void(int32_t handle)> afterLogin;

    std::vector<std::string> Logins()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return loginTargets;
    }
    std::vector<BRISCA_NETCONFIG> Changes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return networkChanges;
    }
    bool SawConfigRead(int32_t command)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int32_t c : configReads)
            if (c == command)
                return true;
        return false;
    }

    static LoginProbe*& current()
    {
        static LoginProbe* probe = nullptr;
        return probe;
    }

    static BriscaApi Table()
    {
        BriscaApi api;
        api.SetConnectTime = [](int32_t, int32_t tries) { return Brisca_SetConnectTime(1000, tries); };
        api.Login = [](const char* target, int32_t port, const char* user, const char* password,
                       BRISCA_DEVICEINFO* info, int32_t* error, int32_t kind) {
            {
                std::lock_guard<std::mutex> lock(current()->mutex);
                current()->loginTargets.push_back(target);
            }
            if (std::strncmp(target, "127.", 4) != 0) {
                *error = BRISCA_ERR_NOT_FOUND;
                return int32_t(0);
            }
            const int32_t handle = Brisca_Login(target, port, user, password, info, error, kind);
            if (current()->afterLogin)
                current()->afterLogin(handle);
            return handle;
        };
        api.GetDevConfig = [](int32_t login, int32_t command, int32_t channel, void* buf, int32_t size,
                              int32_t* returned, int32_t waitMs) {
            {
                std::lock_guard<std::mutex> lock(current()->mutex);
                current()->configReads.push_back(command);
            }
            if (current()->beforeConfigRead)
                current()->beforeConfigRead(command);
            return Brisca_GetDevConfig(login, command, channel, buf, size, returned, waitMs);
        };
        api.SetConfigByBroadcast = [](int32_t, int32_t, const void* config, int32_t size, int32_t) {
            BRISCA_NETCONFIG c{};
            std::memcpy(&c, config, size_t(size) < sizeof c ? size_t(size) : sizeof c);
            std::lock_guard<std::mutex> lock(current()->mutex);
            current()->networkChanges.push_back(c);
            return int32_t(1);
        };
        return api;
    }
};

// One call of the caller's callback.
struct CallerCall {
    int32_t category, type, device, channel, value;
    intptr_t data1;
    QByteArray text;  // data1 as text for (1, 4), (2, 3) and (6, 0)
    int32_t extra;
};

class CallerLog {
public:
    static int Record(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
                      intptr_t data1, intptr_t, int32_t extra, void* user)
    {
        auto* self = static_cast<CallerLog*>(user);
        CallerCall call{category, type, device, channel, value, data1, {}, extra};
        if (category == EVENT_CAT_VIDEO && type == EVENT_SNAPSHOT && data1)
            call.text = reinterpret_cast<const char*>(data1);
        if (category == EVENT_CAT_DEVICE && type == EVENT_DEVICE_STATUS && data1)
            call.text = reinterpret_cast<const char*>(data1);
        if (category == EVENT_CAT_DATABASE && data1)
            call.text = reinterpret_cast<const char*>(data1);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_calls.push_back(call);
        return 0;
    }
    std::vector<CallerCall> Of(int32_t category, int32_t type, int32_t device = -1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<CallerCall> out;
        for (const CallerCall& c : m_calls)
            if (c.category == category && c.type == type && (device < 0 || c.device == device))
                out.push_back(c);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<CallerCall> m_calls;
};

// The pump's targets: what goes to the monitor handle is noted (and handed
// on to it when `forward` is set); everything else goes where it always goes.
class NotingTargets : public CPumpTargets {
public:
    void MonitorEvent(const ClientMessage& e) override
    {
        std::function<void(const ClientMessage&)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex);
            monitorEvents.push_back(e);
            hook = beforeForward;
        }
        if (hook)
            hook(e);
        if (forward)
            CPumpTargets::MonitorEvent(e);
    }
    void MonitorResponse(const ClientMessage& request, const ClientMessage& response) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            responses.push_back(response);
        }
        if (forward)
            CPumpTargets::MonitorResponse(request, response);
    }
    int CountEvents(int32_t code, int32_t device, int32_t word11 = -1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const ClientMessage& e : monitorEvents)
            n += e.Code() == code && e.words[10] == device && (word11 < 0 || e.words[11] == word11) ? 1 : 0;
        return n;
    }
    std::vector<ClientMessage> Responses()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return responses;
    }

    std::atomic<bool> forward{false};
    // Called on the pump with every event for the monitor handle before it
    // is handed on; set through SetBeforeForward while events may arrive.
    void SetBeforeForward(std::function<void(const ClientMessage&)> hook)
    {
        std::lock_guard<std::mutex> lock(mutex);
        beforeForward = std::move(hook);
    }
    std::function<void(const ClientMessage&)> beforeForward;
    std::mutex mutex;
    std::vector<ClientMessage> monitorEvents;
    std::vector<ClientMessage> responses;
};

class LoginTestSite : public ::testing::Test {
protected:
    static constexpr int64_t kClock = 1700000000;

    void SetUp() override
    {
        // Every test starts from clean stores, also when one process runs
        // them all: no index or alarm database of an earlier test's folder,
        // no plans or alarm settings of its.
        ClearStores();
        LoginProbe::current() = &probe;
        SetSocketMakerForTest(DEV_FAC_SDK, [] { return new CSDKConnect(LoginProbe::Table()); });
        LoginEnvironment environment;
        environment.ping = [this](const char* host, int) { return Answers(host); };
        environment.interfaces = [this] {
            std::lock_guard<std::mutex> lock(envMutex);
            return interfaces;
        };
        environment.clock = [] { return kClock; };
        CLoginDeviceMdl::SetEnvironment(environment);
        CAppThread::SetDispatchTargets(&targets);
        Tessel_Client_Init(0, &CallerLog::Record, &calls);
        dc = CDataCenter::Instance();
        const QString folder = home.path() + "/User/operator";
        QDir().mkpath(folder);
        dc->SetOperatorFolder(folder);
        SetRights(0);
    }

    void TearDown() override
    {
        Tessel_Client_UnInit();
        CAppThread::SetDispatchTargets(nullptr);
        CLoginDeviceMdl::SetEnvironment(LoginEnvironment());
        SetSocketMakerForTest(DEV_FAC_SDK, SocketMaker());
        sim.Stop();
        LoginProbe::current() = nullptr;
        ClearStores();
    }

    static void ClearStores()
    {
        CStorageManager::Destroy();
        CAlarmManager::Destroy();
        CRecordSettingsStore::Instance()->Reset();
        CAlarmSettingsStore::Instance()->Clear();
    }

    void SetRights(int32_t rights)
    {
        Tessel_UserInfo user{};
        user.Right = rights;
        dc->SetLoggedInUser(user);
    }

    // Loopback answers unless told otherwise; other addresses as told.
    bool Answers(const char* host)
    {
        std::lock_guard<std::mutex> lock(envMutex);
        auto it = pingAnswers.find(host);
        if (it != pingAnswers.end())
            return it->second;
        return std::strncmp(host, "127.", 4) == 0;
    }
    void SetPingAnswer(const std::string& host, bool answers)
    {
        std::lock_guard<std::mutex> lock(envMutex);
        pingAnswers[host] = answers;
    }

    void StartSite(int devices, int family = DEV_FAC_SDK)
    {
        site = devsim::MakeSite(devices, std::string());
        for (devsim::DeviceSpec& d : site.devices) {
            d.password = "pw" + std::to_string(d.index);
            d.family = family;
        }
        site.devices[0].channels = 2;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    }

    Tessel_DeviceInfo Record(int index) const
    {
        const devsim::DeviceSpec d = sim.device(index);
        Tessel_DeviceInfo r{};
        SetFieldText(r.DevName, QByteArray::fromStdString(d.name));
        SetFieldText(r.Adress, QByteArray::fromStdString(d.address));
        SetFieldText(r.UserName, QByteArray::fromStdString(d.user));
        SetFieldText(r.PassWord, QByteArray::fromStdString(d.password));
        SetFieldText(r.Clound, QByteArray::fromStdString(d.serial));
        SetFieldText(r.MAC, QByteArray::fromStdString(devsim::NormalisedMac(d.mac)));
        r.Port = d.port;
        r.Channel = 1;
        r.DevFac = d.family;
        return r;
    }

    // Adds the device (which queues its login); its identifier.
    int32_t Add(Tessel_DeviceInfo record) { return dc->AddDevice(&record); }

    CLoginDeviceMdl* Login() { return CMessageHub::Instance()->GetLogicMdl()->LoginDeviceMdl(); }

    int Statuses(int32_t id, int32_t value)
    {
        int n = 0;
        for (const CallerCall& c : calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id))
            n += c.value == value ? 1 : 0;
        return n;
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    LoginProbe probe;
    CallerLog calls;
    NotingTargets targets;
    CDataCenter* dc = nullptr;

    std::mutex envMutex;
    std::map<std::string, bool> pingAnswers;
    QList<LocalInterface> interfaces;
};
