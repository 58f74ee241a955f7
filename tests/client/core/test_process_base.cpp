/*
 * Checks how CProcessBase modules pass messages: requests get a sequence id and are remembered by
 * the sender, the target handles them from its queue, and a non-zero result travels back as a
 * response matched to the remembered request. Recording modules write what reaches them to a
 * shared Journal. Some tests start the modules and wait for the journal to fill; others leave them
 * unstarted and call ProcessOneMessage themselves, which runs the handlers on the test's own
 * thread. The journal has to outlive the modules, because their destructors still write to it.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <memory>
#include <thread>

#include "EngineTestSupport.h"
#include "ProcessBase.h"

namespace {

// The wanted result goes into word 20, which the recording module returns from HandleRequest. The
// sender of a request thus decides how it will be answered.
ModuleMessage Request(int32_t code, int32_t result, int32_t source, int32_t target)
{
    ModuleMessage m = MakeMessage<ModuleMessage>(code, MSG_REQUEST, result);
    m.words[kWordSource] = source;
    m.words[kWordTarget] = target;
    return m;
}

}  // namespace

TEST(ProcessBase, RequestAnsweredWithNonZeroResultGetsAutomaticResponseOnOwnThread)
{
    Journal journal;
    // Declared before the module, so it is destroyed after it and the module's parent pointer
    // stays valid throughout.
    ProbeModule parent(nullptr, &journal, "parent");
    ProbeModule module(&parent, &journal, "module");
    parent.Start(QThread::InheritPriority);
    module.Start(QThread::InheritPriority);

    ModuleMessage request = Request(202, -3, 1, 7);
    // Word 10 and the pointer have no part in the routing; they show that the response carries
    // over the rest of the request.
    request.words[10] = 12;
    request.SetPointer(kSlotBuffer, &journal);
    ASSERT_EQ(0, parent.SendMessage(request, &module));
    EXPECT_EQ(1, request.Sequence());

    // The response goes to the module's parent, which remembered the request.
    ASSERT_TRUE(WaitUntil([&] { return journal.Count("parent", "response") == 1; }));
    const auto handled = journal.Of("module", "request");
    ASSERT_EQ(1u, handled.size());
    // A module is itself a QThread, so its address is also the thread on which its handler must
    // have run.
    EXPECT_EQ(&module, handled[0].thread);

    const JournalEntry answer = journal.Of("parent", "response")[0];
    EXPECT_EQ(&parent, answer.thread);
    EXPECT_EQ(202, answer.message.Code());
    EXPECT_EQ(MSG_RESPONSE, answer.message.Kind());
    EXPECT_EQ(1, answer.message.Sequence());
    EXPECT_EQ(-3, answer.message.Result());
    // Source and target are swapped: the request went from 1 to 7, so the answer goes from 7 to 1.
    EXPECT_EQ(7, answer.message.Source());
    EXPECT_EQ(1, answer.message.Target());
    EXPECT_EQ(12, answer.message.words[10]);
    EXPECT_EQ(&journal, answer.message.Pointer<Journal>(kSlotBuffer));
    EXPECT_EQ(12, answer.request.words[10]);
    EXPECT_EQ(MSG_REQUEST, answer.request.Kind());
    // Matching the response took the request out of the parent's table.
    EXPECT_EQ(0, parent.PendingRequestCount());
}

TEST(ProcessBase, RequestAnsweredWithZeroSendsNothing)
{
    Journal journal;
    ProbeModule parent(nullptr, &journal, "parent");
    ProbeModule module(&parent, &journal, "module");
    parent.Start(QThread::InheritPriority);
    module.Start(QThread::InheritPriority);

    ModuleMessage silent = Request(202, 0, 1, 7);
    ModuleMessage answered = Request(203, -1, 1, 7);
    // The silent request goes first, so once the answer to 203 has arrived, a wrong answer to 202
    // would already have been counted.
    parent.SendMessage(silent, &module);
    parent.SendMessage(answered, &module);

    // The module runs its queue in order, so the second answer arrives after
    // the first would have.
    ASSERT_TRUE(WaitUntil([&] { return journal.Count("parent", "response") == 1; }));
    EXPECT_EQ(203, journal.Of("parent", "response")[0].message.Code());
    EXPECT_EQ(2u, journal.Of("module", "request").size());
    EXPECT_EQ(1, parent.PendingRequestCount());  // the silent request waits on
}

TEST(ProcessBase, SequenceIdsAreDistinctAndConsecutiveAcrossThreads)
{
    Journal journal;
    // Neither module is started, so nothing is handled or answered and the requests stay in the
    // sender's table to be counted.
    ProbeModule sender(nullptr, &journal, "sender");
    ProbeModule sink(nullptr, &journal, "sink");
    constexpr int perThread = 200;
    auto send = [&] {
        for (int i = 0; i < perThread; ++i) {
            ModuleMessage m = Request(202, 0, 1, 7);
            sender.SendMessage(m, &sink);
        }
    };
    std::thread a(send), b(send);
    a.join();
    b.join();

    QSet<int> ids;
    ModuleMessage out;
    // Two threads with 200 requests each must yield the ids 1 to 400. A gap or a doubled id would
    // make one of these takes fail.
    for (int id = 1; id <= 2 * perThread; ++id) {
        ASSERT_EQ(0, sender.TakePendingRequest(id, &out)) << id;
        EXPECT_EQ(id, out.Sequence());
        ids.insert(id);
    }
    EXPECT_EQ(2 * perThread, ids.size());
    EXPECT_EQ(0, sender.PendingRequestCount());
}

TEST(ProcessBase, EventsAndResponsesArePostedUnchanged)
{
    Journal journal;
    ProbeModule sender(nullptr, &journal, "sender");
    ProbeModule sink(nullptr, &journal, "sink");
    ModuleMessage event = MakeMessage<ModuleMessage>(177, MSG_EVENT);
    // A request would get a fresh id here; an event must keep the 99 it came with.
    event.words[kWordSequence] = 99;
    ASSERT_EQ(0, sender.SendMessage(event, &sink));
    EXPECT_EQ(99, event.Sequence());
    EXPECT_EQ(0, sender.PendingRequestCount());
    ASSERT_EQ(0, sink.ProcessOneMessage());
    ASSERT_EQ(1u, journal.Of("sink", "event").size());
    EXPECT_EQ(99, journal.Of("sink", "event")[0].message.Sequence());
}

TEST(ProcessBase, SendWithoutTargetOrParentFails)
{
    Journal journal;
    ProbeModule orphan(nullptr, &journal, "orphan");
    ModuleMessage m = Request(202, 0, 1, 7);
    EXPECT_EQ(-1, orphan.SendMessage(m));
    // The failed send must not leave behind a request that can never be answered.
    EXPECT_EQ(0, orphan.PendingRequestCount());
}

TEST(ProcessBase, UnknownKindAndUnmatchedResponseAreTakenOffAndIgnored)
{
    Journal journal;
    ProbeModule module(nullptr, &journal, "module");
    ModuleMessage pending = Request(202, 0, 1, 7);
    // The request waits under 5 and the stray response carries 6, so the two must not be matched.
    pending.words[kWordSequence] = 5;
    module.AddPendingRequest(pending);

    // Kind 7 stands for a message that is no request, event or response.
    module.PostMessage(MakeMessage<ModuleMessage>(202, 7));
    ModuleMessage stray = MakeMessage<ModuleMessage>(202, MSG_RESPONSE);
    stray.words[kWordSequence] = 6;
    module.PostMessage(stray);

    // A result of 0 means a message was taken off the queue, even if no handler ran for it; 1
    // means there was none.
    EXPECT_EQ(0, module.ProcessOneMessage());
    EXPECT_EQ(0, module.ProcessOneMessage());
    EXPECT_EQ(1, module.ProcessOneMessage());  // queue empty
    EXPECT_TRUE(journal.Entries().empty());
    EXPECT_EQ(1, module.PendingRequestCount());
}

TEST(ProcessBase, ParkedMessagesComeBackOnceUnderTheirKeys)
{
    Journal journal;
    ProbeModule module(nullptr, &journal, "module");
    ModuleMessage a = MakeMessage<ModuleMessage>(166, MSG_EVENT, 1);
    ModuleMessage b = MakeMessage<ModuleMessage>(166, MSG_EVENT, 2);
    const int keyA = module.AddOwnRequest(a);
    const int keyB = module.AddOwnRequest(b);
    EXPECT_EQ(1, keyA);
    EXPECT_EQ(2, keyB);

    ModuleMessage out;
    // Taken in reverse order, to show that the key and not the order of parking picks the message.
    ASSERT_EQ(0, module.TakeOwnRequest(keyB, &out));
    EXPECT_EQ(2, out.words[20]);
    EXPECT_EQ(-1, module.TakeOwnRequest(keyB, &out));
    ASSERT_EQ(0, module.TakeOwnRequest(keyA, &out));
    EXPECT_EQ(1, out.words[20]);
    EXPECT_EQ(-1, module.TakeOwnRequest(77, &out));
}

TEST(ProcessBase, MessagesPostedAfterStopStayUnhandledAndAreFreed)
{
    Journal journal;
    // Held by pointer so that the module can be destroyed in mid-test while the journal is still
    // there to be read.
    auto module = std::make_unique<ProbeModule>(nullptr, &journal, "module");
    module->Start(QThread::InheritPriority);
    ASSERT_TRUE(module->Stop());
    for (int i = 0; i < 3; ++i)
        module->PostMessage(MakeMessage<ModuleMessage>(177, MSG_EVENT));
    module.reset();  // the sanitizer builds check that the queue is freed
    EXPECT_EQ(0u, journal.Count("module", "event"));
    EXPECT_EQ(1u, journal.Count("module", "delete"));
}

TEST(ProcessBase, IdleModuleWakesForWorkAndStopsPromptly)
{
    Journal journal;
    ProbeModule module(nullptr, &journal, "module");
    module.Start(QThread::InheritPriority);
    for (int round = 0; round < 20; ++round) {
        module.PostMessage(MakeMessage<ModuleMessage>(177, MSG_EVENT, round));
        // Waiting in each round lets the queue run empty before the next post, so the module has
        // to wake up again for each event.
        ASSERT_TRUE(WaitUntil([&] { return journal.Count("module", "event") == size_t(round + 1); }));
    }
    EXPECT_TRUE(module.Stop(5000));
    EXPECT_TRUE(module.isFinished());
}
