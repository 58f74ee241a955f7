// The data center's keyed maps: login states and the automatic opening of a
// device's window, live sessions, records, the LAN search cache with its
// address following, and the PTZ lists.

#include "DataCenterTestSupport.h"
#include "FixedText.h"
#include "PlayWndState.h"
#include "SqlLogManager.h"

namespace {

class MapsTest : public DataCenterTest {
protected:
    void SetUp() override
    {
        DataCenterTest::SetUp();
        // Device 2 has a zero MAC and is named like its address; the search test depends on both.
        WriteDeviceList(operatorFolder, {{1, "SN1", "AABBCCDDEE01", "one", ""},
                                         {2, "SN2", "000000000000", "127.1.1.2", "127.1.1.2"},
                                         {3, "SN3", "AABBCCDDEE03", "three", ""}});
        dc->Init();
        // Device 2 answers its echo on loopback; the two without an address are retried.
        ASSERT_TRUE(WaitUntil([&] {
            return modules.journal.Count("login", "queue") == 1 && modules.journal.Count("login", "retry") == 2;
        }));
        EXPECT_EQ(0, dc->GetDeviceByID(2)->Reachability);
        // Waiting for all three login calls first means none of them can arrive after this clear
        // and upset a test's counts.
        modules.journal.Clear();
    }

    // Rights are a bit mask in which right n is bit n: 1 gives right 0, 2 gives right 1, and 1 | 4
    // gives rights 0 and 2.
    void LogIn(int32_t rights)
    {
        Tessel_UserInfo user{};
        user.Right = rights;
        dc->SetLoggedInUser(user);
    }
};

}  // namespace

TEST_F(MapsTest, LoggedInDeviceOpensItsWindowOnlyWithLiveRightAndAStream)
{
    for (int wnd = 0; wnd < 3; ++wnd)
        hub->CreateLiveWnd(quintptr(0x2000 + wnd), wnd);
    struct Case {
        const char* what;
        int32_t rights;
        int streamType;
        int state;
        bool opens;
    } cases[] = {
        {"right 0, main stream", 1, 0, 2, true},
        {"right 0, sub stream", 1 | 4, 1, 2, true},
        {"right 0, no automatic stream", 1, 2, 2, false},
        {"right 0, stream type 3", 1, 3, 2, false},
        {"without right 0", 2, 0, 2, false},
        {"connection lost", 1, 0, 3, false},
    };
    for (const Case& c : cases) {
        modules.journal.Clear();
        // An earlier case may have left the window open, which would hide whether this one opens
        // it.
        hub->GetLiveWnd(1)->Reset();
        LogIn(c.rights);
        dc->SetWndStreamType(1, c.streamType);
        dc->SetLoginState(2, c.state);  // device 2 stands at position 1
        EXPECT_EQ(c.state, dc->GetLoginState(2)) << c.what;
        if (c.opens) {
            ASSERT_TRUE(WaitForLive("event", MC_OPEN_VIDEO)) << c.what;
            const ModuleMessage open = modules.journal.Of("live", "event").front().message;
            EXPECT_EQ(2, open.words[10]) << c.what;
            EXPECT_EQ(1, open.words[12]) << c.what;
            EXPECT_EQ(0, open.words[4]) << c.what;
            EXPECT_EQ(c.streamType, open.words[5]) << c.what;
            EXPECT_EQ(1, open.words[6]) << c.what;
            EXPECT_EQ(intptr_t(0x2001), open.ptr[kSlotWindowHandle]) << c.what;
            EXPECT_EQ(1, hub->GetLiveWnd(1)->playState.load()) << c.what;
        } else {
            // The window's state is read at once instead of waiting for an event that should not
            // come; this relies on SetLoginState deciding before it returns.
            EXPECT_EQ(0, hub->GetLiveWnd(1)->use.load()) << c.what;
        }
    }
    EXPECT_EQ(0, dc->GetLoginState(99));
    EXPECT_EQ(0, dc->GetWndStreamType(30)) << "a window never set";
    // A 32-bit mask has bits 0 to 31; shifting by 32 or -1 is undefined in C++, so such rights
    // have to be refused first.
    EXPECT_FALSE(dc->HasUserRight(32));
    EXPECT_FALSE(dc->HasUserRight(-1));
}

