// The device registry: positional windows, identifiers, adding, editing,
// record lifetime, and the removal handshakes with the live side.

#include <QElapsedTimer>

#include "DataCenterTestSupport.h"
#include "DataTestSupport.h"
#include "FixedText.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"

namespace {

// The values keep the order of the journal, so a comparison with the result checks the sequence of
// logins as well as their members.
std::vector<int32_t> IdsOf(const std::vector<JournalEntry>& entries)
{
    std::vector<int32_t> ids;
    for (const JournalEntry& e : entries)
        ids.push_back(e.value);
    return ids;
}

class RegistryTest : public DataCenterTest {
protected:
    // Adds devices "SN1".."SNn" (IDs 1..n) and forgets the logins they queued.
    void AddDevices(int n)
    {
        if (!dc->IsInitialised())
            dc->Init();  // binds the operator's (empty) device list file
        for (int i = 1; i <= n; ++i) {
            Tessel_DeviceInfo d = NewDevice(("SN" + std::to_string(i)).c_str(), "AABBCCDDEE00",
                                            ("camera " + std::to_string(i)).c_str());
            // The expected ID equals i only while the list starts empty, so this helper fits once
            // per test, before other additions. ASSERT_EQ returns from the helper alone; the test
            // that called it goes on.
            ASSERT_EQ(i, dc->AddDevice(&d));
        }
        // Logins reach the journal from elsewhere, some time after AddDevice returns. Clearing
        // before all n have arrived would let a late entry slip into the counts of the test
        // itself.
        ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("login", "queue") == size_t(n); }));
        modules.journal.Clear();
    }
};

}  // namespace

TEST_F(RegistryTest, WindowsFollowTheOrderOfIdentifiers)
{
    // The file order 9, 3, 5 differs from the sorted order on purpose of the checks below:
    // position 1 must give ID 5, while the file's order would give 3.
    WriteDeviceList(operatorFolder, {{9, "SN9", "00AA00AA00AA", "nine", ""},
                                     {3, "SN3", "00AA00AA00AB", "three", ""},
                                     {5, "SN5", "00AA00AA00AC", "five", ""}});
    dc->Init();
    ASSERT_EQ(3, dc->GetDeviceCount());
    ASSERT_NE(nullptr, dc->GetDeviceByIndex(1));
    EXPECT_EQ(5, dc->GetDeviceByIndex(1)->ID);
    EXPECT_EQ(3, dc->GetDeviceByIndex(0)->ID);
    EXPECT_EQ(nullptr, dc->GetDeviceByIndex(3));
    EXPECT_EQ(nullptr, dc->GetDeviceByIndex(-1));
    EXPECT_EQ(2, dc->GetDeviceIndex(9));
    EXPECT_EQ(-1, dc->GetDeviceIndex(4));

    std::vector<int32_t> walk;
    // GetNextDevice takes no argument, so the walk relies on a cursor kept by the data center that
    // GetFirstDevice sets back. Once past the last device it stays at null, as the extra call
    // after the loop shows.
    for (Tessel_DeviceInfo* d = dc->GetFirstDevice(); d; d = dc->GetNextDevice())
        walk.push_back(d->ID);
    EXPECT_EQ((std::vector<int32_t>{3, 5, 9}), walk);
    EXPECT_EQ(nullptr, dc->GetNextDevice());

    // Devices without an address were not probed; they wait for a retried login.
    EXPECT_EQ(-1, dc->GetDeviceByID(3)->Reachability);
    ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("login", "retry") == 3; }));
    // Retries follow the file's order, 9, 3, 5, and not the sorted order of the positions, so the
    // two orders must not be taken for one another.
    EXPECT_EQ((std::vector<int32_t>{9, 3, 5}), IdsOf(modules.journal.Of("login", "retry")));
}

