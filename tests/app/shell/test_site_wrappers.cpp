// The wrappers whose effects come from devices, through the real library and
// simulated devices: a window's recording found in the index, played back and
// converted to AVI; device log pages; configuration records saved, read back
// and rated; a firmware upgrade; live windows of two devices opened together,
// snapped, exchanged and closed. Signals are read as receivers on the GUI
// thread get them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "BridgeSiteSupport.h"
#include "GeneralRecordClock.h"
#include "setwerk_records.h"

namespace {

constexpr int kLiveKind = 0;
constexpr int kPlaybackKind = 1;
constexpr int kNormalSpeed = 1024;
constexpr int kConvertWaiting = -2;
constexpr int kConvertDone = 1000;
constexpr int kLogPageSize = 128;

QDateTime TimeOf(const Tessel_LogInfo& e)
{
    return QDateTime(QDate(e.Year, e.Month, e.Day), QTime(e.Hour, e.Minute, e.Second));
}

}  // namespace

class SiteWrapperTest : public BridgeSiteTest {
protected:
    // Asks for window `wnd`'s record state every 250 ms until (2, 14) reports
    // `on` (answers already logged do not count).
    bool RecordStateReported(const GuiSignalLog& states, int wnd, bool on, int timeoutMs = 15000)
    {
        const int from = states.count();
        QElapsedTimer asked;
        return WaitUntil([&] {
            for (int i = from; i < states.count(); ++i)
                if (states.calls[i][2].toInt() == wnd && (states.calls[i][3].toInt() != 0) == on)
                    return true;
            if (!asked.isValid() || asked.elapsed() >= 250) {
                Tessel_Client_isRecording(wnd);
                asked.start();
            }
            return false;
        }, timeoutMs);
    }

    // The record disk in the test's home.
    QString RecordDisk() const { return home.path() + QStringLiteral("/disk"); }

    // Window 0's record switch on, recording onto the record disk (files of
    // ten minutes, the oldest overwritten), until its state reports it;
    // `recordStates` logs the states from just before the switch on.
    void RecordWindow0()
    {
        ASSERT_TRUE(QDir().mkpath(RecordDisk()));
        RecordSettings settings;
        settings.LeaveSpace = 1;
        settings.PackageTime = 10;
        settings.IsCover = true;
        settings.Disks << RecordDisk();
        ASSERT_EQ(Tessel_Client_SetRecordSettings(&settings), 1);
        recordStates = std::make_unique<GuiSignalLog>(client, &CClient::updateRecordState);
        EXPECT_EQ(client->setWndRecord(0, true), 1);
        ASSERT_TRUE(RecordStateReported(*recordStates, 0, true));
    }

    void TearDown() override
    {
        recordStates.reset();
        BridgeSiteTest::TearDown();
    }

    std::unique_ptr<GuiSignalLog> recordStates;
};