TEST_F(MapsTest, SessionsAndRecordsAreKeptPerDevice)
{
    dc->SetLiveSession(CDataCenter::ChannelKey(1, 0), 1, 0);
    dc->SetLiveSession(CDataCenter::ChannelKey(1, 2), 1, 1);
    dc->SetLiveSession(CDataCenter::ChannelKey(12, 0), 1, 1);
    // Both calls go by device: for 1:2 the first turns a from 1 to 0 and the second sets
    // manualStop to 1. Key 12:0 also starts with a 1, so the whole device part before the colon
    // has to match.
    dc->SetDeviceSessions(1, 0, 0);
    dc->MarkDeviceSessions(1, 1);
    LiveSessionWords words;
    ASSERT_TRUE(dc->GetLiveSession("1:2", &words));
    EXPECT_EQ(0, words.a);
    EXPECT_EQ(1, words.manualStop);
    ASSERT_TRUE(dc->GetLiveSession("12:0", &words));
    EXPECT_EQ(1, words.a) << "device 12 is not device 1";
    EXPECT_EQ(0, words.manualStop);

    // Updating does not create an entry, so false is returned and there is still no state.
    EXPECT_FALSE(dc->UpdateVideoState(1, 1)) << "only an existing entry";
    EXPECT_FALSE(dc->HasVideoState(1));
    dc->SetVideoState(1, 1);
    EXPECT_TRUE(dc->UpdateVideoState(1, 0));
    EXPECT_EQ(0, dc->GetVideoState(1));

    // The talk capability is taken from the first four words; the rest of the record is zero here.
    int32_t login[CDataCenter::kLoginRecordBytes / 4] = {8000, 16, 1, 2};
    TalkCapability talk{};
    EXPECT_EQ(-1, dc->GetTalkCapability(1, &talk));
    dc->SetLoginInfo(1, login, sizeof(login));
    EXPECT_EQ(0, dc->GetTalkCapability(1, &talk));
    EXPECT_EQ((TalkCapability{8000, 16, 1, 2}), talk);
    // With a zero first word the record counts as having no talk capability.
    login[0] = 0;
    dc->SetLoginInfo(3, login, sizeof(login));
    EXPECT_EQ(-1, dc->GetTalkCapability(3, &talk));
    ChannelValues values{};
    EXPECT_EQ(-1, dc->GetChannelInfo("1:0", &values));

    dc->SetLoginState(1, 3);
    // Removal clears the registry entry, login state, login record and sessions of device 1
    // together. Positions then close up, which moves device 2 from 1 to 0.
    dc->RemoveDeviceState(1);
    EXPECT_EQ(nullptr, dc->GetDeviceByID(1));
    EXPECT_EQ(0, dc->GetLoginState(1));
    EXPECT_EQ(-1, dc->GetTalkCapability(1, &talk));
    EXPECT_FALSE(dc->GetLiveSession("1:0", &words));
    EXPECT_TRUE(dc->GetLiveSession("12:0", &words));
    EXPECT_EQ(2, dc->GetDeviceByIndex(0)->ID) << "device 2 now shows in window 0";
}