TEST_F(RegistryTest, IdentifiersMatchSerialAndMacWithTheZeroMacWildcard)
{
    WriteDeviceList(operatorFolder, {{1, "SNW", "000000000000", "wildcard", ""},
                                     {2, "SNM", "AABBCCDDEEFF", "fixed", ""}});
    dc->Init();
    struct Case {
        const char* identifier;
        int32_t found;  // 0: none
    } cases[] = {
        {"SNW_112233445566", 1},  // a stored zero MAC matches any MAC
        {"SNW_000000000000", 1},
        {"SNM_AABBCCDDEEFF", 2},
        {"SNM_112233445566", 0},  // another stored MAC matches only itself
        {"SNM", 0},               // no underscore
        {"SNM_", 0},
        {"_AABBCCDDEEFF", 0},
        {"SNX_AABBCCDDEEFF", 0},
    };
    for (const Case& c : cases) {
        // Both lookups, the one that hands out the record and the one that copies it, must agree
        // on each identifier. ID 0 stands for "none" here, which works because neither listed
        // device has that ID.
        Tessel_DeviceInfo* d = dc->GetDeviceBySerial(c.identifier);
        EXPECT_EQ(c.found, d ? d->ID : 0) << c.identifier;
        Tessel_DeviceInfo copy{};
        EXPECT_EQ(c.found != 0, dc->CopyDeviceBySerial(c.identifier, &copy)) << c.identifier;
    }
    EXPECT_EQ(2, dc->GetDeviceByName("fixed")->ID);
    EXPECT_EQ(nullptr, dc->GetDeviceByName("nobody"));
}

TEST_F(RegistryTest, AddRefusesDuplicateSerialsAndThe37thDevice)
{
    AddDevices(2);
    // MAC and name differ from those of the listed SN2, so the serial alone must cause the
    // refusal. The refused record also gets -1 as its ID.
    Tessel_DeviceInfo duplicate = NewDevice("SN2", "FFEEDDCCBBAA", "again");
    EXPECT_EQ(-1, dc->AddDevice(&duplicate));
    EXPECT_EQ(-1, duplicate.ID);
    EXPECT_EQ(2, dc->GetDeviceCount());

    for (int i = 3; i <= kMaxDevices; ++i) {
        // The shared MAC and the repeated empty name do not stop an addition; only the serials
        // differ here.
        Tessel_DeviceInfo d = NewDevice(("SN" + std::to_string(i)).c_str(), "AABBCCDDEE00", "");
        ASSERT_EQ(i, dc->AddDevice(&d));
    }
    Tessel_DeviceInfo extra = NewDevice("SN37", "AABBCCDDEE00", "");
    // A full list gives its own code, apart from the -1 of a duplicate serial, so a caller can
    // tell the two refusals apart.
    EXPECT_EQ(API_DEVICE_LIMIT, dc->AddDevice(&extra));
    EXPECT_EQ(kMaxDevices, dc->GetDeviceCount());
    // Every device that entered was queued for login, in order of adding.
    ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("login", "queue") == kMaxDevices - 2u; }));
    // AddDevices has cleared the logins of devices 1 and 2, so the first entry left belongs to
    // device 3.
    EXPECT_EQ(3, modules.journal.Of("login", "queue").front().value);
}

