// The device log query: device entries as records of the log page, and the
// pages of a simulated device's 300 entries of history.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "DeviceLogQuery.h"
#include "LoginTestSite.h"

namespace {

// Both copies stop at the field's size and leave out the terminator. The zeros from e{} end a
// shorter text, while one that fills its field ends without a zero. The fixed time is what the
// table test expects back.
BRISCA_LOG_ENTRY Entry(const char* type, const char* data)
{
    BRISCA_LOG_ENTRY e{};
    std::memcpy(e.Type, type, std::min(std::strlen(type), sizeof e.Type));
    std::memcpy(e.Data, data, std::min(std::strlen(data), sizeof e.Data));
    e.Time = BRISCA_LOG_TIME{2024, 5, 1, 10, 20, 30};
    return e;
}

// Runs ParseEntry over a table of device texts, one freshly built entry per row, and compares the
// whole resulting record.
TEST(DeviceLogEntries, TypeTextsGiveTheLogPagesTypesAndSubTypes)
{
    struct Case {
        const char* type;
        const char* data;
        // These are compared with the record's SubLogType and DescrType, one level below what
        // their names suggest. The record's own LogType is expected to be 0 in every row.
        int32_t logType, subType;
        const char* info;
        const char* user;
    };
    // For an event row the name in the data picks the sub-type and only the rest stays as info:
    // "LocalAlarm,1" gives 4/0 and "1", and ':' separates as well as ','. An unknown event name
    // gives -1 and keeps the whole data, an unknown type gives 0/0. Dates lose their leading
    // zeros. For account rows the user ends at the first comma, so "admin,u2" gives "admin".
    const Case cases[] = {
        {"ShutDown", "", 1, 0, "", ""},
        {"TimeChanged", "TimeChanged", 1, 1, "TimeChanged", ""},
        {"TimeChanged", "2024-05-01 10:00:00, 1, M", 1, 1, "2024-5-1 10:0:0, 1, M", ""},
        {"NTP", "ServerError", 1, 4, "ServerError", ""},
        {"ServerError", "", 1, 4, "", ""},
        {"Reboot", "abc", 1, 6, "abc", ""},
        {"Upgrade", "V2", 1, 7, "V2", ""},
        {"SaveSystemState", "", 1, 11, "", ""},
        {"SaveConfig", "GUISet", 2, 0, "GUISet", ""},
        {"AccountManual", "", 2, 0, "AccountManual", ""},
        {"SetDriverType", "sda", 3, 0, "sda", ""},
        {"StorageDeviceError", "sdb", 3, 4, "sdb", ""},
        {"EventStart", "LocalAlarm,1", 4, 0, "1", ""},
        {"EventStop", "MotionDetect:2", 4, 15, "2", ""},
        {"EventLatch", "StorageFailure,sda", 4, 31, "sda", ""},
        {"EventStart", "Frobnicate,1", 4, -1, "Frobnicate,1", ""},
        {"MotionDetect", "3", 4, 3, "3", ""},
        {"NetIPConflict", "", 4, 11, "", ""},
        {"Abnormal", "NetAbort", 4, 9, "", ""},
        {"Record", "Timing", 5, 1, "Timing", ""},
        {"Record", "Close", 5, 2, "Close", ""},
        {"Record", "Other", 5, 3, "Other", ""},
        {"LogIn", "admin", 6, 0, "admin", "admin"},
        {"LogOut", "guest", 6, 1, "guest", "guest"},
        {"ModifyUser", "admin,u2", 6, 4, "admin,u2", "admin"},
        {"DeleteUser", "u2", 6, 5, "u2", "u2"},
        {"ModifyGroup", "g", 6, 9, "g", "g"},
        {"FileAccessError", "ReadFileFailed", 7, 0, "ReadFileFailed", ""},
        {"FileSearch", "", 7, 1, "FileSearch", ""},
        {"PlayBack", "", 7, 2, "PlayBack", ""},
        {"Frobnicate", "x", 0, 0, "x", ""},
    };
    for (const Case& c : cases) {
        Tessel_LogInfo out;
        // With this fill a field that ParseEntry skipped would hold 0x5A bytes instead of the
        // expected value, which matters most for those expected to be 0 or empty.
        std::memset(&out, 0x5A, sizeof out);  // every field is written
        CDeviceLogQuery::ParseEntry(Entry(c.type, c.data), 7, &out);
        EXPECT_EQ(out.LogType, 0) << c.type;
        EXPECT_EQ(out.SubLogType, c.logType) << c.type;
        EXPECT_EQ(out.DescrType, c.subType) << c.type << " " << c.data;
        EXPECT_STREQ(out.Info, c.info) << c.type;
        EXPECT_STREQ(out.ReservedText, c.user) << c.type;
        EXPECT_EQ(out.DeviceID, 7);
        EXPECT_EQ((std::vector<int32_t>{out.Year, out.Month, out.Day, out.Hour, out.Minute, out.Second}),
                  (std::vector<int32_t>{2024, 5, 1, 10, 20, 30}));
        EXPECT_EQ(out.RowId, 0);
    }
}

TEST(DeviceLogEntries, DeviceTextsAreBoundedAndTerminated)
{
    // Type and data fill their fields without a terminator; the data is a
    // multi-byte text that does not fit the record's 64 bytes with one.
    BRISCA_LOG_ENTRY e{};
    std::memset(e.Type, 'T', sizeof e.Type);
    const QByteArray wide = QString(40, QChar(0x00E9)).toUtf8();  // 80 bytes
    // Reads as many bytes as the field holds, so the 80 byte source must not be shorter than
    // e.Data.
    std::memcpy(e.Data, wide.constData(), sizeof e.Data);
    Tessel_LogInfo out;
    CDeviceLogQuery::ParseEntry(e, 1, &out);
    // qstrnlen returns the full size when it finds no zero. This has to be fatal, because the
    // QByteArray made next reads up to a terminator.
    ASSERT_LT(qstrnlen(out.Info, sizeof out.Info), sizeof out.Info);
    // One of the 64 bytes is the terminator. The 63 left hold 31 two-byte characters, 62 bytes; a
    // 63rd byte would be half a character.
    EXPECT_EQ(QByteArray(out.Info), wide.left(62));  // whole characters only
    EXPECT_EQ(out.SubLogType, 0);

    // Six bytes include the terminator, so the 'T's still standing behind it are not part of the
    // type.
    std::memcpy(e.Type, "LogIn", 6);
    // Without a comma the whole data is the user name. Its characters take one byte each, so here
    // all 63 usable bytes are filled.
    std::memset(e.Data, 'u', sizeof e.Data);
    CDeviceLogQuery::ParseEntry(e, 1, &out);
    EXPECT_EQ(QByteArray(out.ReservedText), QByteArray(63, 'u'));
    EXPECT_EQ(QByteArray(out.Info), QByteArray(63, 'u'));
}

// ---- Pages of a simulated device ---------------------------------------------------------------

struct Raised {
    // The meaning depends on type. For an entry event value is the page's entry count, or 0 for an
    // end without entries; for a button event channel is the state of the previous button and
    // value that of the next one.
    int32_t type, channel, value;
    // A copy of what data1 points to, so the tests do not depend on that memory after the callback
    // returns. It stays zeroed for button events and for a value of 0.
    Tessel_LogInfo record;
};

// Fixture that collects the log events of the message hub in arrival order. Note appends them to
// raised, and Query cuts one page out of that list by remembering where it ended before the
// request.
class DeviceLogSite : public LoginTestSite {
protected:
    void SetUp() override
    {
        LoginTestSite::SetUp();
        // Set after the base set-up and replaced before the base tear-down, so events raised
        // during tear-down go to CallerLog alone and no longer touch this class's members.
        CMessageHub::Instance()->SetCallback(&DeviceLogSite::Note, this);
    }
    void TearDown() override
    {
        CMessageHub::Instance()->SetCallback(&CallerLog::Record, &calls);
        LoginTestSite::TearDown();
    }

