// Every (category, type) pair of the library's event vocabulary, raised from
// a non-GUI thread: exactly the named signal, once, on the GUI thread, with
// the converted arguments; the pairs the bridge ignores emit nothing.
#include <QSignalSpy>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BridgeTestSupport.h"

// Stands for "a copy of the rate answer": a pointer of its own, not the library's.
struct RateCopy {};
// Registering the type lets QVariant hold a RateCopy, so a row can put this marker in its argument
// list and SameArgument can recognise it by its type id.
Q_DECLARE_METATYPE(RateCopy)

namespace {

// These buffers have static storage, so their addresses stay good however late a queued signal is
// handled. The AVI row compares them by content, the upgrade and config rows by address.
char g_text1[] = "first text";
char g_text2[] = "second text";
char g_path[] = "/tmp/snap/picture.bmp";
// A rate answer area as the library hands it over (valid during the call only).
int32_t g_rates[TESSEL_RATE_ANSWER_BYTES / sizeof(int32_t)] = {100, 200, 300, 400, 500, 600, 300};

// The event's data fields are plain integers, so an address has to be cast on its way in. Nothing
// is copied: what p points to must outlive the event that carries it.
intptr_t P(const void* p)
{
    return reinterpret_cast<intptr_t>(p);
}

// One event and what must come of it. The rows are filled by position, so reordering these fields
// would silently shift the numbers of the table; category to extra stand in the order in which
// Raise takes them.
struct Row {
    const char* what;
    int32_t category, type, device, channel, value;
    intptr_t data1, data2;
    int32_t extra;
    const char* signal;       // null: nothing may be emitted
    // The type counts as well as the value: V(3L) is a long and V(3) an int, and SameArgument
    // rejects one where the other is expected. The device is a long in updateDeviceStatus but an
    // int in updateDeviceStatusByChangedWnd.
    QVariantList args;        // the converted arguments
};

// T fixes the type stored in the variant. Left to deduction, g_text1 would give char*, so the rows
// whose signal carries a const char* name the type themselves.
template <typename T>
QVariant V(T value)
{
    return QVariant::fromValue(value);
}

// Pointers compare by address, records by bytes, the rest by value.
bool SameArgument(const QVariant& actual, const QVariant& expected, size_t recordSize)
{
    // This case must come first, because the expected type is the marker while the actual one is
    // char*, and the type check below would reject the pair. It asks for a pointer that is neither
    // null nor the library's own area; the bytes behind it are not compared here.
    if (expected.userType() == qMetaTypeId<RateCopy>())
        return actual.userType() == qMetaTypeId<char*>() && actual.value<char*>() &&
               actual.value<char*>() != reinterpret_cast<char*>(g_rates);
    if (actual.userType() != expected.userType())
        return false;
    // Comparing addresses shows that the pointer went through unchanged; another buffer with the
    // same text would fail.
    if (expected.userType() == qMetaTypeId<char*>())
        return actual.value<char*>() == expected.value<char*>();
    if (expected.userType() == qMetaTypeId<const char*>())
        return actual.value<const char*>() == expected.value<const char*>();
    // The pointer types and the marker have returned by now, which leaves the two record types.
    // Their bytes are compared in full, padding included, so recordSize must be the size of the
    // type really held.
    if (expected.userType() >= QMetaType::User && recordSize)
        return std::memcmp(actual.constData(), expected.constData(), recordSize) == 0;
    return actual == expected;
}

}  // namespace