TEST_F(RegistryTest, EditRefusesAnotherDevicesNameAndRelogsOnNewCredentials)
{
    AddDevices(2);
    Tessel_DeviceInfo edit{};
    // The edits are made on a copy, so the listed record changes only through EditDevice and a
    // refused edit has nothing to undo.
    ASSERT_TRUE(dc->CopyDeviceByID(1, &edit));
    SetFieldText(edit.DevName, "camera 2");
    EXPECT_EQ(-1, dc->EditDevice(1, &edit));
    EXPECT_EQ("camera 1", FieldText(dc->GetDeviceByID(1)->DevName));
    EXPECT_EQ("camera 2", FieldText(dc->GetDeviceByID(2)->DevName));
    EXPECT_TRUE(events.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED).empty());

    SetFieldText(edit.DevName, "gate");
    EXPECT_EQ(0, dc->EditDevice(1, &edit));  // same credentials: no new login
    SetFieldText(edit.PassWord, "new secret");
    EXPECT_EQ(0, dc->EditDevice(1, &edit));
    EXPECT_EQ("gate", FieldText(dc->GetDeviceByID(1)->DevName));
    ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("login", "relogin") == 1; }));
    EXPECT_EQ(1, modules.journal.Of("login", "relogin").front().value);
    const auto edited = events.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED);
    // Two accepted edits give two events, although only the password change led to a login. The
    // refused edit adds none.
    ASSERT_EQ(2u, edited.size());
    EXPECT_EQ(1, edited[0].device);
    EXPECT_EQ(1, edited[0].value);

    // The file follows once the data center is gone.
    CDataCenter::Destroy();
    const QByteArray file = ReadWholeFile(operatorFolder + "/devices.xml");
    EXPECT_TRUE(file.contains("DevName=\"gate\"")) << file.constData();
    EXPECT_FALSE(file.contains("new secret")) << "passwords are stored encoded";
}

TEST_F(RegistryTest, RecordsOutliveTheirRemovalWhileReferenced)
{
    AddDevices(2);
    Tessel_DeviceInfo* held = dc->RetainDeviceByID(2);
    ASSERT_NE(nullptr, held);
    // The list holds one reference and RetainDeviceByID adds the second. Removal gives back the
    // list's own, which leaves 1 for the holder.
    EXPECT_EQ(2, held->RefCount);
    // The result is false although the device has left the list: the record itself lives on
    // because it is still held.
    EXPECT_FALSE(dc->RemoveDeviceRecord(2));
    EXPECT_EQ(nullptr, dc->GetDeviceByID(2));
    EXPECT_EQ(1, dc->GetDeviceCount());
    // Still whole for its holder; freed with the last reference.
    EXPECT_EQ("camera 2", FieldText(held->DevName));
    EXPECT_EQ(1, held->Owned);
    EXPECT_EQ(1, held->RefCount);
    // This gives back the last reference, so the held pointer must not be used after it.
    dc->ReleaseDeviceRecord(held);

    Tessel_DeviceInfo copy{};
    ASSERT_TRUE(dc->CopyDeviceByID(1, &copy));
    // A copy carries neither a count nor the ownership mark, though the listed record it came from
    // has a count of its own. It is a plain value and needs no release.
    EXPECT_EQ(0, copy.RefCount);
    EXPECT_EQ(0, copy.Owned);
}

