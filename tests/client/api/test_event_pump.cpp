/*
 * Checks the path of messages from the library's entry points to the handles and to the caller's
 * callback, with a recorder in place of the handles. A message enters at the hub through Raise, or
 * at the router with the client as its target, and the pump thread then hands it to
 * RecordingTargets or to RecordCall. Both note the thread they run on, and the test thread judges
 * their entries only after WaitUntil or Drain has seen the message arrive. The recorder has to be
 * installed before Init and removed after UnInit, because the pump uses it in between.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../core/EngineTestSupport.h"
#include "AppThread.h"
#include "DecodeChannelManager.h"
#include "LogicMdl.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "TesselClient.h"

namespace {

// Records what the pump hands to the handles and the data center.
class RecordingTargets : public CPumpTargets {
public:
    // The parameters arrive as request, then response, but Note takes the response first: it is
    // the entry's message, and the request it answers is kept beside it.
    void MonitorResponse(const ClientMessage& request, const ClientMessage& response) override
    {
        Note("monitor", "response", response, request);
    }
    void ConfigureResponse(const ClientMessage& request, const ClientMessage& response) override
    {
        Note("configure", "response", response, request);
    }
    void MonitorEvent(const ClientMessage& e) override { Note("monitor", "event", e); }
    void AlarmEvent(const ClientMessage& e) override { Note("alarm", "event", e); }
    void PlaybackEvent(const ClientMessage& e) override { Note("playback", "event", e); }
    void ConfigureEvent(const ClientMessage& e) override { Note("configure", "event", e); }
    // Only a device id arrives here, so the entry has no message. Tests recognise it by its who
    // text and compare value instead of a marker word.
    void SaveDeviceToXml(int deviceId) override
    {
        JournalEntry e;
        e.who = "datacenter";
        e.what = "save";
        e.value = deviceId;
        e.thread = QThread::currentThread();
        journal.Add(e);
    }

    Journal journal;

private:
    // Runs inside the dispatching call, so the current thread is the one that called the handle.
    // For an event the request is left at its default, an empty message.
    void Note(const char* who, const char* what, const ClientMessage& m, const ClientMessage& request = {})
    {
        JournalEntry e;
        e.who = who;
        e.what = what;
        e.message = ModuleMessage::FromClient(m);
        e.request = ModuleMessage::FromClient(request);
        e.thread = QThread::currentThread();
        journal.Add(e);
    }
};

// One call of the caller's callback; a record it points to is copied at once.
struct Call {
    // RecordCall fills these by position, so their order counts. It differs from the callback's
    // parameter order, where extra comes after the two data values.
    int32_t category, type, device, channel, value, extra;
    intptr_t data1, data2;
    void* user;
    QThread* thread;
    // Set only when a configuration call brought a non-zero data1. Otherwise record stays zeroed,
    // so a test has to check this flag before it reads the record.
    bool hadRecord;
    Tessel_LogInfo record;
};

// Filled on the pump thread and read on the test thread. Calls() hands out a copy made under the
// lock, so a test can walk it while further calls arrive.
struct CallLog {
    std::mutex mutex;
    std::vector<Call> calls;
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// The user pointer given to Init is the CallLog to write to, which lets a test find out which of
// two registrations was used.
int RecordCall(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
               intptr_t data1, intptr_t data2, int32_t extra, void* user)
{
    Call c{category, type, device, channel, value, extra, data1, data2, user,
           QThread::currentThread(), false, {}};
    // Only the configuration category passes an address in data1. An alarm passes its state there,
    // such as 1, and reading that as a pointer would crash.
    if (category == EVENT_CAT_CONFIG && data1) {
        c.hadRecord = true;
        std::memcpy(&c.record, reinterpret_cast<const void*>(data1), sizeof(c.record));
    }
    CallLog* log = static_cast<CallLog*>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->calls.push_back(c);
    return 0;
}

// Posts an event (or answer) into the hub as a module would.
void Raise(const ClientMessage& m)
{
    CMessageHub::Instance()->PostEvent(m);
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before Init, so that the pump finds the recorder from its first message on.
        CAppThread::SetDispatchTargets(&targets);
        ASSERT_EQ(0, Tessel_Client_Init(0, &RecordCall, &log));
        hub = CMessageHub::Instance();
    }
    void TearDown() override
    {
        // The pump has to stop before its targets are taken away. The recorder and the log are
        // members, so both still exist while UnInit runs.
        EXPECT_EQ(0, Tessel_Client_UnInit());
        CAppThread::SetDispatchTargets(nullptr);
    }

    // Everything raised before, and everything queued at the router, has been
    // dispatched once this returns: the marker goes the router's way up.
    void Drain()
    {
        // Static, so the count runs on through all tests of the process and no marker is used
        // twice: the first call uses -101, the next -102. These values stay clear of the small
        // markers that tests put into the same word.
        static int round = 0;
        const int marker = -100 - ++round;
        ModuleMessage sentinel = MakeMessage<ModuleMessage>(MC_DEVICE_STATUS, MSG_EVENT, marker);
        // The router forwards by the target word. Without the client as target the sentinel would
        // not come up to the pump.
        sentinel.words[kWordTarget] = MODULE_CLIENT;
        hub->PeekLogicMdl()->PostMessage(sentinel);
        ASSERT_TRUE(WaitUntil([&] {
            // A device status event goes to the monitor handle, so the sentinel shows up there,
            // with the marker in word 20.
            for (const JournalEntry& e : targets.journal.Of("monitor", "event"))
                if (e.message.words[20] == marker)
                    return true;
            return false;
        }));
    }

    RecordingTargets targets;
    CallLog log;
    CMessageHub* hub = nullptr;
};

}  // namespace

TEST(LibraryStart, UnInitWithoutInitReturnsZero)
{
    // Makes sure no pump is left from an earlier test, as otherwise UnInit would have something to
    // stop.
    ASSERT_EQ(nullptr, CAppThread::Instance());
    EXPECT_EQ(0, Tessel_Client_UnInit());
    EXPECT_EQ(nullptr, CAppThread::Instance());
}

TEST(LibraryStart, ThreeInitUnInitCyclesBuildAndTearDownTheEngine)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        // A new log for each cycle, so a size of 1 means exactly one call in this cycle. It is
        // declared outside Init and UnInit and outlives the pump that writes to it.
        CallLog log;
        ASSERT_EQ(0, Tessel_Client_Init(0, &RecordCall, &log));
        ASSERT_NE(nullptr, CAppThread::Instance());
        EXPECT_EQ(128, CDecodeChannelManager::Instance()->ChannelCount());

        // A module's alarm for the API side travels router -> hub -> pump -> callback.
        CLogicMdl* router = CMessageHub::Instance()->PeekLogicMdl();
        ASSERT_NE(nullptr, router);
        ModuleMessage alarm = MakeMessage<ModuleMessage>(MC_ALARM_READY, MSG_EVENT);
        alarm.words[5] = 2;
        // The device is 1, 2, 3 in the three cycles, so an alarm left over from the cycle before
        // would be noticed.
        alarm.words[10] = cycle + 1;
        alarm.words[kWordSource] = MODULE_LOGIN;
        alarm.words[kWordTarget] = MODULE_CLIENT;
        router->PostMessage(alarm);
        ASSERT_TRUE(WaitUntil([&] { return log.Calls().size() == 1; }));
        EXPECT_EQ(cycle + 1, log.Calls()[0].device);
        EXPECT_EQ(CAppThread::Instance(), log.Calls()[0].thread);

        EXPECT_EQ(0, Tessel_Client_UnInit());
        EXPECT_EQ(nullptr, CAppThread::Instance());
    }
}

TEST_F(PumpTest, InitTwiceKeepsOnePumpAndTheSecondCallbackWins)
{
    // Both pointers are taken before the second Init, to show that it reuses the running pump and
    // router and replaces only the callback and its user pointer.
    CAppThread* pump = CAppThread::Instance();
    CLogicMdl* router = hub->PeekLogicMdl();
    CallLog second;
    ASSERT_EQ(0, Tessel_Client_Init(0, &RecordCall, &second));
    EXPECT_EQ(pump, CAppThread::Instance());
    EXPECT_EQ(hub, CMessageHub::Instance());
    EXPECT_EQ(router, hub->PeekLogicMdl());

    Raise(MakeMessage<ClientMessage>(MC_ALARM_READY, MSG_EVENT));
    ASSERT_TRUE(WaitUntil([&] { return second.Calls().size() == 1; }));
    // Gives a stray call to the first log time to arrive. Without this wait, the check for an
    // empty log could pass too early.
    Drain();
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(&second, second.Calls()[0].user);
}

TEST_F(PumpTest, AnswersGoToTheHandleThatWaitsForThem)
{
    struct Row {
        int32_t code;
        const char* target;  // null: consumed without a handler
    };
    // The table covers answers only. Code 1 has no handler here, although an event with the same
    // code goes to the monitor handle.
    const Row rows[] = {
        {152, "monitor"}, {154, "monitor"}, {155, "monitor"}, {159, "monitor"},
        {160, "monitor"}, {164, "monitor"}, {169, "monitor"}, {202, "monitor"},
        {282, "monitor"}, {352, "monitor"}, {353, "monitor"},
        {275, "configure"}, {276, "configure"}, {277, "configure"}, {278, "configure"},
        {279, "configure"}, {280, "configure"}, {281, "configure"},
        {153, nullptr}, {274, nullptr}, {283, nullptr}, {1, nullptr},
    };
    std::vector<int> ids;
    // A request carries the marker and its answer the negated marker: 1 and -1 for the first row,
    // 2 and -2 for the second. This shows that each answer is paired with its own request.
    int marker = 1;
    for (const Row& row : rows) {
        ClientMessage request = MakeMessage<ClientMessage>(row.code, MSG_REQUEST, marker);
        // The request must be pending before its answer is raised. Its sequence number is read
        // after this call and copied into the answer, which is how the pump finds the request.
        hub->AddPendingRequest(request);
        ids.push_back(request.Sequence());
        ClientMessage answer = MakeMessage<ClientMessage>(row.code, MSG_RESPONSE, -marker);
        answer.words[kWordSequence] = request.Sequence();
        answer.words[kWordResult] = -3;
        Raise(answer);
        ++marker;
    }
    // An answer whose request was never issued is dropped.
    ClientMessage stray = MakeMessage<ClientMessage>(152, MSG_RESPONSE, -999);
    // Far above the numbers given to the few requests of this test, so it matches none of them.
    stray.words[kWordSequence] = 100000;
    Raise(stray);
    Drain();

    marker = 1;
    for (size_t i = 0; i < std::size(rows); ++i, ++marker) {
        const Row& row = rows[i];
        int hits = 0;
        // Both handles are searched for every row, so an answer delivered to the wrong one, or to
        // both, is counted as well.
        for (const char* who : {"monitor", "configure"}) {
            for (const JournalEntry& e : targets.journal.Of(who, "response")) {
                if (e.message.words[20] != -marker)
                    continue;
                ++hits;
                EXPECT_STREQ(row.target, who) << row.code;
                EXPECT_EQ(marker, e.request.words[20]);
                EXPECT_EQ(MSG_REQUEST, e.request.Kind());
                EXPECT_EQ(-3, e.message.Result());
                EXPECT_EQ(CAppThread::Instance(), e.thread);
            }
        }
        EXPECT_EQ(row.target ? 1 : 0, hits) << "code " << row.code;
        ClientMessage out;
        // Taking the request again must fail for every row, because dispatch removes it even when
        // the code has no handler.
        EXPECT_EQ(-1, hub->TakePendingRequest(ids[i], &out)) << "code " << row.code;
    }
    for (const JournalEntry& e : targets.journal.Of("monitor", "response"))
        EXPECT_NE(-999, e.message.words[20]);
}

TEST_F(PumpTest, EventsGoToTheirHandles)
{
    struct Row {
        int32_t code;
        const char* target;
        const char* what;
    };
    const Row rows[] = {
        {1, "monitor", "event"},    {3, "monitor", "event"},    {4, "monitor", "event"},
        {6, "monitor", "event"},    {10, "monitor", "event"},   {11, "monitor", "event"},
        {12, "monitor", "event"},   {19, "monitor", "event"},   {20, "monitor", "event"},
        {9, "monitor", "event"},    {2, "alarm", "event"},      {7, "playback", "event"},
        {16, "configure", "event"}, {17, "configure", "event"}, {18, "configure", "event"},
        {269, "configure", "event"},
        {8, "datacenter", "save"},
        {13, nullptr, nullptr},     {14, nullptr, nullptr},
        {15, nullptr, nullptr},     {101, nullptr, nullptr},    {999, nullptr, nullptr},
    };
    int marker = 1;
    for (const Row& row : rows) {
        ClientMessage e = MakeMessage<ClientMessage>(row.code, MSG_EVENT, marker++);
        // A save reports nothing but the device id, so the id has to identify the row: code 8
        // gives 48.
        e.words[10] = 40 + row.code;  // the device word
        Raise(e);
    }
    // A request addressed to the API side is discarded.
    Raise(MakeMessage<ClientMessage>(MC_DEVICE_STATUS, MSG_REQUEST, 5000));
    Drain();

    marker = 1;
    for (const Row& row : rows) {
        const int wanted = marker++;
        int hits = 0;
        for (const JournalEntry& e : targets.journal.Entries()) {
            // Save entries are matched by device id, all others by marker. Drain's sentinel has a
            // negative marker and matches no row.
            const bool matches = e.who == "datacenter" ? e.value == 40 + row.code
                                                       : e.message.words[20] == wanted;
            if (!matches)
                continue;
            ++hits;
            // A std::string can't be built from a null pointer, so rows without a target use a
            // text that no entry has. Any hit on such a row then fails with a readable message.
            EXPECT_EQ(std::string(row.target ? row.target : "(none)"), e.who) << row.code;
            EXPECT_EQ(std::string(row.what ? row.what : "(none)"), e.what) << row.code;
            EXPECT_EQ(CAppThread::Instance(), e.thread);
            if (e.who != "datacenter") {
                EXPECT_EQ(row.code, e.message.Code());
            }
        }
        EXPECT_EQ(row.target ? 1 : 0, hits) << "code " << row.code;
    }
    for (const JournalEntry& e : targets.journal.Entries())
        EXPECT_NE(5000, e.message.words[20]);
    EXPECT_TRUE(log.Calls().empty());
}

TEST_F(PumpTest, AlarmAndDeviceLogEventsReachTheCallback)
{
    ClientMessage alarm = MakeMessage<ClientMessage>(MC_ALARM_READY, MSG_EVENT);
    alarm.words[4] = 0;
    alarm.words[5] = 4;        // alarm type
    alarm.words[10] = 7;       // live window
    alarm.words[11] = 123456;  // alarm time
    alarm.words[12] = 1;       // alarm state
    Raise(alarm);

    // Word 4 stays 0 here, and the callback then gets value 0 and no record pointer. With 5 in
    // that word, as in the next log event, it gets the record too.
    ClientMessage end = MakeMessage<ClientMessage>(MC_DEVICE_LOG, MSG_EVENT);
    end.words[10] = 12;
    Raise(end);

    Tessel_LogInfo entry{};
    entry.Year = 2024;
    entry.DeviceID = 12;
    std::strcpy(entry.Info, "disk error");
    ClientMessage logged = MakeMessage<ClientMessage>(MC_DEVICE_LOG, MSG_EVENT);
    logged.words[4] = 5;
    logged.words[10] = 12;
    // The record travels inside the message, from word 14 on.
    std::memcpy(&logged.words[14], &entry, sizeof(entry));
    Raise(logged);

    ClientMessage button = MakeMessage<ClientMessage>(MC_DEVICE_LOG_BUTTON, MSG_EVENT);
    // The button event uses its words differently from the log event: word 4 becomes the channel
    // and word 5 the value, while a log event has its value in word 4.
    button.words[4] = 1;
    button.words[5] = 2;
    button.words[10] = 12;
    std::memcpy(&button.words[14], &entry, sizeof(entry));
    Raise(button);

    ASSERT_TRUE(WaitUntil([&] { return log.Calls().size() == 4; }));
    // The indexes below rely on the calls coming in the order the events were raised.
    const std::vector<Call> calls = log.Calls();
    for (const Call& c : calls)
        EXPECT_EQ(CAppThread::Instance(), c.thread);

    const Call& a = calls[0];
    EXPECT_EQ(EVENT_CAT_ALARM, a.category);
    EXPECT_EQ(4, a.type);
    EXPECT_EQ(7, a.device);
    EXPECT_EQ(0, a.channel);
    EXPECT_EQ(123456, a.value);
    EXPECT_EQ(1, a.data1);
    EXPECT_EQ(0, a.data2);
    EXPECT_EQ(0, a.extra);

    EXPECT_EQ(EVENT_CAT_CONFIG, calls[1].category);
    EXPECT_EQ(EVENT_DEVICE_LOG, calls[1].type);
    EXPECT_EQ(12, calls[1].device);
    EXPECT_EQ(0, calls[1].value);
    EXPECT_EQ(0, calls[1].data1);

    EXPECT_EQ(EVENT_DEVICE_LOG, calls[2].type);
    EXPECT_EQ(5, calls[2].value);
    ASSERT_TRUE(calls[2].hadRecord);
    EXPECT_EQ(2024, calls[2].record.Year);
    EXPECT_STREQ("disk error", calls[2].record.Info);

    EXPECT_EQ(EVENT_DEVICE_LOG_BUTTON, calls[3].type);
    EXPECT_EQ(12, calls[3].device);
    EXPECT_EQ(1, calls[3].channel);
    EXPECT_EQ(2, calls[3].value);
    ASSERT_TRUE(calls[3].hadRecord);
    EXPECT_EQ(12, calls[3].record.DeviceID);
}

TEST_F(PumpTest, PostedRequestsGetHubIdsThatTheirAnswersFind)
{
    ClientMessage first = MakeMessage<ClientMessage>(MC_CLOSE_BY_WINDOW, MSG_REQUEST, 1);
    ClientMessage second = MakeMessage<ClientMessage>(MC_CONFIG_READ, MSG_REQUEST, 2);
    ClientMessage event = MakeMessage<ClientMessage>(MC_OPEN_VIDEO, MSG_EVENT, 3);
    // Numbering starts at 1 with the new hub. Requests take 1 and 2 in the order they are posted,
    // and the event keeps 0 because nothing will answer it.
    EXPECT_EQ(0, PostClientMessage(first));
    EXPECT_EQ(0, PostClientMessage(second));
    EXPECT_EQ(0, PostClientMessage(event));
    EXPECT_EQ(1, first.Sequence());
    EXPECT_EQ(2, second.Sequence());
    EXPECT_EQ(0, event.Sequence());

    // The module's answer comes back up and finds its request.
    ModuleMessage answer = ModuleMessage::FromClient(second);
    answer.words[kWordKind] = MSG_RESPONSE;
    answer.words[kWordSource] = MODULE_CONFIGURE;
    answer.words[kWordTarget] = MODULE_CLIENT;
    answer.words[20] = -2;
    hub->PeekLogicMdl()->PostMessage(answer);
    Drain();
    ClientMessage out;
    EXPECT_EQ(-1, hub->TakePendingRequest(2, &out));  // consumed: 263 has no handle
    // The live module answers the close of an unknown device with -1, and
    // that answer found its request too (it may come after the drain mark).
    EXPECT_TRUE(WaitUntil([&] {
        for (const JournalEntry& e : targets.journal.Of("monitor", "response"))
            if (e.message.Code() == MC_CLOSE_BY_WINDOW)
                return true;
        return false;
    }));
    EXPECT_EQ(-1, hub->TakePendingRequest(1, &out));
}