// All rows run against one client, so each row starts from the state its predecessors left behind.
// An ASSERT that fails ends the whole test, not just its row.
TEST_F(BridgeTest, EveryEventRowEmitsItsSignalOnceOnTheGuiThread)
{
    // Both records must be complete before the table is built: V(lan) and V(deviceLog) copy them
    // at that moment, while P(&lan) and P(&deviceLog) keep pointing at the originals.
    Tessel_LanDeviceInfo lan;
    std::strcpy(lan.DevName, "Gate camera");
    std::strcpy(lan.Adress, "127.0.0.7");
    std::strcpy(lan.Clound, "SER77");
    lan.SearchWords[3] = 12345;
    Tessel_LogInfo deviceLog;
    // Zeroing gives the bytes that no line below sets a known value, which the bytewise comparison
    // relies on.
    std::memset(&deviceLog, 0, sizeof deviceLog);
    deviceLog.Year = 2026;
    deviceLog.Hour = 13;
    std::strcpy(deviceLog.Info, "power on");

    // Neighbouring rows often differ in one field, the one that picks the outcome. For a snapshot,
    // extra 0 gives the live signal, 1 the page signal and 2 nothing. A qualified rate goes by
    // value, 2 against 64, and a bit rate by the channel word, 1 against 65 and 66. Data1 is not
    // always an address: the round robin row passes the plain number 38, which comes out as the
    // last argument, beside an empty string.
    const std::vector<Row> rows = {
        {"lan result", 0, 0, 0, 0, 0, P(&lan), P("SER77_0011AABBCCDD"), 0, "sig_onSearchDeviceInfo",
         {V(lan), V(QStringLiteral("SER77_0011AABBCCDD"))}},
        {"lan result without record", 0, 0, 0, 0, 0, 0, P("x"), 0, nullptr, {}},
        {"device saved", 1, 0, 4, 0, 1, 0, 0, 0, "updateDevices", {}},
        {"device changed", 1, 1, 5, 0, 0, 0, 0, 0, "updateDevice", {V(5L)}},
        {"device removed", 1, 2, 5, 1, 1, 0, 0, 0, "updateRemoveDeviceResult", {V(5L), V(1), V(true)}},
        {"all removed failed", 1, 3, 0, 0, 0, 0, 0, 0, "updateRemoveAllDeviceResult", {V(false)}},
        {"device status", 1, 4, 3, 2, -7, P("127.0.0.5"), 0, 0, "updateDeviceStatus",
         {V(3L), V(2), V(-7), V(QStringLiteral("127.0.0.5"))}},
        {"video opened is not shown", 2, 0, 3, 1, 1, 0, 0, 0, nullptr, {}},
        {"video closed", 2, 1, -1, -1, 4, 0, 0, 0, "closeVideo", {V(4)}},
        {"ptz 28", 2, 2, 3, 1, 28, 0, 0, 0, "updatePtzStatus", {V(3L), V(28), V(1)}},
        {"ptz 29", 2, 2, 3, 2, 29, 0, 0, 0, "updatePtzStatus", {V(3L), V(29), V(2)}},
        {"ptz 27", 2, 2, 3, 1, 27, 0, 0, 0, nullptr, {}},
        {"live snapshot", 2, 3, 3, 6, 1, P(g_path), 0, 0, "capturePicture",
         {V(3L), V(0), V(6), V(QString::fromLatin1(g_path))}},
        {"page snapshot", 2, 3, 3, 6, 1, P(g_path), 0, 1, "capturePictureByDeviceConfig",
         {V(3L), V(6), V(1), V(QString::fromLatin1(g_path))}},
        {"snapshot of another caller", 2, 3, 3, 6, 1, P(g_path), 0, 2, nullptr, {}},
        {"resolution", 2, 8, 2, 1920, 1080, 0, 0, 0, "resolutionChanged", {V(2), V(1920), V(1080)}},
        {"window changed", 2, 9, 3, 4, 5, 0, 0, 0, "updateDeviceStatusByChangedWnd", {V(3), V(4), V(5)}},
        {"playback speed", 2, 10, 0, 0, 2048, 0, 0, 0, "updatePlayBackStatue", {V(2048)}},
        {"windows exchanged, sound on", 2, 11, 3, 7, -2, 1, 0, 0, "updateAudioStatus", {V(7), V(true)}},
        {"windows exchanged, sound off", 2, 11, 3, 7, -2, 0, 0, 0, "updateAudioStatus", {V(7), V(false)}},
        {"windows exchanged, tour window", 2, 11, 3, 37, -2, 1, 0, 0, nullptr, {}},
        {"windows exchanged, other value", 2, 11, 3, 7, 5, 0, 0, 0, nullptr, {}},
        {"avi progress", 2, 12, 0, 0, 40, P(g_text1), P(g_text2), 0, "sig_updateConverFilePos",
         {V(40), V(QString::fromLatin1(g_text1)), V(QString::fromLatin1(g_text2))}},
        {"round robin opened", 2, 13, 3, 1, 1, 38, 0, -4, "updateDeviceStatusUnderRoundRobin",
         {V(3L), V(1), V(-4), V(QString()), V(38)}},
        {"record state", 2, 14, 3, 1, 5, 0, 0, 1, "updateRecordState", {V(3L), V(1), V(5), V(1)}},
        {"record state of a tour window", 2, 14, 3, 1, 36, 0, 0, 1, "updateRecordState",
         {V(3L), V(1), V(36), V(1)}},
        {"clock set", 3, 0, 3, 0, 0, 0, 0, 1, "deviceUpgradeSysTime", {V(1L)}},
        {"upgrade progress", 3, 1, 3, 0, 50, P(g_text1), P(g_text2), 7, "deviceUpgradeDate",
         {V(3L), V(0), V(50), V<char*>(g_text1), V<char*>(g_text2), V(7L)}},
        {"config read", 3, 2, 3, 1, 9, P(g_text1), 120, 1, "deviceConfigUpdated",
         {V(3L), V(1), V(9), V<const char*>(g_text1), V(120), V(1)}},
        {"config read by stream", 3, 2, 3, 1, 64, P(g_text1), 120, -3, "deviceConfigUpdatedbyStream",
         {V(3L), V(1), V(64), V<const char*>(g_text1), V(120), V(-3)}},
        {"qualified rate", 3, 3, 3, 1, 2, P(g_rates), 0, 6, "getQualifiedRate",
         {V(3L), V(1), V(6), V(RateCopy())}},
        {"qualified rate by stream", 3, 3, 3, 1, 64, P(g_rates), 0, 6, "getQualifiedRatebyStream",
         {V(3L), V(1), V(6), V(RateCopy())}},
        {"config saved", 3, 4, 3, 1, 9, -100, 0, 0, "deviceConfigSaved", {V(3L), V(1), V(9), V(-100)}},
        {"config saved by stream", 3, 4, 3, 1, 64, 1, 0, 0, "deviceConfigSavedByStream",
         {V(3L), V(1), V(64), V(1)}},
        {"bit rate", 3, 5, 3, 1, 2, P(g_rates), 0, 4, "deviceConfigGetEncodeBitRateValue",
         {V(3L), V(1), V(2), V(RateCopy()), V(4)}},
        {"bit rate of channel word 65", 3, 5, 3, 65, 2, P(g_rates), 0, 4,
         "deviceConfigGetEncodeBitRateValueByStream", {V(3L), V(65), V(2), V(RateCopy()), V(4)}},
        {"bit rate of channel word 66", 3, 5, 3, 66, 2, P(g_rates), 0, 4,
         "deviceConfigGetEncodeBitRateValueByStream", {V(3L), V(66), V(2), V(RateCopy()), V(4)}},
        {"device log entry", 3, 6, 3, 0, 2, P(&deviceLog), 0, 0, "deviceLogInfoSearch",
         {V(2), V(deviceLog)}},
        {"device log end", 3, 6, 3, 0, 0, 0, 0, 0, "deviceLogInfoSearchState", {V(0)}},
        {"device log failure", 3, 6, 3, 0, -4, 0, 0, 0, "deviceLogInfoSearchState", {V(-4)}},
        {"device log buttons", 3, 7, 3, 1, 1, 0, 0, 0, "emitgetBtnState", {V(3L), V(1), V(1)}},
        // The device's raw result comes in the channel word; a read carries its buffer.
        {"config read failure", 3, 8, 3, 10005, 9, P(g_text1), 0, -11, "saveConfigErrorValue",
         {V(3L), V(9), V(-11), V(0), V(10005)}},
        {"config write failure", 3, 8, 3, 10007, 17, 0, 0, -21, "saveConfigErrorValue",
         {V(3L), V(17), V(-21), V(1), V(10007)}},
        {"unknown category", 9, 0, 3, 1, 1, 0, 0, 0, nullptr, {}},
        {"unknown video type", 2, 99, 3, 1, 1, 0, 0, 0, nullptr, {}},
        {"alarm of an unknown type", 7, 9, 0, 0, 1700000000, 0, 0, 0, nullptr, {}},
    };

    for (const Row& row : rows) {
        // All rows share the same checks, so only this label tells which row a failure belongs to.
        SCOPED_TRACE(row.what);
        recorder->clear();
        // The spy lives for one row and is made before the event is raised, since it counts only
        // what is emitted after it connects. It stays null for rows that expect silence.
        std::unique_ptr<QSignalSpy> spy;
        if (row.signal) {
            const QMetaObject* meta = client->metaObject();
            int index = -1;
            // A row holds only the signal's name, but the spy needs the full signature. The search
            // starts at methodOffset, which skips inherited methods, and does not stop at a match,
            // so the last signal of that name is taken.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
                if (meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() == row.signal)
                    index = i;
            // An index still at -1 means that the class declares no such signal, for example after
            // a renaming.
            ASSERT_GE(index, 0);
            // The leading "2" is the code that Qt's SIGNAL macro puts before a signature;
            // updateDevices is therefore spied on as "2updateDevices()".
            spy.reset(new QSignalSpy(client, QByteArray("2") + meta->method(index).methodSignature()));
            ASSERT_TRUE(spy->isValid());
        }
        Raise(row.category, row.type, row.device, row.channel, row.value, row.data1, row.data2, row.extra);
        if (row.signal) {
            ASSERT_TRUE(WaitUntil([&] { return !recorder->names.isEmpty(); }, 2000));
            WaitUntil([] { return false; }, 30);  // anything more would arrive now
            // The callback emits exactly the row's signal; the bridge's own
            // slots may follow it up on the GUI thread.
            EXPECT_EQ(recorder->emittedOffGui(), QList<QByteArray>{row.signal});
            // The count goes by name, not by the length of the list, because follow-up signals
            // from the GUI thread are recorded there too.
            EXPECT_EQ(recorder->names.count(row.signal), 1);
            EXPECT_EQ(recorder->offGuiThread, 0);
            // This must stop the test on failure, since first() needs a list that is not empty.
            // The size check below likewise guards the indexing of row.args.
            ASSERT_EQ(spy->count(), 1);
            const QList<QVariant> args = spy->first();
            ASSERT_EQ(args.size(), row.args.size());
            for (int i = 0; i < args.size(); ++i) {
                // Anything but a log record gets the LAN record's size, plain numbers and strings
                // included. That does no harm, because SameArgument uses the size only for record
                // types.
                const size_t recordSize = args[i].userType() == qMetaTypeId<Tessel_LogInfo>()
                                              ? sizeof(Tessel_LogInfo)
                                              : sizeof(Tessel_LanDeviceInfo);
                EXPECT_TRUE(SameArgument(args[i], row.args[i], recordSize)) << "argument " << i;
            }
        } else {
            // Silence can only be shown by waiting it out: the condition is never true, so the
            // full 50 ms pass before the lists are checked.
            WaitUntil([] { return false; }, 50);
            EXPECT_TRUE(recorder->emittedOffGui().isEmpty());
            EXPECT_TRUE(recorder->names.isEmpty()) << recorder->names.value(0).constData();
        }
    }
}

