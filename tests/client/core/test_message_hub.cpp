/*
 * Exercises the one CMessageHub instance: numbered events, pending requests, window states, the
 * caller's callback and the wait for events. HubTest fetches the instance for each test and
 * destroys it afterwards, so numbering and window tables start afresh and exact first values such
 * as 1 can be expected. The window tests keep the pointers they looked up across later calls, to
 * check that a state stays at its address while its handle changes. Where a test starts threads of
 * its own, it joins them before it ends.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "MessageHub.h"

namespace {

class HubTest : public ::testing::Test {
protected:
    HubTest() : hub(CMessageHub::Instance()) {}
    // Without this the next test would inherit events, windows and numbering, and a callback whose
    // user pointer leads to a log on a finished test's stack.
    ~HubTest() override { CMessageHub::Destroy(); }
    CMessageHub* hub;
};

// What the callback received. The six 32-bit arguments go to args in call order with the two data
// words left out, so extra ends up at index 5.
struct CallbackLog {
    int calls = 0;
    int32_t args[8] = {};
    intptr_t data[2] = {};
    void* user = nullptr;
};

// Returns 7 so that the test can tell the callback's own result from the 0 that NotifyCaller gives
// when no callback is set.
int RecordCallback(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
                   intptr_t data1, intptr_t data2, int32_t extra, void* user)
{
    CallbackLog* log = static_cast<CallbackLog*>(user);
    ++log->calls;
    const int32_t a[] = {category, type, device, channel, value, extra};
    std::copy(a, a + 6, log->args);
    log->data[0] = data1;
    log->data[1] = data2;
    log->user = user;
    return 7;
}

}  // namespace

TEST_F(HubTest, EventsFromSeveralThreadsComeOutInNumberOrder)
{
    std::vector<int> numbers(3);
    std::vector<std::thread> producers;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // its own element of numbers, so no lock is needed, and the joins come before the first
        // read.
        producers.emplace_back([&, i] {
            numbers[i] = hub->PostEvent(MakeMessage<ClientMessage>(1, MSG_EVENT, 100 + i));
        });
    }
    for (std::thread& t : producers)
        t.join();

    std::vector<std::pair<int, int>> byNumber;  // (event number, marker)
    for (int i = 0; i < 3; ++i)
        byNumber.emplace_back(numbers[i], 100 + i);
    // The threads may post in any order. If the one with marker 102 got number 1, its pair sorts
    // first and 102 must be popped first.
    std::sort(byNumber.begin(), byNumber.end());

    for (int i = 0; i < 3; ++i) {
        ClientMessage out;
        ASSERT_EQ(0, hub->PopEvent(&out));
        EXPECT_EQ(byNumber[i].second, out.words[20]);
    }
    ClientMessage out;
    EXPECT_EQ(-1, hub->PopEvent(&out));
    EXPECT_EQ(1, byNumber[0].first);
    EXPECT_EQ(3, byNumber[2].first);
}

TEST_F(HubTest, PendingRequestsGetRisingIdsAndAreTakenOnce)
{
    ClientMessage a = MakeMessage<ClientMessage>(152, MSG_REQUEST, 1);
    ClientMessage b = MakeMessage<ClientMessage>(263, MSG_REQUEST, 2);
    // A pointer stored in the message must survive the stay in the pending table; it is compared
    // once the request is taken back.
    b.SetPointer(kSlotBuffer, &a);
    hub->AddPendingRequest(a);
    hub->AddPendingRequest(b);
    // AddPendingRequest writes the new id into the caller's own message.
    EXPECT_EQ(1, a.Sequence());
    EXPECT_EQ(2, b.Sequence());

    ClientMessage out;
    // Taken out of order on purpose: id 2 goes first, and id 1 must still be there afterwards.
    ASSERT_EQ(0, hub->TakePendingRequest(2, &out));
    EXPECT_EQ(263, out.Code());
    EXPECT_EQ(&a, out.Pointer<ClientMessage>(kSlotBuffer));
    EXPECT_EQ(-1, hub->TakePendingRequest(2, &out));
    EXPECT_EQ(-1, hub->TakePendingRequest(77, &out));
    ASSERT_EQ(0, hub->TakePendingRequest(1, &out));
}

TEST_F(HubTest, PlaybackWindowsExistForZeroToSixtyThree)
{
    EXPECT_EQ(nullptr, hub->GetPlaybackWnd(64));
    EXPECT_EQ(nullptr, hub->GetPlaybackWnd(-1));
    PlayWndState* first = hub->GetPlaybackWnd(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->wndHandle.load());
    EXPECT_EQ(kNormalPlaySpeed, first->speed.load());
    // Only the handle changes: the state for window 0 was there before this call and keeps its
    // address.
    hub->CreatePlaybackWnd(0x500, 0);
    EXPECT_EQ(first, hub->GetPlaybackWnd(0));
    EXPECT_EQ(0x500u, first->wndHandle.load());
    hub->CreatePlaybackWnd(0x501, 70);  // outside the range: never handed out
    EXPECT_EQ(nullptr, hub->GetPlaybackWnd(70));
    ASSERT_NE(nullptr, hub->GetPlaybackWnd(63));
    EXPECT_EQ(63, hub->GetPlaybackWnd(63)->WndNo());
}

TEST_F(HubTest, RobinWindowsAreZeroToEight)
{
    ASSERT_NE(nullptr, hub->GetRobinWnd(0));
    ASSERT_NE(nullptr, hub->GetRobinWnd(8));
    EXPECT_EQ(8, hub->GetRobinWnd(8)->WndNo());
    EXPECT_EQ(nullptr, hub->GetRobinWnd(9));
}

TEST_F(HubTest, LiveWindowRegisteredTwiceKeepsOneStateAndFollowsItsNewHandle)
{
    EXPECT_EQ(nullptr, hub->GetLiveWnd(3));
    EXPECT_EQ(nullptr, hub->GetLiveWnd(3));  // looking up creates nothing
    hub->CreateLiveWnd(0x1000, 3);
    PlayWndState* state = hub->GetLiveWnd(3);
    ASSERT_NE(nullptr, state);
    // A mark that shows whether the second registration keeps the contents of the state.
    state->deviceId = 9;

    hub->CreateLiveWnd(0x2000, 3);
    EXPECT_EQ(state, hub->GetLiveWnd(3));
    EXPECT_EQ(0x2000u, state->wndHandle.load());
    EXPECT_EQ(9, state->deviceId.load());
    // The handle map is keyed by the current handle only.
    EXPECT_EQ(state, hub->FindLiveWndByHandle(0x2000));
    EXPECT_EQ(nullptr, hub->FindLiveWndByHandle(0x1000));

    // An old handle now taken by another window stays with that window.
    hub->CreateLiveWnd(0x3000, 4);
    // Window 4 takes 0x2000 while window 3 still holds it. When window 3 then moves to 0x4000,
    // giving up its old handle must not remove the entry that now belongs to window 4.
    hub->CreateLiveWnd(0x2000, 4);
    hub->CreateLiveWnd(0x4000, 3);
    EXPECT_EQ(hub->GetLiveWnd(4), hub->FindLiveWndByHandle(0x2000));
    EXPECT_EQ(state, hub->FindLiveWndByHandle(0x4000));
    EXPECT_EQ(nullptr, hub->FindLiveWndByHandle(0x3000));
}

TEST_F(HubTest, LiveWindowsAreWalkedAndFoundByChannelInNumberOrder)
{
    // Registered out of order, so that the walk has to produce the sorted order itself.
    for (int wnd : {5, 1, 3})
        hub->CreateLiveWnd(0x100 + wnd, wnd);
    std::vector<int> walked;
    // NextLiveWnd takes no argument: the hub itself remembers where the walk stands.
    for (PlayWndState* s = hub->FirstLiveWnd(); s; s = hub->NextLiveWnd())
        walked.push_back(s->WndNo());
    EXPECT_EQ((std::vector<int>{1, 3, 5}), walked);

    for (int wnd : {3, 5}) {
        PlayWndState* s = hub->GetLiveWnd(wnd);
        s->deviceId = 7;
        s->channel = 2;
    }
    EXPECT_EQ(nullptr, hub->FindLiveWndByChannel(7, 2));  // none bound yet
    // Device and channel already match on windows 3 and 5, but a window is found only once use is
    // set. With both in use, the lower number, 3, wins.
    hub->GetLiveWnd(5)->use = 1;
    EXPECT_EQ(hub->GetLiveWnd(5), hub->FindLiveWndByChannel(7, 2));
    hub->GetLiveWnd(3)->use = 1;
    EXPECT_EQ(hub->GetLiveWnd(3), hub->FindLiveWndByChannel(7, 2));
    EXPECT_EQ(nullptr, hub->FindLiveWndByChannel(7, 1));
}

TEST_F(HubTest, WindowStateResetAndCopyKeepHandleAndNumber)
{
    hub->CreateLiveWnd(0x10, 1);
    hub->CreateLiveWnd(0x20, 2);
    PlayWndState* a = hub->GetLiveWnd(1);
    PlayWndState* b = hub->GetLiveWnd(2);
    b->playState = 2;
    b->use = 1;
    b->deviceId = 4;
    b->speed = 4096;
    b->HandleWord(14) = 77;
    b->manualRecording = true;
    // Window 1 takes over the playing state of window 2 but stays window 1 with handle 0x10.
    a->CopyFrom(*b);
    EXPECT_EQ(0x10u, a->wndHandle.load());
    EXPECT_EQ(1, a->WndNo());
    EXPECT_EQ(2, a->playState.load());
    EXPECT_EQ(4096, a->speed.load());
    EXPECT_EQ(77, a->HandleWord(14).load());
    EXPECT_TRUE(a->manualRecording.load());

    a->Reset();
    EXPECT_EQ(0x10u, a->wndHandle.load());
    // Reset leaves the speed alone; only ResetSpeed brings it back to normal.
    EXPECT_EQ(4096, a->speed.load());
    EXPECT_EQ(0, a->playState.load());
    EXPECT_EQ(0, a->use.load());
    EXPECT_EQ(0, a->HandleWord(14).load());
    EXPECT_FALSE(a->manualRecording.load());
    a->ResetSpeed();
    EXPECT_EQ(kNormalPlaySpeed, a->speed.load());
}

TEST_F(HubTest, CallbackRunsOnlyWhenSetAndGetsTheUserWord)
{
    CallbackLog log;
    EXPECT_EQ(0, hub->NotifyCaller(7, 1, 2, 3, 4, 5, 6, 8));
    hub->SetCallback(&RecordCallback, &log);
    EXPECT_EQ(7, hub->NotifyCaller(7, 1, 2, 3, 4, 5, 6, 8));
    EXPECT_EQ(1, log.calls);
    const int32_t expected[] = {7, 1, 2, 3, 4, 8};
    EXPECT_TRUE(std::equal(expected, expected + 6, log.args));
    EXPECT_EQ(5, log.data[0]);
    EXPECT_EQ(6, log.data[1]);
    EXPECT_EQ(&log, log.user);
}

TEST_F(HubTest, OpenLockAndKeyedTable)
{
    EXPECT_FALSE(hub->IsOpenLocked());
    hub->LockOpen();
    EXPECT_TRUE(hub->IsOpenLocked());
    hub->UnlockOpen();
    EXPECT_FALSE(hub->IsOpenLocked());
    std::array<int32_t, 5> entry{};
    EXPECT_EQ(-1, hub->TakeKeyedEntry(1, &entry));
}

TEST_F(HubTest, WaitForEventSleepsUntilAnEventOrTheStop)
{
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        // The short delay makes it likely that the main thread is already asleep when the event
        // arrives. The test holds in the other order too, since an event already queued must end
        // the wait as well.
        QThread::msleep(2);
        hub->PostEvent(MakeMessage<ClientMessage>(1, MSG_EVENT));
    });
    ClientMessage out;
    hub->WaitForEvent(stop);  // no time bound: only the event ends it
    EXPECT_EQ(0, hub->PopEvent(&out));
    producer.join();

    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        hub->WaitForEvent(stop);
        waited = true;
    });
    // The flag is set before the wake-up, so a woken waiter finds it set, and so does one that
    // starts waiting only now. In the reverse order the waiter could wake, see no reason to leave
    // and sleep on.
    stop = true;
    hub->WakeEventWaiters();
    waiter.join();
    EXPECT_TRUE(waited);
}