TEST_F(SiteWrapperTest, RecordingOfAWindowIsFoundPlayedAndConverted)
{
    Tile live;
    const int32_t id = LiveDevice(1, 0, &live);
    const QDate day = QDate::currentDate();

    // The window's record switch: a whole-day plan, which the record
    // module's schedule starts on the record disk; the window's state comes
    // back as (2, 14). Switched off, the next schedule pass ends the file.
    ASSERT_NO_FATAL_FAILURE(RecordWindow0());
    EXPECT_TRUE(client->isWndRecording(0));
    EXPECT_EQ(recordStates->calls.last()[0].value<long>(), long(id));
    WaitUntil([] { return false; }, 3000);
    EXPECT_EQ(client->setWndRecord(0, false), 1);
    ASSERT_TRUE(RecordStateReported(*recordStates, 0, false));
    EXPECT_FALSE(client->isWndRecording(0));
    const QString folder = RecordDisk() + QStringLiteral("/Records");

    // The closed file is in the index: counted, listed for its window only,
    // barred (its row, entered at the opening, completed by the close).
    auto closed = [&] {
        Tessel_RecordInfo* records = nullptr;
        const int n = Tessel_Client_QureyRecordByDate(day.year() * 10000 + day.month() * 100 + day.day(), &records);
        const bool done = n == 1 && records[0].FileSize > 0;
        if (n > 0)
            delete[] records;
        return done;
    };
    ASSERT_TRUE(WaitUntil(closed, 8000));
    EXPECT_EQ(client->countRecordByDate(day.addDays(-1)), 0);
    GuiSignalLog found(client, &CClient::sig_queryRecordResult);
    EXPECT_EQ(client->queryRecordByDate(3, day), 1) << "the day's count, of every window";
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(client->queryRecordByDate(0, day), 1);
    ASSERT_EQ(found.count(), 1);
    const Tessel_RecordInfo record = found.calls[0][0].value<Tessel_RecordInfo>();
    EXPECT_EQ(record.DeviceID, id);
    EXPECT_EQ(record.WndNo, 0);
    EXPECT_GE(record.EndTime - record.StartTime, 2);
    EXPECT_LE(record.EndTime - record.StartTime, 8);
    const QString file = QString::fromLocal8Bit(record.FilePath);
    EXPECT_TRUE(file.startsWith(folder + QStringLiteral("/1/"))) << file.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_GT(record.FileSize, 0);

    QList<RecordTimeMark> bars;
    EXPECT_EQ(client->queryRecordsOfDay(day, &bars), 1);
    ASSERT_EQ(bars.size(), 1);
    const qint64 midnight = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(bars[0].channel, 0);
    EXPECT_EQ(bars[0].start, record.StartTime - midnight);
    EXPECT_EQ(bars[0].end, record.EndTime - midnight);

    // Playback of the window's recordings in playback window 0: the channel
    // chooses the recordings (window 5 has none), positions arrive about once
    // a second, and the end of the file resets the speed with (2, 10).
    Tile playback;
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, playback.handle(), kPlaybackKind), 0);
    GuiSignalLog positions(client, &CClient::playbackTimePos);
    GuiSignalLog speeds(client, &CClient::updatePlayBackStatue);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(record.StartTime);
    client->playbackByTime(0, start, id, 5);
    EXPECT_EQ(Tessel_Client_GetWndPlayState(0), 0) << "nothing to play for window 5";
    client->playbackByTime(0, start, id, 0);
    EXPECT_EQ(Tessel_Client_GetWndPlayState(0), 2);
    ASSERT_TRUE(WaitUntil([&] { return speeds.count() >= 1 && Tessel_Client_GetWndPlayState(0) == 0; }, 20000));
    EXPECT_EQ(speeds.calls.last()[0].toInt(), kNormalSpeed);
    ASSERT_GE(positions.count(), 2);
    for (const QVariantList& p : positions.calls) {
        EXPECT_EQ(p[0].value<long>(), 0L);
        EXPECT_GE(p[1].value<long>(), long(record.StartTime));
        EXPECT_LE(p[1].value<long>(), long(record.EndTime));
    }

    // AVI: the recording converts; a second conversion waits behind it and,
    // cancelled, never starts.
    const QString copy = home.path() + QStringLiteral("/copy.h264");
    ASSERT_TRUE(QFile::copy(file, copy));
    const QString avi = home.path() + QStringLiteral("/out.avi");
    const QString cancelled = home.path() + QStringLiteral("/cancelled.avi");
    GuiSignalLog progress(client, &CClient::sig_updateConverFilePos);
    auto valuesOf = [&](const QString& source) {
        QList<int> values;
        for (const QVariantList& p : progress.calls)
            if (p[1].toString() == source)
                values << p[0].toInt();
        return values;
    };
    EXPECT_EQ(client->convertRecordToAvi(0, file, avi), 1);
    EXPECT_EQ(client->convertRecordToAvi(0, copy, cancelled), 1);
    EXPECT_EQ(client->cancelRecordConvert(0, copy), 1);
    ASSERT_TRUE(WaitUntil([&] { return valuesOf(file).contains(kConvertDone); }, 15000));
    WaitUntil([] { return false; }, 1500);  // a pass of the converter's worker
    EXPECT_EQ(valuesOf(copy), QList<int>{kConvertWaiting});
    EXPECT_FALSE(QFile::exists(cancelled));
    for (const QVariantList& p : progress.calls)
        if (p[1].toString() == file) {
            EXPECT_EQ(p[2].toString(), avi);
            EXPECT_GE(p[0].toInt(), 0);
        }
    QFile out(avi);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray header = out.read(12);
    EXPECT_EQ(header.left(4), QByteArray("RIFF"));
    EXPECT_EQ(header.mid(8, 4), QByteArray("AVI "));
}