TEST_F(BridgeTest, WindowFlagsFollowTheEventsForLiveWindowsOnly)
{
    // The two events carry the window in different fields. A record state has it in value (5, 36)
    // and on or off in extra; an exchange has it in channel (7, 40) and on or off in data1.
    Raise(2, 14, 3, 1, 5, 0, 0, 1);
    Raise(2, 14, 3, 1, 36, 0, 0, 1);
    Raise(2, 11, 3, 7, -2, 1, 0, 0);
    Raise(2, 11, 3, 40, -2, 1, 0, 0);
    // Nothing is waited for here, so the flags must be up to date when Raise returns. Window 36
    // keeps no flag even though its record state is still signalled in the table above.
    EXPECT_TRUE(client->isWndRecording(5));
    EXPECT_FALSE(client->isWndRecording(36));
    EXPECT_TRUE(client->isWndSoundOn(7));
    EXPECT_FALSE(client->isWndSoundOn(40));
    // The same windows are switched off again, which shows that the flags follow the event and do
    // not merely stick once set.
    Raise(2, 14, 3, 1, 5, 0, 0, 0);
    Raise(2, 11, 3, 7, -2, 0, 0, 0);
    EXPECT_FALSE(client->isWndRecording(5));
    EXPECT_FALSE(client->isWndSoundOn(7));
}

