/*
 * Drives the router, CLogicMdl, with modules that write what they receive into a shared journal
 * together with the thread that ran the handler. Messages enter through RouteFromClient or a
 * module's SendMessage, pass through the router and are handled on other threads, so the tests
 * wait on the journal before they compare codes, sources, targets and words. Drain pushes a marker
 * through to five modules, which is what lets a test claim that something did not arrive. The
 * factory hands its modules to the router, which deletes them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ConfigureMdl.h"
#include "DevTalkMdl.h"
#include "EngineTestSupport.h"
#include "LogicMdl.h"
#include "LoginDeviceMdl.h"
#include "MessageCodes.h"
#include "PlayBackMdl.h"
#include "RealPlayMdl.h"
#include "RecordMdl.h"

namespace {

class RecordingLogin : public Recording<CLoginDeviceMdl> {
public:
    using Recording::Recording;
    void OnDeviceOffline(int loginHandle) override { Note("offline", {}, {}, loginHandle); }
    void QueueLogin(int id) override { Note("queue", {}, {}, id); }
    void QueueRetryLogin(int id) override { Note("retry", {}, {}, id); }
    void ReloginDevice(int id) override { Note("relogin", {}, {}, id); }
};

class RecordingRecorder : public Recording<CRecordMdl> {
public:
    using Recording::Recording;
    void StopWorkers() override { Note("stop", {}); }
};

// The router owns and deletes what these methods return. Only the two modules the tests address
// directly are also kept here, as plain pointers that are valid while the router lives.
class RecordingFactory : public CModuleFactory {
public:
    explicit RecordingFactory(Journal* journal) : m_journal(journal) {}
    CRealPlayMdl* CreateRealPlay(CProcessBase* r) override
    {
        return realPlay = new Recording<CRealPlayMdl>(r, m_journal, "live");
    }
    CLoginDeviceMdl* CreateLoginDevice(CProcessBase* r) override
    {
        return login = new RecordingLogin(r, m_journal, "login");
    }
    CConfigureMdl* CreateConfigure(CProcessBase* r) override
    {
        return new Recording<CConfigureMdl>(r, m_journal, "config");
    }
    CDevTalkMdl* CreateDevTalk(CProcessBase* r) override
    {
        return new Recording<CDevTalkMdl>(r, m_journal, "talk");
    }
    CPlayBackMdl* CreatePlayBack(CProcessBase* r) override
    {
        return new Recording<CPlayBackMdl>(r, m_journal, "playback");
    }
    CRecordMdl* CreateRecord(CProcessBase* r) override
    {
        return new RecordingRecorder(r, m_journal, "record");
    }

    CRealPlayMdl* realPlay = nullptr;
    CLoginDeviceMdl* login = nullptr;

private:
    Journal* m_journal;
};

// The record module is left out, because no code range in these tests leads to it and Drain would
// wait for a marker that never comes.
const char* const kModuleNames[] = {"live", "login", "config", "talk", "playback"};

class RouterTest : public ::testing::Test {
protected:
    RouterTest() : factory(&journal), router(std::make_unique<CLogicMdl>(&factory)) {}

    // Sends one event through the router to every module and waits until each
    // has it: everything routed before has then been handled.
    void Drain()
    {
        // Static, so the marker differs between calls and between tests: the first call sends
        // -1001, the next -1002. Negative values cannot be mistaken for the small positive markers
        // that tests put in word 20.
        static int round = 0;
        ++round;
        const int32_t codes[] = {152, 202, 252, 352, 402};
        for (int32_t code : codes)
            router->RouteFromClient(MakeMessage<ClientMessage>(code, MSG_EVENT, -1000 - round));
        ASSERT_TRUE(WaitUntil([&] {
            for (const char* name : kModuleNames) {
                bool seen = false;
                for (const JournalEntry& e : journal.Of(name, "event"))
                    seen = seen || e.message.words[20] == -1000 - round;
                if (!seen)
                    return false;
            }
            return true;
        }));
    }

    // Members are destroyed in reverse order, so the router and its module threads go first, while
    // the journal they write to and the factory still exist.
    Journal journal;
    RecordingFactory factory;
    std::unique_ptr<CLogicMdl> router;
};

}  // namespace

TEST_F(RouterTest, ClientCodesGoToTheModuleOfTheirRange)
{
    struct Row {
        int32_t code;
        const char* module;  // null: the router itself
        ModuleId target;
    };
    // The rows test both ends of the five ranges, 152-199, 202-249, 252-349, 352-399 and 402-499.
    // Codes in the gaps, such as 200, 201 and 250, belong to the router and must reach no module.
    const Row rows[] = {
        {151, nullptr, MODULE_LOGIC},     {152, "live", MODULE_REALPLAY},
        {199, "live", MODULE_REALPLAY},   {200, nullptr, MODULE_LOGIC},
        {201, nullptr, MODULE_LOGIC},     {202, "login", MODULE_LOGIN},
        {249, "login", MODULE_LOGIN},     {250, nullptr, MODULE_LOGIC},
        {252, "config", MODULE_CONFIGURE}, {349, "config", MODULE_CONFIGURE},
        {350, nullptr, MODULE_LOGIC},     {352, "talk", MODULE_DEVTALK},
        {399, "talk", MODULE_DEVTALK},    {401, nullptr, MODULE_LOGIC},
        {402, "playback", MODULE_PLAYBACK}, {499, "playback", MODULE_PLAYBACK},
        {500, nullptr, MODULE_LOGIC},
    };
    int marker = 1;
    for (const Row& row : rows) {
        EXPECT_EQ(row.target, CLogicMdl::TargetForCode(row.code)) << row.code;
        // The row's position becomes its marker in word 20, so code 199, the third row, carries 3
        // and can be found again in the journals.
        ClientMessage m = MakeMessage<ClientMessage>(row.code, MSG_EVENT, marker++);
        m.words[142] = 4242;
        EXPECT_EQ(0, router->RouteFromClient(m));
    }
    // Without this, zero hits could just mean that a message is still on its way.
    Drain();

    marker = 1;
    for (const Row& row : rows) {
        const int wanted = marker++;
        for (const char* name : kModuleNames) {
            int hits = 0;
            for (const JournalEntry& e : journal.Of(name, "event")) {
                if (e.message.words[20] != wanted)
                    continue;
                ++hits;
                EXPECT_EQ(row.code, e.message.Code());
                EXPECT_EQ(MODULE_CLIENT, e.message.Source());
                EXPECT_EQ(row.target, e.message.Target());
                EXPECT_EQ(4242, e.message.words[142]);
            }
            const bool expected = row.module && std::string(row.module) == name;
            EXPECT_EQ(expected ? 1 : 0, hits) << "code " << row.code << " at " << name;
        }
    }
}

TEST_F(RouterTest, RequestThroughRouterGetsIdsAndAutomaticResponseOnModuleThreads)
{
    // The live module asks the login module twice; the login module answers -3.
    for (int device : {12, 13}) {
        // Word 20 decides what the recording handler returns, here -3, and so the result in the
        // response.
        ModuleMessage request = MakeMessage<ModuleMessage>(202, MSG_REQUEST, -3);
        request.words[10] = device;
        request.words[kWordSource] = MODULE_REALPLAY;
        request.words[kWordTarget] = MODULE_LOGIN;
        ASSERT_EQ(0, factory.realPlay->SendMessage(request));
        // SendMessage writes the sequence number into the caller's message. Numbering starts at 1
        // in a new fixture, so devices 12 and 13 get 1 and 2.
        EXPECT_EQ(device - 11, request.Sequence());
    }
    ASSERT_TRUE(WaitUntil([&] { return journal.Count("live", "response") == 2; }));

    const auto requests = journal.Of("login", "request");
    ASSERT_EQ(2u, requests.size());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(int(i + 1), requests[i].message.Sequence());
        // A module is itself the thread that runs its handlers, so comparing pointers proves where
        // the handler ran.
        EXPECT_EQ(factory.login, requests[i].thread);
    }
    const auto responses = journal.Of("live", "response");
    for (size_t i = 0; i < 2; ++i) {
        const ModuleMessage& r = responses[i].message;
        EXPECT_EQ(factory.realPlay, responses[i].thread);
        EXPECT_EQ(202, r.Code());
        EXPECT_EQ(MSG_RESPONSE, r.Kind());
        EXPECT_EQ(int(i + 1), r.Sequence());
        EXPECT_EQ(-3, r.Result());
        EXPECT_EQ(MODULE_LOGIN, r.Source());
        EXPECT_EQ(MODULE_REALPLAY, r.Target());
        // The original request is handed over with the response; its word 10 shows that response 1
        // was paired with device 12 and response 2 with device 13.
        EXPECT_EQ(int(12 + i), responses[i].request.words[10]);
        EXPECT_EQ(MSG_REQUEST, responses[i].request.Kind());
    }
    EXPECT_EQ(0, factory.realPlay->PendingRequestCount());
}

TEST_F(RouterTest, HandlerResultZeroSendsNoResponse)
{
    ModuleMessage silent = MakeMessage<ModuleMessage>(202, MSG_REQUEST, 0);
    silent.words[kWordSource] = MODULE_REALPLAY;
    silent.words[kWordTarget] = MODULE_LOGIN;
    factory.realPlay->SendMessage(silent);
    ModuleMessage answered = silent;
    answered.words[20] = -1;
    factory.realPlay->SendMessage(answered);
    ASSERT_TRUE(WaitUntil([&] { return journal.Count("live", "response") == 1; }));
    Drain();
    ASSERT_EQ(1u, journal.Count("live", "response"));
    EXPECT_EQ(answered.Sequence(), journal.Of("live", "response")[0].message.Sequence());
    // The unanswered request stays pending, since no response came to clear it.
    EXPECT_EQ(1, factory.realPlay->PendingRequestCount());
}

TEST_F(RouterTest, MessagesForTheClientSideLeaveThroughTheUpwardCallback)
{
    struct Upward {
        Journal journal;
        static int Receive(const ModuleMessage& m, void* user)
        {
            JournalEntry e;
            e.who = "upward";
            e.message = m;
            e.thread = QThread::currentThread();
            static_cast<Upward*>(user)->journal.Add(e);
            return 0;
        }
    } upward;

    // Without a callback the message is dropped.
    ModuleMessage early = MakeMessage<ModuleMessage>(MC_OPEN_RESULT, MSG_EVENT, 1);
    early.words[kWordTarget] = MODULE_CLIENT;
    factory.realPlay->SendMessage(early);
    // The early message must have passed the router before the callback is set, or it would be
    // delivered after all.
    Drain();

    router->SetUpwardCallback(&Upward::Receive, &upward);
    ModuleMessage event = MakeMessage<ModuleMessage>(MC_OPEN_RESULT, MSG_EVENT, 2);
    // The filled words all differ, word 10 for example being 1010, so a shifted or dropped word
    // shows. Word 20 keeps the 2 that tells this event from the early one.
    for (int i = 4; i < kClientMessageWords; ++i)
        if (i != 20)
            event.words[i] = 1000 + i;
    event.words[kWordSource] = MODULE_REALPLAY;
    event.words[kWordTarget] = MODULE_CLIENT;
    event.SetPointer(kSlotWindowHandle, reinterpret_cast<void*>(0x1234));
    factory.realPlay->SendMessage(event);

    ASSERT_TRUE(WaitUntil([&] { return upward.journal.Entries().size() == 1; }));
    const JournalEntry got = upward.journal.Entries()[0];
    EXPECT_EQ(router.get(), got.thread);
    for (int i = 0; i < kModuleMessageWords; ++i)
        EXPECT_EQ(event.words[i], got.message.words[i]) << "word " << i;
    EXPECT_EQ(intptr_t(0x1234), got.message.ptr[kSlotWindowHandle]);
}

TEST_F(RouterTest, DeviceGoneBecomesLiveAndTalkEvents)
{
    ClientMessage gone = MakeMessage<ClientMessage>(MC_DEVICE_GONE, MSG_EVENT);
    gone.words[10] = 12;
    router->RouteFromClient(gone);
    ASSERT_TRUE(WaitUntil([&] {
        return journal.Count("live", "event") == 1 && journal.Count("talk", "event") == 1;
    }));
    const ModuleMessage live = journal.Of("live", "event")[0].message;
    const ModuleMessage talk = journal.Of("talk", "event")[0].message;
    EXPECT_EQ(MC_LIVE_DEVICE_GONE, live.Code());
    EXPECT_EQ(MC_TALK_DEVICE_GONE, talk.Code());
    // The router creates both events itself, so their source is the router and not the client,
    // while the device in word 10 is carried over.
    for (const ModuleMessage* m : {&live, &talk}) {
        EXPECT_EQ(MSG_EVENT, m->Kind());
        EXPECT_EQ(12, m->words[10]);
        EXPECT_EQ(MODULE_LOGIC, m->Source());
    }
    EXPECT_EQ(MODULE_REALPLAY, live.Target());
    EXPECT_EQ(MODULE_DEVTALK, talk.Target());
}

TEST_F(RouterTest, LostP2PLinkReachesTheLoginModuleOnTheRouterThread)
{
    ClientMessage lost = MakeMessage<ClientMessage>(MC_P2P_LINK_LOST, MSG_EVENT);
    lost.words[11] = 55;
    router->RouteFromClient(lost);
    ASSERT_TRUE(WaitUntil([&] { return journal.Count("login", "offline") == 1; }));
    const JournalEntry e = journal.Of("login", "offline")[0];
    EXPECT_EQ(55, e.value);
    // The login module is called directly from the router's thread, not through its own queue, so
    // OnDeviceOffline runs beside the login thread.
    EXPECT_EQ(router.get(), e.thread);
}

TEST_F(RouterTest, LoginForwardersReachTheLoginModule)
{
    router->QueueLogin(3);
    // LoginDevice arrives as QueueRetryLogin. These calls are direct, so the journal can be read
    // without waiting.
    router->LoginDevice(4);
    router->ReloginDevice(5);
    EXPECT_EQ(3, journal.Of("login", "queue").at(0).value);
    EXPECT_EQ(4, journal.Of("login", "retry").at(0).value);
    EXPECT_EQ(5, journal.Of("login", "relogin").at(0).value);
}

// A module that is still running could reach one already deleted, so the six stops must all come
// before the first delete. The record module stops first and is deleted last.
TEST_F(RouterTest, DestroyingTheRouterStopsEveryModuleBeforeDeletingAny)
{
    router.reset();
    std::vector<std::string> order;
    for (const JournalEntry& e : journal.Entries())
        if (e.what == "stop" || e.what == "delete")
            order.push_back(e.who + " " + e.what);
    const std::vector<std::string> expected = {
        "record stop", "live stop", "login stop", "config stop", "talk stop", "playback stop",
        "live delete", "login delete", "config delete", "talk delete", "playback delete",
        "record delete"};
    EXPECT_EQ(expected, order);
}