    static int Note(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
                    intptr_t data1, intptr_t data2, int32_t extra, void* user)
    {
        auto* self = static_cast<DeviceLogSite*>(user);
        // Every event is still passed on to the caller log, so calls stays complete for the
        // helpers of the base fixture.
        CallerLog::Record(category, type, device, channel, value, data1, data2, extra, &self->calls);
        if (category != EVENT_CAT_CONFIG || (type != EVENT_DEVICE_LOG && type != EVENT_DEVICE_LOG_BUTTON))
            return 0;
        Raised r{type, channel, value, {}};
        // A value of 0 announces no record, so data1 is read only for a count of at least 1.
        if (type == EVENT_DEVICE_LOG && value >= 1 && data1)
            r.record = *reinterpret_cast<const Tessel_LogInfo*>(data1);
        std::lock_guard<std::mutex> lock(self->raisedMutex);
        self->raised.push_back(r);
        return 0;
    }

    // A timeout is only an EXPECT failure, because gtest's fatal assertions need a function
    // returning void. The id comes back either way and the test goes on.
    int32_t LoggedInDevice()
    {
        StartSite(1);
        const int32_t id = Add(Record(0));
        EXPECT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == 1; }));
        return id;
    }

    // One page: its entries and the button state that closed it.
    struct Shown {
        std::vector<Tessel_LogInfo> entries;
        // 0 and -1 differ: 0 means an event came that announced no entries, -1 that the page sent
        // its buttons alone.
        int values = -1;       // the value of the page's entry events (-1: none)
        int previous = -1, next = -1;
        int buttonEvents = 0;
    };

    // Asks for one page and blocks until its button event arrives. It suits only searches that end
    // with buttons; one that ends with a lone value of 0 would run into the timeout, so the tests
    // of failing searches call the client function directly.
    Shown Query(int32_t device, int page, int type = 0)
    {
        size_t start = 0;
        {
            std::lock_guard<std::mutex> lock(raisedMutex);
            // Taken before the request, so that events of earlier pages are skipped and none of
            // this page is missed.
            start = raised.size();
        }
        Tessel_Client_QueryDeviceLogInfo(device, 0, type, m_begin, m_end, page);
        Shown shown;
        EXPECT_TRUE(WaitUntil([&] {
            // Held for one look at a time. Note needs the same mutex to append the event this loop
            // waits for.
            std::lock_guard<std::mutex> lock(raisedMutex);
            for (size_t i = start; i < raised.size(); ++i)
                if (raised[i].type == EVENT_DEVICE_LOG_BUTTON)
                    return true;
            return false;
        }));
        // The pause gives a second button event or a late entry time to show up in the counts
        // below. It must come before the lock, which would hold Note back.
        QThread::msleep(50);  // nothing more may follow
        std::lock_guard<std::mutex> lock(raisedMutex);
        for (size_t i = start; i < raised.size(); ++i) {
            const Raised& r = raised[i];
            if (r.type == EVENT_DEVICE_LOG) {
                EXPECT_EQ(shown.buttonEvents, 0) << "an entry after the buttons";
                shown.values = r.value;
                if (r.value >= 1)
                    shown.entries.push_back(r.record);
            } else {
                ++shown.buttonEvents;
                shown.previous = r.channel;
                shown.next = r.value;
            }
        }
        return shown;
    }

    // Compares raw bytes, including those behind the text terminators. The check for empty vectors
    // keeps memcmp from being given their possibly null data pointers.
    static bool SameEntries(const std::vector<Tessel_LogInfo>& a, const std::vector<Tessel_LogInfo>& b)
    {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Tessel_LogInfo)) == 0);
    }

    // The simulator's history: 300 entries, one every 10 minutes up to 10
    // minutes before it started; the end leaves out this test's own login.
    int64_t m_begin = int64_t(std::time(nullptr)) - 300 * 600 - 3600;
    // The range starts 183600 s back, an hour before the oldest entry at about 180000 s. The
    // newest entry is at least 600 s old, so ending 30 s back cuts off no history.
    int64_t m_end = int64_t(std::time(nullptr)) - 30;

    std::mutex raisedMutex;
    // Grows for the whole test and is never cleared; Query relies on that for its start index.
    std::vector<Raised> raised;
};