TEST_F(MapsTest, SearchResultReaddressesAKnownDeviceAndLogsTheChange)
{
    Tessel_LanDeviceInfo found;
    SetFieldText(found.Clound, "SN2");
    SetFieldText(found.MAC, "112233445566");
    SetFieldText(found.Adress, "127.1.1.9");
    found.Port = 40000;
    // A search answer proves nothing: a device stored with the zero MAC is
    // found by its serial but never moved.
    dc->SetLanDeviceInfo("SN2_112233445566", found);
    Tessel_DeviceInfo device{};
    ASSERT_TRUE(dc->CopyDeviceByID(2, &device));
    EXPECT_EQ("127.1.1.2", FieldText(device.Adress));
    EXPECT_EQ(34567, device.Port);
    EXPECT_TRUE(events.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED).empty());

    // With its own MAC stored, the device follows a result that carries it.
    SetFieldText(device.MAC, "112233445566");
    // device is only a copy, so the MAC set in it takes effect through this call. The edit raises
    // the first of the two events counted below; the move raises the second.
    ASSERT_EQ(0, dc->EditDevice(2, &device));
    modules.journal.Clear();
    dc->SetLanDeviceInfo("SN2_112233445566", found);
    ASSERT_TRUE(dc->CopyDeviceByID(2, &device));
    EXPECT_EQ("127.1.1.9", FieldText(device.Adress));
    EXPECT_EQ("127.1.1.9", FieldText(device.DevName)) << "a name that was the address follows it";
    EXPECT_EQ(40000, device.Port);
    EXPECT_EQ(2u, events.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED).size());
    ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("login", "queue") == 1; }));
    EXPECT_EQ(2, modules.journal.Of("login", "queue").front().value);

    QList<Tessel_LogInfo> logs;
    ASSERT_TRUE(WaitUntil([&] {
        logs.clear();
        return CSqlLogManager::Instance()->QueryLogs(0, CSqlLogManager::kOperationLog, 0, 0, 0, &logs) > 0;
    }));
    EXPECT_EQ(2, logs[0].DeviceID);
    EXPECT_EQ("LAN address 127.1.1.2:34567 -> 127.1.1.9:40000", FieldText(logs[0].Info));

    // The cache answers lookups and counts; a zero MAC finds the serial.
    Tessel_LanDeviceInfo out;
    EXPECT_TRUE(dc->GetLanDeviceInfo(&out, "SN2_000000000000"));
    EXPECT_EQ(40000, out.Port);
    // A miss still fills out, with the default port in place of the 40000 left from the hit.
    EXPECT_FALSE(dc->GetLanDeviceInfo(&out, "SN7_112233445566"));
    EXPECT_EQ(kDefaultLanDevicePort, out.Port);
    EXPECT_EQ(1, dc->CountLanDevicesWithIP("127.1.1.9"));
    EXPECT_EQ(1, dc->CountLanDevicesWithSerial("SN2"));
    EXPECT_EQ(0, dc->CountLanDevicesWithSerial("SN1"));

    // A logged-in device follows without a new login; a result of an
    // unknown device changes nothing.
    dc->SetLoginState(2, 2);
    SetFieldText(found.Adress, "127.1.1.10");
    dc->SetLanDeviceInfo("SN2_112233445566", found);
    dc->SetLanDeviceInfo("SN8_112233445566", found);
    // Only the result for SN2 adds an event. The queue count stays at 1 because the device is
    // logged in, state 2.
    EXPECT_EQ(3u, events.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED).size());
    EXPECT_EQ(1u, modules.journal.Count("login", "queue"));

    dc->AddIgnoredSearchID("SN5", "10.0.0.5");
    EXPECT_TRUE(dc->IsIgnoredSearchID("SN5"));
    dc->ClearIgnoredSearchIDs();
    EXPECT_FALSE(dc->IsIgnoredSearchID("SN5"));
}

TEST_F(MapsTest, PtzToursKeepOnePointPerPreset)
{
    const QString key = CDataCenter::ChannelKey(1, 0);
    dc->SetPtzPreset(key, {3, "door"});
    PtzPresetItem preset;
    ASSERT_TRUE(dc->FindPtzPreset(key, 3, &preset));
    EXPECT_EQ("door", preset.Name);
    dc->RemovePtzPreset(key, 3);
    EXPECT_FALSE(dc->FindPtzPreset(key, 3));

    // An item is a preset and a speed, the last argument the tour. Tour 1 ends with presets 1
    // (speed 9) and 2 (speed 5), tour 2 with preset 2 alone.
    dc->UpdatePtzTour(key, {1, 5}, 1);
    dc->UpdatePtzTour(key, {2, 5}, 1);
    dc->UpdatePtzTour(key, {1, 9}, 1);  // replaces the point of preset 1
    dc->UpdatePtzTour(key, {2, 5}, 2);
    auto tour = dc->PtzTour(key, 1);
    ASSERT_EQ(2, tour.size());
    EXPECT_EQ(9, tour[0].Speed);
    // Goes through both tours: tour 1 keeps preset 1, and tour 2 loses its only point and is
    // empty.
    dc->RemovePresetFromTours(key, 2);
    EXPECT_EQ(1, dc->PtzTour(key, 1).size());
    EXPECT_TRUE(dc->PtzTour(key, 2).isEmpty());
    dc->ClearPtzTour(key, 1);
    EXPECT_TRUE(dc->PtzTour(key, 1).isEmpty());
}
