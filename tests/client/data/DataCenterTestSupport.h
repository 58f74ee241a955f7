#pragma once
// The data center on the real message engine, with recording modules behind
// the router: the live module journals what the live handle posts, the login
// module journals the logins the data center queues.

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <mutex>
#include <vector>

#include "../core/EngineTestSupport.h"
#include "ConfigureMdl.h"
#include "DataCenter.h"
#include "DevTalkMdl.h"
#include "LogicMdl.h"
#include "LoginDeviceMdl.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "PlayBackMdl.h"
#include "RealPlayMdl.h"
#include "RecordMdl.h"
#include "TestSupport.h"

// Journals every message; a close carrying the last-close mark notes whether
// the hub was open-locked and, when told to, completes the handshake.
class LiveRecorder : public Recording<CRealPlayMdl> {
public:
    using Recording::Recording;
    int HandleRequest(const ModuleMessage& m) override
    {
        if (m.Code() == MC_CLOSE_BY_WINDOW && m.words[13]) {
            lockedAtLastClose = CMessageHub::Instance()->IsOpenLocked();
            if (answerLastClose)
                CDataCenter::Instance()->ReleaseCloseSemaphore();
        }
        return Recording::HandleRequest(m);
    }
    std::atomic<bool> answerLastClose{false};
    std::atomic<bool> lockedAtLastClose{false};
};

class LoginRecorder : public Recording<CLoginDeviceMdl> {
public:
    using Recording::Recording;
    void QueueLogin(int id) override { Note("queue", {}, {}, id); }
    void QueueRetryLogin(int id) override { Note("retry", {}, {}, id); }
    void ReloginDevice(int id) override { Note("relogin", {}, {}, id); }
};

class RecordingModules : public CModuleFactory {
public:
    CRealPlayMdl* CreateRealPlay(CProcessBase* r) override
    {
        return live = new LiveRecorder(r, &journal, "live");
    }
    CLoginDeviceMdl* CreateLoginDevice(CProcessBase* r) override
    {
        return new LoginRecorder(r, &journal, "login");
    }

    Journal journal;
    LiveRecorder* live = nullptr;
};

// One callback call.
struct CallerEvent {
    int32_t category, type, device, channel, value;
};

class CallerEvents {
public:
    static int Record(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
                      intptr_t, intptr_t, int32_t, void* user)
    {
        auto* self = static_cast<CallerEvents*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back({category, type, device, channel, value});
        return 0;
    }
    std::vector<CallerEvent> Of(int32_t category, int32_t type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<CallerEvent> out;
        for (const CallerEvent& e : m_events)
            if (e.category == category && e.type == type)
                out.push_back(e);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<CallerEvent> m_events;
};

// One "Device" of a devices.xml written by a test.
struct ListedDevice {
    int id;
    const char* cloud;
    const char* mac;
    const char* name;
    const char* address;
};

void WriteDeviceList(const QString& folder, const std::vector<ListedDevice>& devices);
// A record to add: cloud serial, MAC and name; the rest zero.
Tessel_DeviceInfo NewDevice(const char* cloud, const char* mac, const char* name);
// The codes of the live module's journal entries of one kind, in order.
std::vector<int32_t> LiveCodes(const Journal& journal, const char* what);

// Frees the data center, the live handle, the hub and the managers, and puts
// the process-wide stores back as they were at start.
void ResetLibraryForTests();

class DataCenterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the live window and marks it showing channel 0 of the device.
    PlayWndState* ShowInWindow(int wndNo, int32_t deviceId);
    // Waits until the live module has journaled `count` entries of `what` with `code`.
    bool WaitForLive(const char* what, int32_t code, size_t count = 1);

    TempHome home;
    QString operatorFolder;
    RecordingModules modules;
    CallerEvents events;
    CDataCenter* dc = nullptr;
    CMessageHub* hub = nullptr;
};