TEST_F(RegistryTest, RemovingPositionTwoOfFiveMovesTheLaterWindows)
{
    AddDevices(5);
    dc->SetLoginState(3, 2);  // no user with the live-view right: nothing opens
    // Devices 1 to 5 sit at positions 0 to 4, so device 3 belongs in window 2, device 4 in window
    // 3 and device 5 in window 4. Windows 0 and 1 stay empty and must cause no messages.
    ShowInWindow(2, 3);
    ShowInWindow(3, 4);
    ShowInWindow(4, 5);

    QElapsedTimer timer;
    timer.start();
    // The live side never completes the close: the wait ends at its time-out.
    EXPECT_FALSE(dc->RemoveDeviceByID("SN3_AABBCCDDEE00"));
    // The lower bound shows that the call did wait for the close; the upper one shows that the
    // wait ends by itself when no answer comes.
    EXPECT_GE(timer.elapsed(), 290);
    EXPECT_LT(timer.elapsed(), 5000);

    // The removal notice is the last of the three events, so once it has arrived the moves before
    // it can be read from the journal too.
    ASSERT_TRUE(WaitForLive("event", MC_REMOVE_DEVICE));
    const auto requests = modules.journal.Of("live", "request");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(MC_CLOSE_BY_WINDOW, requests[0].message.Code());
    // The request names window 2 in words[5] and device 3 in words[10]. words[13] is 1 because
    // this single close is also the last one of the removal.
    EXPECT_EQ(2, requests[0].message.words[5]);
    EXPECT_EQ(3, requests[0].message.words[10]);
    EXPECT_EQ(1, requests[0].message.words[13]);
    EXPECT_EQ(intptr_t(0x1002), requests[0].message.ptr[kSlotWindowHandle]);
    EXPECT_EQ(0, hub->GetLiveWnd(2)->use.load()) << "the closed window is free";

    const auto notices = modules.journal.Of("live", "event");
    ASSERT_EQ(3u, notices.size());
    // For i = 0 device 4 moves to window 2, which the removal has just freed; for i = 1 device 5
    // moves to window 3, which device 4 has left. In the reverse order device 5 would be sent to a
    // window still in use.
    for (int i = 0; i < 2; ++i) {
        const ModuleMessage& m = notices[size_t(i)].message;
        EXPECT_EQ(MC_CHANGED_WINDOW, m.Code());
        EXPECT_EQ(0, m.words[6]);       // mode clear: a video moves
        EXPECT_EQ(4 + i, m.words[10]);  // devices at positions 3 and 4 ...
        EXPECT_EQ(2 + i, m.words[4]);   // ... go to windows 2 and 3
    }
    EXPECT_EQ(MC_REMOVE_DEVICE, notices[2].message.Code());
    EXPECT_EQ(3, notices[2].message.words[10]);
    EXPECT_EQ(0, notices[2].message.words[5]) << "the close did not complete";
}

TEST_F(RegistryTest, CompletedCloseEndsTheWaitAndStaleCountsDoNot)
{
    AddDevices(3);
    dc->SetLoginState(2, 2);
    dc->SetLoginState(3, 2);

    // A count left by an earlier close whose waiter had given up.
    dc->ReleaseCloseSemaphore();
    ShowInWindow(1, 2);
    QElapsedTimer timer;
    timer.start();
    // The old count has to be discarded before the wait starts. Otherwise the wait would take it
    // and end at once, and the call would report a close that had not finished.
    EXPECT_FALSE(dc->RemoveDeviceByID("SN2_AABBCCDDEE00"));
    EXPECT_GE(timer.elapsed(), 290) << "a stale count ended the wait of a close still running";

    modules.live->answerLastClose = true;
    ShowInWindow(2, 3);
    EXPECT_TRUE(dc->RemoveDeviceByID("SN3_AABBCCDDEE00"));
    ASSERT_TRUE(WaitForLive("event", MC_REMOVE_DEVICE, 2));
    // words[5] of the notice repeats the outcome of the close: 1 here, where it completed, and 0
    // in the test above, where the wait ran out.
    EXPECT_EQ(1, modules.journal.Of("live", "event").back().message.words[5]);

    // A device without a video is not waited for; an unknown one is reported as 0.
    EXPECT_TRUE(dc->RemoveDeviceByID("SN1_AABBCCDDEE00"));
    EXPECT_FALSE(dc->RemoveDeviceByID("SN9_AABBCCDDEE00"));
    // Every one of the four removals posts its notice, whether the close timed out, completed, was
    // not needed, or the device was unknown.
    ASSERT_TRUE(WaitForLive("event", MC_REMOVE_DEVICE, 4));
    const auto last = modules.journal.Of("live", "event").back().message;
    EXPECT_EQ(0, last.words[10]);
    EXPECT_EQ(2u, modules.journal.Count("live", "request")) << "two closes in all";
}