// A recording whose stream falls silent is no longer reported as recording
// once its file has taken nothing for the streams' keep-alive time; with the
// pictures back, it is again.
TEST_F(SiteWrapperTest, TheRecordStateFollowsWhatTheFileTakes)
{
    Tile live;
    LiveDevice(1, 0, &live);
    ASSERT_NO_FATAL_FAILURE(RecordWindow0());
    for (int stream : {0, 1})
        sim.SilenceStream(1, 0, stream, true);
    EXPECT_TRUE(RecordStateReported(*recordStates, 0, false, 60000)) << "a silent file is still reported as recording";
    for (int stream : {0, 1})
        sim.SilenceStream(1, 0, stream, false);
    EXPECT_TRUE(RecordStateReported(*recordStates, 0, true, 30000));
    EXPECT_EQ(client->setWndRecord(0, false), 1);
    EXPECT_TRUE(RecordStateReported(*recordStates, 0, false));
}

// A file being recorded is listed for its day up to now, in the record list's
// rows and in the day's spans of the time bar; closed, the index has it.
TEST_F(SiteWrapperTest, AFileBeingRecordedIsListedUpToNow)
{
    Tile live;
    const int32_t id = LiveDevice(1, 0, &live);
    const QDate day = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(RecordWindow0());
    ASSERT_TRUE(WaitUntil([&] { return client->countRecordByDate(day) == 1; }, 8000)) << "indexed from its opening";

    auto listed = [&](Tessel_RecordInfo* out) {
        GuiSignalLog found(client, &CClient::sig_queryRecordResult);
        client->queryRecordByDate(0, day);
        if (found.count() != 1)
            return false;
        *out = found.calls[0][0].value<Tessel_RecordInfo>();
        return true;
    };
    Tessel_RecordInfo first{};
    ASSERT_TRUE(listed(&first));
    EXPECT_EQ(first.DeviceID, id);
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(first.FilePath))) << first.FilePath;
    EXPECT_LE(first.StartTime, first.EndTime);
    EXPECT_LE(first.EndTime, int64_t(std::time(nullptr)));
    Tessel_RecordInfo later{};
    ASSERT_TRUE(WaitUntil([&] { return listed(&later) && later.EndTime >= first.EndTime + 2; }, 15000))
        << "the end does not follow the recording";
    EXPECT_EQ(later.StartTime, first.StartTime);
    QList<RecordTimeMark> spans;
    client->queryRecordsOfDay(day, &spans);
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].channel, 0);
    EXPECT_GE(spans[0].end - spans[0].start, 2) << "the bar shows it up to now";

    EXPECT_EQ(client->setWndRecord(0, false), 1);
    ASSERT_TRUE(RecordStateReported(*recordStates, 0, false));
    ASSERT_TRUE(WaitUntil([&] { return client->countRecordByDate(day) == 1; }, 8000));
    Tessel_RecordInfo closed{};
    ASSERT_TRUE(listed(&closed)) << "listed once, from the index";
    EXPECT_EQ(QString::fromLocal8Bit(closed.FilePath), QString::fromLocal8Bit(first.FilePath));
}

