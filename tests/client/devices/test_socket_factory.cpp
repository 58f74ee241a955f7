// The connection factory and the stream handle map of the connection base.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "IdleConnection.h"
#include "SDKConnect.h"
#include "SocketFactory.h"
#include "TestSupport.h"

namespace {

// Does nothing when called; the tests use its address to see which callback a handle is mapped to.
void TESSEL_CALL NoData(int32_t, int32_t, const uint8_t*, int32_t, void*) {}

}  // namespace

TEST(SocketFactory, FamiliesWithoutAConnectionGetNone)
{
    // The device type varies as well, to show that the family alone decides. Releasing a family
    // that has no connection must be harmless too.
    for (int family : {2, 3, 4, 6, -1, 100}) {
        for (int deviceType : {0, 1, 7}) {
            EXPECT_EQ(GetSocketInterFace(deviceType, family), nullptr) << family;
            ReleaseSocketInterFace(deviceType, family);  // nothing to release
        }
    }
}

TEST(SocketFactory, FamilyZeroIsOneObjectUntilReleasedWhateverTheDeviceType)
{
    TempHome home;
    ISocketInterFace* first = GetSocketInterFace(0, DEV_FAC_SDK);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<CSDKConnect*>(first), nullptr);
    EXPECT_EQ(GetSocketInterFace(0, DEV_FAC_SDK), first);
    EXPECT_EQ(GetSocketInterFace(9, DEV_FAC_SDK), first);
    // Handle 41 marks this object. Comparing pointers after the release would prove nothing, since
    // the allocator may hand the same address out again.
    first->SetHandle(41, StreamTarget{&NoData, nullptr});

    // One release ends the object although three calls returned it, so gets are not counted. Type
    // 3 was never asked for, which shows that release ignores the device type as well.
    ReleaseSocketInterFace(3, DEV_FAC_SDK);
    ReleaseSocketInterFace(0, DEV_FAC_SDK);  // already gone: nothing
    ISocketInterFace* fresh = GetSocketInterFace(0, DEV_FAC_SDK);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->FindHandle(41, nullptr), -1);  // a new object, not the old one's map
    ReleaseSocketInterFace(0, DEV_FAC_SDK);
}

TEST(SocketFactory, TwoFirstCallersOfTheP2pFamilyGetTheSameOneObject)
{
    // Atomic because a factory that failed to serialise its callers would run the maker on both
    // threads at once.
    std::atomic<int> made{0};
    SetSocketMakerForTest(DEV_FAC_P2P, [&made] {
        ++made;
        // A slow construction keeps the second caller waiting on the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return static_cast<ISocketInterFace*>(new IdleConnection);
    });
    // The release at the end of a round makes the next round's callers first callers again, so the
    // count rises by one each time: 1 after round 0, 5 after round 4.
    for (int round = 0; round < 5; ++round) {
        std::mutex mutex;
        std::condition_variable go;
        bool start = false;
        ISocketInterFace* got[2] = {};
        auto caller = [&](int i) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The predicate also covers a thread that gets here after the notification: it
                // finds start already true and does not wait.
                go.wait(lock, [&] { return start; });
            }
            got[i] = GetSocketInterFace(0, DEV_FAC_P2P);
        };
        std::thread a(caller, 0), b(caller, 1);
        {
            std::lock_guard<std::mutex> lock(mutex);
            start = true;
        }
        go.notify_all();
        a.join();
        b.join();
        ASSERT_NE(got[0], nullptr);
        EXPECT_EQ(got[0], got[1]);
        EXPECT_EQ(made, round + 1);
        ReleaseSocketInterFace(0, DEV_FAC_P2P);
    }
    // The maker holds a reference to the local counter, so it must not stay registered once this
    // test returns.
    SetSocketMakerForTest(DEV_FAC_P2P, nullptr);
}

TEST(SocketHandleMap, UnknownHandlesAnswerMinusOneAndLeaveTheMapAlone)
{
    IdleConnection connection;
    int user = 0;
    EXPECT_EQ(connection.SetHandle(7, StreamTarget{&NoData, &user}), 0);
    StreamTarget found;
    EXPECT_EQ(connection.FindHandle(8, &found), -1);
    // A miss leaves the caller without a callback, so a stale or foreign handle cannot be mistaken
    // for a mapped one.
    EXPECT_EQ(found.callback, nullptr);
    EXPECT_EQ(connection.EraseHandle(8), -1);
    ASSERT_EQ(connection.FindHandle(7, &found), 0);
    EXPECT_EQ(found.callback, &NoData);
    EXPECT_EQ(found.user, &user);

    // Set overwrites.
    int other = 0;
    EXPECT_EQ(connection.SetHandle(7, StreamTarget{&NoData, &other}), 0);
    ASSERT_EQ(connection.FindHandle(7, &found), 0);
    EXPECT_EQ(found.user, &other);
    // The first erase finds the overwritten entry and the second finds none: setting a handle
    // twice leaves one entry, not two.
    EXPECT_EQ(connection.EraseHandle(7), 0);
    EXPECT_EQ(connection.EraseHandle(7), -1);
    EXPECT_EQ(connection.FindHandle(7, &found), -1);
}