TEST_F(RegistryTest, IdentifierWithoutUnderscoreRemovesNothing)
{
    AddDevices(2);
    EXPECT_FALSE(dc->RemoveDeviceByID("SN1"));
    EXPECT_FALSE(dc->RemoveDeviceByID(nullptr));
    // A later notice shows that nothing was posted before it.
    CMonitorHandle::Instance()->PostRemoveAllDevice();
    // Events arrive in the order of posting, so a notice from either refused call would stand in
    // the journal before this one and make the comparison fail.
    ASSERT_TRUE(WaitForLive("event", MC_REMOVE_ALL_DONE));
    EXPECT_EQ((std::vector<int32_t>{MC_REMOVE_ALL_DONE}), LiveCodes(modules.journal, "event"));
}

TEST_F(RegistryTest, RemoveAllLocksOpensAroundTheClosesAndLogsEveryDeviceOut)
{
    AddDevices(3);
    {
        // GetDeviceByID hands out the listed record and not a copy, so its fields are written
        // under the device lock. The braces let go of the lock before the removal starts.
        auto lock = dc->LockDevices();
        dc->GetDeviceByID(1)->LoginHandle = 11;
        dc->GetDeviceByID(2)->LoginHandle = 12;
        dc->GetDeviceByID(2)->RobinLoginHandle = 22;
    }
    ShowInWindow(0, 1);
    ShowInWindow(1, 2);
    ShowInWindow(4, 3);
    // The serials of removed devices are put on the ignored list, so that a search under way does
    // not bring them back; SN2 is checked below.
    dc->SetLanSearching(true);
    modules.live->answerLastClose = true;

    EXPECT_TRUE(dc->RemoveAllDevice());
    // The lock on opens must be gone when the call returns. Whether it was held is noted by the
    // live side at the last close, as it can't be seen from here afterwards.
    EXPECT_FALSE(hub->IsOpenLocked());
    EXPECT_TRUE(modules.live->lockedAtLastClose) << "opens were not locked out during the closes";
    EXPECT_TRUE(dc->IsIgnoredSearchID("SN2"));

    ASSERT_TRUE(WaitForLive("event", MC_REMOVE_ALL_DONE));
    // The three logouts are not one for each device: device 1 has one handle, device 2 has two and
    // device 3 has none.
    ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("login", "event") == 3; }));
    const auto closes = modules.journal.Of("live", "request");
    ASSERT_EQ(3u, closes.size());
    // Only the close of window 4, the last window in use, carries 1 in words[13]. It is the one
    // whose answer ends the wait, so the removal waits once for all three closes.
    for (const JournalEntry& close : closes)
        EXPECT_EQ(close.message.words[5] == 4 ? 1 : 0, close.message.words[13]) << "window "
                                                                               << close.message.words[5];
    const auto logouts = modules.journal.Of("login", "event");
    std::vector<int32_t> handles;
    for (const JournalEntry& e : logouts) {
        EXPECT_EQ(MC_LOGOUT_BY_HANDLE, e.message.Code());
        handles.push_back(e.message.words[10]);
    }
    EXPECT_EQ((std::vector<int32_t>{11, 12, 22}), handles) << "device 3 holds no login";

    // This second step ends the removal: after it the list is empty and a single event with value
    // 1 has been raised.
    dc->RemoveAllDeviceResult();
    EXPECT_EQ(0, dc->GetDeviceCount());
    const auto removed = events.Of(EVENT_CAT_DEVICE, EVENT_ALL_DEVICES_REMOVED);
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(1, removed[0].value);
}

TEST_F(RegistryTest, RemoveAllWithoutAnswerEndsAtItsTimeOut)
{
    AddDevices(1);
    ShowInWindow(0, 1);
    QElapsedTimer timer;
    timer.start();
    // The result is true even though the wait ran out, unlike RemoveDeviceByID, which gives false
    // then. The lock on opens has to be lifted on this path as well, or no video could be opened
    // again.
    EXPECT_TRUE(dc->RemoveAllDevice());
    EXPECT_GE(timer.elapsed(), 290);
    EXPECT_FALSE(hub->IsOpenLocked());
}