TEST_F(BridgeTest, WindowsExchangedWithValueZeroClearsTheAlarmTip)
{
    // Both spies must be connected before the event is raised.
    QSignalSpy tips(client, &CClient::alarmTip);
    const QDateTime before = QDateTime::currentDateTime();
    QSignalSpy stops(client, &CClient::stopSound);
    Raise(2, 11, 3, 7, 0);
    // The window's alarm sounds of every type stop, then its tip clears.
    ASSERT_TRUE(WaitUntil([&] { return recorder->names.size() == kAlarmTypeCount + 1; }, 2000))
        << recorder->names.size();
    // The order matters, not just the number: the tip is cleared after the last sound has been
    // stopped.
    EXPECT_EQ(recorder->names.last(), QByteArray("alarmTip"));
    ASSERT_EQ(stops.count(), kAlarmTypeCount);
    // The stops come in ascending type order, each with the key of window 7 and its own type.
    for (int type = 0; type < kAlarmTypeCount; ++type)
        EXPECT_EQ(stops.at(type).at(0).toInt(), CClient::alarmSoundKey(7, type));
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips.first().at(0).toInt(), 7);
    EXPECT_EQ(tips.first().at(1).toInt(), 0);
    EXPECT_FALSE(tips.first().at(2).toBool());
    // The second of slack allows for a time cut to whole seconds: with before at 12:00:00.700, a
    // tip stamped 12:00:00 still passes.
    EXPECT_GE(tips.first().at(3).toDateTime().addSecs(1), before);
}