TEST_F(SiteWrapperTest, DeviceLogPagesArriveAsEntriesThenButtonStates)
{
    const int32_t id = LoggedInDevice(1);
    // One ordered list of the three log signals.
    struct Seen {
        char kind;   // 'e' entry, 's' end state, 'b' buttons
        int value;
        Tessel_LogInfo entry;
        long device;
        int previous, next;
    };
    QList<Seen> seen;
    QObject receiver;
    QObject::connect(client, &CClient::deviceLogInfoSearch, &receiver,
                     [&](int value, Tessel_LogInfo e) { seen << Seen{'e', value, e, 0, 0, 0}; });
    QObject::connect(client, &CClient::deviceLogInfoSearchState, &receiver,
                     [&](int value) { seen << Seen{'s', value, {}, 0, 0, 0}; });
    QObject::connect(client, &CClient::emitgetBtnState, &receiver,
                     [&](long device, int previous, int next) { seen << Seen{'b', 0, {}, device, previous, next}; });

    // The simulator's history: 300 entries up to ten minutes before it
    // started; the end leaves this test's own login out.
    const QDateTime begin = QDateTime::currentDateTime().addSecs(-300 * 600 - 3600);
    const QDateTime end = QDateTime::currentDateTime().addSecs(-30);
    // `attempts`: a query the library could not run raises nothing at all;
    // right after a login that happens now and then, so the first search may
    // be asked twice.
    auto page = [&](const QDateTime& from, const QDateTime& to, int which, int attempts = 1) {
        bool answered = false;
        for (int attempt = 0; attempt < attempts && !answered; ++attempt) {
            seen.clear();
            EXPECT_EQ(client->queryDeviceLogInfo(id, 0, 0, from, to, which), 0);
            answered = WaitUntil([&] { return !seen.isEmpty() && seen.last().kind == 'b'; }, 8000);
        }
        if (!answered) {
            ADD_FAILURE() << "page " << which << ": no button state";
            return QList<Seen>();
        }
        WaitUntil([] { return false; }, 50);  // nothing may follow the buttons
        EXPECT_EQ(seen.last().kind, 'b');
        EXPECT_EQ(seen.last().device, long(id));
        return seen;
    };

    const QList<Seen> first = page(begin, end, 0, 2);
    ASSERT_EQ(first.size(), kLogPageSize + 1);
    for (int i = 0; i < kLogPageSize; ++i) {
        ASSERT_EQ(first[i].kind, 'e');
        EXPECT_EQ(first[i].value, kLogPageSize);
        EXPECT_EQ(first[i].entry.DeviceID, id);
        EXPECT_GE(TimeOf(first[i].entry), begin.addSecs(-1));
        EXPECT_LE(TimeOf(first[i].entry), end);
    }
    EXPECT_EQ(first.last().previous, 0);
    EXPECT_EQ(first.last().next, 1);

    const QList<Seen> second = page(begin, end, 2);
    ASSERT_EQ(second.size(), kLogPageSize + 1);
    EXPECT_GE(TimeOf(second[0].entry), TimeOf(first[kLogPageSize - 1].entry)) << "the next page goes on";
    EXPECT_NE(std::memcmp(&second[0].entry, &first[0].entry, sizeof(Tessel_LogInfo)), 0);
    EXPECT_EQ(second.last().previous, 1);
    EXPECT_EQ(second.last().next, 1);

    // A range without entries: the end state 0, then both buttons off.
    const QList<Seen> none = page(begin, begin.addSecs(1), 0);
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0].kind, 's');
    EXPECT_EQ(none[0].value, 0);
    EXPECT_EQ(none[1].previous, 0);
    EXPECT_EQ(none[1].next, 0);
}