TEST_F(DeviceLogSite, ThreeHundredEntriesPageAs128And128And44)
{
    const int32_t id = LoggedInDevice();
    const Shown first = Query(id, CDeviceLogQuery::kNewSearch);
    // Fatal because the checks below index into the entries.
    ASSERT_EQ(first.entries.size(), 128u);
    EXPECT_EQ(first.values, 128);
    EXPECT_EQ((std::vector<int>{first.previous, first.next, first.buttonEvents}), (std::vector<int>{0, 1, 1}));
    // The oldest entry first, as the device keeps it.
    EXPECT_EQ(first.entries[0].SubLogType, 1);  // "Reboot": system
    EXPECT_EQ(first.entries[0].DescrType, 6);
    EXPECT_EQ(first.entries[1].SubLogType, 6);  // "LogIn": account
    EXPECT_STREQ(first.entries[1].ReservedText, "admin");
    EXPECT_EQ(first.entries[0].DeviceID, id);
    EXPECT_GT(first.entries[0].Year, 2000);

    const Shown second = Query(id, CDeviceLogQuery::kNextPage);
    ASSERT_EQ(second.entries.size(), 128u);
    EXPECT_EQ((std::vector<int>{second.previous, second.next}), (std::vector<int>{1, 1}));
    EXPECT_FALSE(SameEntries(first.entries, second.entries));

    const Shown third = Query(id, CDeviceLogQuery::kNextPage);
    // 300 - 2 * 128 = 44 entries are left, so the next button goes off.
    ASSERT_EQ(third.entries.size(), 44u);
    EXPECT_EQ(third.values, 44);
    EXPECT_EQ((std::vector<int>{third.previous, third.next}), (std::vector<int>{1, 0}));

    // The history holds every type and sub-type the log page names.
    std::set<std::pair<int, int>> kinds;
    for (const Shown* page : {&first, &second, &third})
        for (const Tessel_LogInfo& e : page->entries)
            kinds.insert({e.SubLogType, e.DescrType});
    // Each pair is a type and its number of sub-types, counted from 0: {4, 36} stands for 4/0 to
    // 4/35. All 71 combinations must occur somewhere in the three pages, while additional ones
    // would go unnoticed.
    const std::pair<int, int> subTypes[] = {{1, 12}, {2, 1}, {3, 5}, {4, 36}, {5, 4}, {6, 10}, {7, 3}};
    for (const auto& type : subTypes)
        for (int sub = 0; sub < type.second; ++sub)
            EXPECT_EQ(1u, kinds.count({type.first, sub})) << type.first << "/" << sub;

    // After the last page: nothing new, the next button stays off.
    const Shown beyond = Query(id, CDeviceLogQuery::kNextPage);
    EXPECT_TRUE(beyond.entries.empty());
    EXPECT_EQ(beyond.values, -1);
    EXPECT_EQ((std::vector<int>{beyond.previous, beyond.next}), (std::vector<int>{1, 0}));

    // Back through the kept pages.
    const Shown back = Query(id, CDeviceLogQuery::kPreviousPage);
    // One step back from the failed step forward shows the second page, not the third, so asking
    // beyond the end did not move the position.
    EXPECT_TRUE(SameEntries(back.entries, second.entries));
    EXPECT_EQ((std::vector<int>{back.previous, back.next}), (std::vector<int>{1, 1}));
    const Shown start = Query(id, CDeviceLogQuery::kPreviousPage);
    EXPECT_TRUE(SameEntries(start.entries, first.entries));
    EXPECT_EQ((std::vector<int>{start.previous, start.next}), (std::vector<int>{0, 1}));
    // On the first page, previous sends only the buttons.
    const Shown none = Query(id, CDeviceLogQuery::kPreviousPage);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.values, -1);
    EXPECT_EQ((std::vector<int>{none.previous, none.next, none.buttonEvents}), (std::vector<int>{0, 1, 1}));
    // Forward again over kept pages.
    EXPECT_TRUE(SameEntries(Query(id, CDeviceLogQuery::kNextPage).entries, second.entries));
    const Shown last = Query(id, CDeviceLogQuery::kNextPage);
    EXPECT_TRUE(SameEntries(last.entries, third.entries));
    EXPECT_EQ((std::vector<int>{last.previous, last.next}), (std::vector<int>{1, 0}));
}