// A rate answer is valid only while the library's callback runs; the GUI
// thread's receivers still read the answer after the library's area is gone.
TEST_F(BridgeTest, RateAnswersReachQueuedReceiversAfterTheLibrarysAreaIsGone)
{
    // As the context object of the connections, it makes Qt run the lambdas in this thread when
    // the signal comes from another one. Its destruction at the end also removes the connections,
    // which refer to local variables.
    QObject guiReceiver;
    QList<QByteArray> seen;
    // The pointer comes without a length, so the fixed answer size is read. A null pointer is kept
    // as a null array, which the last check tells apart from copied bytes.
    auto keep = [&](char* data) { seen << (data ? QByteArray(data, TESSEL_RATE_ANSWER_BYTES) : QByteArray()); };
    QObject::connect(client, &CClient::getQualifiedRate, &guiReceiver, [&](long, int, int, char* d) { keep(d); });
    QObject::connect(client, &CClient::getQualifiedRatebyStream, &guiReceiver, [&](long, int, int, char* d) { keep(d); });
    QObject::connect(client, &CClient::deviceConfigGetEncodeBitRateValue, &guiReceiver,
            [&](long, int, int, char* d, int) { keep(d); });
    QObject::connect(client, &CClient::deviceConfigGetEncodeBitRateValueByStream, &guiReceiver,
            [&](long, int, int, char* d, int) { keep(d); });

    // One answer for each of the four signals: type 3 is told apart by its value, type 5 by its
    // channel word.
    const struct {
        int32_t type, channel, value;
    } answers[] = {{3, 1, 2}, {3, 1, 64}, {5, 48, 2}, {5, 65, 2}};
    QList<QByteArray> sent;
    for (const auto& a : answers) {
        // Each thread is joined before the next one starts, so sent can be filled without a lock
        // and the answers have a definite order.
        std::thread library([&] {
            // The area is freed when the lambda ends, while this thread is still blocked in join.
            // A queued receiver therefore runs only after it is gone.
            auto area = std::make_unique<std::array<int32_t, TESSEL_RATE_ANSWER_BYTES / sizeof(int32_t)>>();
            // The numbers are built from the answer's type and channel: {5, 48, 2} starts with
            // 5480, 5481 and {5, 65, 2} with 5650, 5651, so mixing up those two would show.
            for (size_t i = 0; i < area->size(); ++i)
                (*area)[i] = int32_t(1000 * a.type + 10 * a.channel + int(i));
            // The expected bytes are saved before the call, because the area is overwritten after
            // it.
            sent << QByteArray(reinterpret_cast<const char*>(area->data()), TESSEL_RATE_ANSWER_BYTES);
            CClient::clientEventCallback(EVENT_CAT_CONFIG, a.type, 3, a.channel, a.value,
                                         reinterpret_cast<intptr_t>(area->data()), 0, 0, client);
            area->fill(-1);   // the library reuses its event, then frees it
        });
        library.join();
    }
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 4; }, 2000));
    // Comparing the lists checks the order of arrival along with the bytes.
    EXPECT_EQ(seen, sent);
    // Without an answer area the receivers get no pointer.
    Raise(EVENT_CAT_CONFIG, EVENT_QUALIFIED_RATE, 3, 1, 2);
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 5; }, 2000));
    EXPECT_TRUE(seen.last().isNull());
}