TEST_F(SiteWrapperTest, ConfigurationRecordsAreSavedReadBackAndRated)
{
    const int32_t id = LoggedInDevice(1);
    GuiSignalLog saved(client, &CClient::deviceConfigSaved);
    GuiSignalLog read(client, &CClient::deviceConfigUpdated);
    GuiSignalLog readByStream(client, &CClient::deviceConfigUpdatedbyStream);

    // The general record (35): what is saved is what the device hands back.
    std::vector<char> general(sizeof(GENERAL_CONFIG_INFO));
    for (size_t i = 0; i < general.size(); ++i)
        general[i] = char(i * 7 + 3);
    SetGeneralClock(general.data(), 2029, 8, 9, 10, 11, 12);  // the device takes only a valid clock
    EXPECT_EQ(client->setDeviceConfig(id, 0, 35, general.data(), int(general.size())), 1);
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }, 8000));
    EXPECT_EQ(saved.calls[0], (QVariantList{QVariant::fromValue(long(id)), 0, 35, int(API_SUCCESS)}));
    std::vector<char> back(general.size(), 0);
    EXPECT_EQ(client->getDeviceConfig(id, 0, 35, back.data(), int(back.size()), -1), 1);
    ASSERT_TRUE(WaitUntil([&] { return read.count() == 1; }, 8000));
    EXPECT_EQ(read.calls[0][0].value<long>(), long(id));
    EXPECT_EQ(read.calls[0][2].toInt(), 35);
    EXPECT_EQ(read.calls[0][3].value<const char*>(), back.data()) << "the caller's buffer";
    EXPECT_EQ(read.calls[0][4].toInt(), int(back.size()));
    EXPECT_EQ(read.calls[0][5].toInt(), int(API_SUCCESS));
    EXPECT_TRUE(WithoutGeneralClock(back) == WithoutGeneralClock(general)) << "all but the device's running clock";

    // The encode records (37, and 64 by stream) are followed by the rates of
    // both streams; the rate answers are read when the GUI thread gets them.
    struct Rates {
        bool byStream;
        long device;
        int channel, stream;
        std::array<int32_t, 7> rates;
    };
    QList<Rates> rates;
    QObject receiver;
    auto keep = [&](bool byStream, long device, int channel, int stream, char* data) {
        Rates r{byStream, device, channel, stream, {}};
        if (data)
            std::memcpy(r.rates.data(), data, sizeof r.rates);
        rates << r;
    };
    QObject::connect(client, &CClient::getQualifiedRate, &receiver,
                     [&](long d, int ch, int s, char* data) { keep(false, d, ch, s, data); });
    QObject::connect(client, &CClient::getQualifiedRatebyStream, &receiver,
                     [&](long d, int ch, int s, char* data) { keep(true, d, ch, s, data); });
    std::vector<char> encode(sizeof(ENCODE_CONFIG_INFO));
    for (int type : {37, 64}) {
        SCOPED_TRACE(type);
        rates.clear();
        EXPECT_EQ(client->getDeviceConfig(id, 0, type, encode.data(), int(encode.size()), -1), 1);
        ASSERT_TRUE(WaitUntil([&] { return rates.size() == 2; }, 8000));
        for (int stream = 0; stream < 2; ++stream) {
            const Rates& r = rates[stream];
            EXPECT_EQ(r.byStream, type == 64);
            EXPECT_EQ(r.device, long(id));
            EXPECT_EQ(r.stream, stream);
            for (int i = 0; i < 6; ++i)
                EXPECT_GT(r.rates[size_t(i)], i ? r.rates[size_t(i) - 1] : 0) << "six increasing rates";
        }
    }
    EXPECT_EQ(read.count(), 2) << "type 37 read as a record";
    ASSERT_EQ(readByStream.count(), 1) << "type 64 read by stream";
    EXPECT_EQ(readByStream.calls[0][2].toInt(), 64);

    // Bit-rate queries of the record just read: main (48) and by stream (65).
    QList<std::pair<int, std::array<int32_t, 7>>> bitRates;
    QList<int> extras;
    auto keepBitRate = [&](int channel, char* data, int extra) {
        std::array<int32_t, 7> r{};
        if (data)
            std::memcpy(r.data(), data, sizeof r);
        bitRates << std::make_pair(channel, r);
        extras << extra;
    };
    QObject::connect(client, &CClient::deviceConfigGetEncodeBitRateValue, &receiver,
                     [&](long, int ch, int, char* data, int extra) { keepBitRate(ch, data, extra); });
    QObject::connect(client, &CClient::deviceConfigGetEncodeBitRateValueByStream, &receiver,
                     [&](long, int ch, int, char* data, int extra) { keepBitRate(ch, data, extra); });
    Tessel_Client_GetDeviceEncodeConfigBitRateValue(id, 0, encode.data(), 0, 0, 0, 0);
    Tessel_Client_GetDeviceEncodeConfigBitRateValue(id, 0, encode.data(), 0, 1, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return bitRates.size() == 2; }, 8000));
    EXPECT_EQ(bitRates[0].first, 48);
    EXPECT_EQ(bitRates[1].first, 65);
    EXPECT_GT(extras[0], 0);
    EXPECT_EQ(extras[0], bitRates[0].second[6]) << "the chosen rate is one of the answer's";

    // A firmware upgrade of the device in window 0: progress up to the file's size.
    const QString firmware = home.path() + QStringLiteral("/firmware.bin");
    ASSERT_TRUE(ReplaceFileContent(firmware, QByteArray(300 * 1024, 'f')));
    GuiSignalLog upgrade(client, &CClient::deviceUpgradeDate);
    EXPECT_EQ(client->upgradeDevice(0, firmware), 1);
    ASSERT_TRUE(WaitUntil([&] {
        return upgrade.count() > 0 && upgrade.calls.last()[2].toInt() == upgrade.calls.last()[1].toInt();
    }, 15000));
    for (const QVariantList& p : upgrade.calls) {
        EXPECT_EQ(p[0].value<long>(), long(id));
        EXPECT_EQ(p[1].toInt(), 300 * 1024);
    }
}