TEST_F(DeviceLogSite, ALogTypeAsksTheDeviceForThatTypeOnly)
{
    const int32_t id = LoggedInDevice();
    // Of every 79 entries of history ten are account entries: 31 of the 300.
    const Shown accounts = Query(id, CDeviceLogQuery::kNewSearch, 6);
    // 300 is three full rounds of 79 with 63 entries left over. The rounds give 30 account entries
    // and the rest one more.
    ASSERT_EQ(accounts.entries.size(), 31u);
    for (const Tessel_LogInfo& e : accounts.entries)
        EXPECT_EQ(e.SubLogType, 6);
    // All 31 fit on one page of 128, so neither button is on.
    EXPECT_EQ((std::vector<int>{accounts.previous, accounts.next}), (std::vector<int>{0, 0}));

    // A range without entries ends with a value of 0 and no record.
    m_end = m_begin + 1;
    const Shown empty = Query(id, CDeviceLogQuery::kNewSearch);
    EXPECT_TRUE(empty.entries.empty());
    // The buttons still follow this 0, otherwise Query would not have returned in time.
    EXPECT_EQ(empty.values, 0);
    EXPECT_EQ((std::vector<int>{empty.previous, empty.next}), (std::vector<int>{0, 0}));
}

TEST_F(DeviceLogSite, ADeviceNotLoggedInOrUnknownEndsTheSearchAtOnce)
{
    StartSite(1);
    Tessel_DeviceInfo record = Record(0);
    // The device is added but its login is refused, so the first search below meets a known device
    // without a session. The second uses an id that was not added here.
    SetFieldText(record.PassWord, QByteArray("wrong"));
    const int32_t id = Add(record);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_WRONG_PASSWORD) >= 1; }));
    Tessel_Client_QueryDeviceLogInfo(id, 0, 0, m_begin, m_end, CDeviceLogQuery::kNewSearch);
    Tessel_Client_QueryDeviceLogInfo(id + 50, 0, 0, m_begin, m_end, CDeviceLogQuery::kNewSearch);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(raisedMutex);
        return raised.size() >= 2;
    }));
    QThread::msleep(300);  // nothing more may follow
    std::lock_guard<std::mutex> lock(raisedMutex);
    // One event per search: neither may stay silent or report its end twice.
    ASSERT_EQ(raised.size(), 2u);
    for (const Raised& r : raised) {
        EXPECT_EQ(r.type, EVENT_DEVICE_LOG) << "one end of the search, no page buttons";
        EXPECT_EQ(r.value, 0);
    }
}

TEST_F(DeviceLogSite, ADeviceThatDoesNotAnswerEndsTheSearch)
{
    const int32_t id = LoggedInDevice();
    // Switched off only after the login, so the search starts on a logged-in device and then gets
    // no reply.
    sim.SetAnswering(0, false);
    Tessel_Client_QueryDeviceLogInfo(id, 0, 0, m_begin, m_end, CDeviceLogQuery::kNewSearch);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(raisedMutex);
        return !raised.empty();
    }, 30000)) << "the caller would wait for ever";
    {
        // The block releases the mutex before Query below locks it again; std::mutex is not
        // recursive, so holding it would deadlock.
        std::lock_guard<std::mutex> lock(raisedMutex);
        EXPECT_EQ(raised[0].type, EVENT_DEVICE_LOG);
        EXPECT_EQ(raised[0].value, 0);
    }
    // The device answers again: a new search shows its first page.
    sim.SetAnswering(0, true);
    // The silence may have cost the device its login, and a search on a logged-out device ends
    // without the buttons Query waits for.
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }, 30000));
    const Shown first = Query(id, CDeviceLogQuery::kNewSearch);
    EXPECT_EQ(first.entries.size(), 128u);
}

}  // namespace