// Failed snapshots and database errors only show a toast.
TEST_F(BridgeTest, ToastRowsShowTheirTextAndEmitNothing)
{
    FancyMessageBox* box = FancyMessageBox::instance();
    // The table's live snapshot row has value 1 and emits capturePicture; with -1 the same event
    // ends in a toast.
    Raise(2, 3, 3, 6, -1, P(g_path), 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return box->isVisible() && box->text() == QStringLiteral("Capture Failed!"); }, 2000));
    static char dbError[] = "users.db: unable to open database file";
    Raise(6, 0, 0, 0, 0, P(dbError));
    ASSERT_TRUE(WaitUntil([&] { return box->text() == QString::fromLatin1(dbError); }, 2000));
    Raise(6, 1, 0, 0, 0, P(g_text1));
    ASSERT_TRUE(WaitUntil([&] { return box->text() == QString::fromLatin1(g_text1); }, 2000));
    // All three toasts have appeared by now, so the events were handled and an empty list really
    // means that nothing was emitted.
    EXPECT_TRUE(recorder->names.isEmpty());
}

// Events that the real library raises without a device.
TEST_F(BridgeTest, RealLibraryEventsReachTheirSignals)
{
    // A conversion that cannot start is refused inside the call with (2, 12, -1).
    QSignalSpy conversion(client, &CClient::sig_updateConverFilePos);
    // Neither path exists. Both come back in the signal, which ties the refusal to this call.
    Tessel_Client_ChangedRecordFormatFromH264ToAVI(0, "/no/such/recording.h264", "/no/such/out.avi", 0);
    ASSERT_TRUE(WaitUntil([&] { return conversion.count() == 1; }, 3000));
    EXPECT_EQ(conversion.first().at(0).toInt(), -1);
    EXPECT_EQ(conversion.first().at(1).toString(), QStringLiteral("/no/such/recording.h264"));
    EXPECT_EQ(conversion.first().at(2).toString(), QStringLiteral("/no/such/out.avi"));
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(recorder->offGuiThread, 0);
}

// One bridge; once it is gone, events that still name it are dropped.
TEST_F(BridgeTest, SingleBridgeAndNoEventsAfterItIsGone)
{
    EXPECT_EQ(CClient::instance(), client);
    // The recorder goes before the client it was built on, and the member is cleared so that no
    // stale pointer stays in the fixture.
    delete recorder;
    recorder = nullptr;
    // Only the address is kept. After destroyInstance it may be passed on as a value but never
    // dereferenced.
    CClient* gone = client;
    CClient::destroyInstance();
    std::thread library([gone] {
        EXPECT_EQ(CClient::clientEventCallback(1, 1, 5, 0, 0, 0, 0, 0, gone), 0);
        EXPECT_EQ(CClient::clientEventCallback(7, 2, 0, 0, 1700000000, 0, 0, 0, gone), 0);
    });
    library.join();
    // The fixture's members are pointed at the new bridge, because Raise and the rest of the
    // fixture go on using them.
    client = CClient::instance();   // a new bridge starts the library again
    recorder = new SignalRecorder(client);
    QSignalSpy changed(client, &CClient::updateDevice);
    Raise(1, 1, 5, 0, 0);
    EXPECT_EQ(changed.count(), 1);
}