TEST_F(SiteWrapperTest, LiveWindowsOfTwoDevicesOpenSnapExchangeAndClose)
{
    // The windows exist before the logins, which open each device's video
    // in its window (window n shows the n-th device).
    Tile a, b;
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, a.handle(), kLiveKind), 0);
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(1, b.handle(), kLiveKind), 0);
    const int32_t first = LoggedInDevice(1);
    const int32_t second = LoggedInDevice(2);
    ASSERT_TRUE(WaitUntil([&] {
        return sim.Observe(1).liveStreamsNow == 1 && sim.Observe(2).liveStreamsNow == 1;
    }, 8000));

    // Closing reports (2, 1) with the window.
    GuiSignalLog closed(client, &CClient::closeVideo);
    EXPECT_EQ(client->stopPreview(0), 1);
    EXPECT_EQ(client->stopPreview(1), 1);
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 2; }, 5000));
    EXPECT_EQ(closed.calls[0][0].toInt(), 0);
    EXPECT_EQ(closed.calls[1][0].toInt(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        return sim.Observe(1).liveStreamsNow == 0 && sim.Observe(2).liveStreamsNow == 0;
    }, 5000));

    // Window -1 opens every window from the given one on: first window 1 only.
    GuiSignalLog sizes(client, &CClient::resolutionChanged);
    client->startPreview(-1, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(2).liveStreamsNow == 1; }, 5000));
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(sim.Observe(1).liveStreamsNow, 0);
    client->startPreview(-1, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).liveStreamsNow == 1; }, 5000));
    ASSERT_TRUE(WaitUntil([&] {
        for (const QVariantList& s : sizes.calls)
            if (s[0].toInt() == 0)
                return true;
        return false;
    }, 5000)) << "window 0 shows pictures";

    // A snapshot of window 0 arrives as (2, 3) with its file.
    GuiSignalLog captured(client, &CClient::capturePicture);
    EXPECT_NE(client->capturePictureByWnd(0, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return captured.count() == 1; }, 8000));
    EXPECT_EQ(captured.calls[0][0].value<long>(), long(first));
    EXPECT_EQ(captured.calls[0][2].toInt(), 0);
    QFile picture(captured.calls[0][3].toString());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << picture.fileName().toStdString();
    EXPECT_EQ(picture.read(2), QByteArray("BM"));

    // Exchanging the windows (on the library-call thread): each window's tip
    // is cleared and its sound reported off inside the call; the identifiers
    // keep their windows and swap their devices; once done, both windows show
    // the status of their device.
    GuiSignalLog tips(client, &CClient::alarmTip);
    GuiSignalLog audio(client, &CClient::updateAudioStatus);
    GuiSignalLog status(client, &CClient::updateChannelStatus);
    client->switchWindow(0, 1);
    ASSERT_TRUE(WaitUntil([&] { return status.count() == 2; }, 15000));
    ASSERT_EQ(tips.count(), 2);
    EXPECT_EQ(tips.calls[0][0].toInt(), 0);
    EXPECT_EQ(tips.calls[1][0].toInt(), 1);
    ASSERT_EQ(audio.count(), 2);
    EXPECT_EQ(audio.calls[0], (QVariantList{0, false}));
    EXPECT_EQ(audio.calls[1], (QVariantList{1, false}));
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.calls[0][0].toInt(), 0);
    EXPECT_EQ(status.calls[1][0].toInt(), 1);
    EXPECT_EQ(Tessel_Client_GetDeviceIDByWnd(0), first);
    Tessel_DeviceInfo inWindow0{};
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(first, &inWindow0), 1);
    EXPECT_EQ(std::string(inWindow0.Adress), sim.device(2).address);
    EXPECT_EQ(Tessel_Client_GetDeviceIDByWnd(1), second);
    Tessel_DeviceInfo inWindow1{};
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(second, &inWindow1), 1);
    EXPECT_EQ(std::string(inWindow1.Adress), sim.device(1).address);
    ASSERT_TRUE(WaitUntil([&] {
        return sim.Observe(1).liveStreamsNow == 1 && sim.Observe(2).liveStreamsNow == 1;
    }, 8000)) << "both windows play again";
}
