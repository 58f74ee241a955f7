// AVI conversion through the playback handle: one conversion at a time on
// the player's converter, the others queued and started by the handle's
// worker; progress and outcomes as (2, 12); every AVI re-read by libavformat.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>
#include <string>
#include <vector>

#include "H264Fixture.h"
#include "MessageHub.h"
#include "PlaybackHandle.h"
#include "TesselClient.h"
#include "TestSupport.h"

namespace {

// Holds its own copies of both paths, so an event can be examined after the callback that brought
// it has returned.
struct ConvertEvent {
    int32_t value;
    QByteArray source;
    QByteArray target;
};

// Collects conversion events that may arrive on another thread while the test reads them, which is
// why both sides take the mutex.
class ConvertLog {
public:
    // A plain function pointer cannot carry an object, so the log comes back through the user
    // argument given to SetCallback.
    static int Record(int32_t category, int32_t type, int32_t, int32_t, int32_t value, intptr_t data1,
                      intptr_t data2, int32_t, void* user)
    {
        if (category != EVENT_CAT_VIDEO || type != EVENT_AVI_PROGRESS)
            return 0;
        auto* self = static_cast<ConvertLog*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // Both data arguments are C strings for this event type, and QByteArray copies them during
        // the call.
        self->m_events.push_back({value, reinterpret_cast<const char*>(data1), reinterpret_cast<const char*>(data2)});
        return 0;
    }
    // Hands out a snapshot, so callers loop over it without holding the lock and without new
    // events moving the elements.
    std::vector<ConvertEvent> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Keeps arrival order, which the tests rely on when they look at the first and last value of a
    // source.
    std::vector<int32_t> ValuesOf(const QByteArray& source)
    {
        std::vector<int32_t> out;
        for (const ConvertEvent& e : Events())
            if (e.source == source)
                out.push_back(e.value);
        return out;
    }
    // Counts done events over all sources, so a conversion that ran twice would show up as one too
    // many.
    int Finished()
    {
        int n = 0;
        for (const ConvertEvent& e : Events())
            n += e.value == kConvertDone;
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<ConvertEvent> m_events;
};

class AviConversionTest : public ::testing::Test {
protected:
    void SetUp() override { CMessageHub::Instance()->SetCallback(&ConvertLog::Record, &log); }
    void TearDown() override
    {
        // Gives queued work up to ten seconds to drain, then drops the callback, because the log
        // it writes to dies with the fixture.
        WaitUntil([] { return CPlaybackHandle::Instance()->QueuedConversions() == 0; }, 10000);
        CMessageHub::Instance()->SetCallback(nullptr, nullptr);
    }

    // A recording of `frames` frames; its path.
    QByteArray Recording(const char* name, int frames)
    {
        const std::string path = dir.filePath(name).toStdString();
        const fixture::Clip clip = fixture::EncodeClip(320, 240, frames);
        EXPECT_TRUE(fixture::WriteFile(path, fixture::FramedClip(clip, std::time(nullptr))));
        return QByteArray::fromStdString(path);
    }
    // Builds the path without creating the file, so a later existence check tells whether a
    // conversion wrote it.
    QByteArray Target(const char* name) { return dir.filePath(name).toLocal8Bit(); }

    // The result does not tell how a request fared: the tests get 1 for one that starts, one that
    // waits and one that cannot start. The outcome comes as an event.
    static int Convert(const QByteArray& source, const QByteArray& target)
    {
        return Tessel_Client_ChangedRecordFormatFromH264ToAVI(0, QString::fromLocal8Bit(source),
                                                              QString::fromLocal8Bit(target), 0);
    }

    QTemporaryDir dir;
    ConvertLog log;
};

TEST_F(AviConversionTest, ThreeConversionsRunOneAfterTheOtherAndKeepEveryFrame)
{
    // The counts differ, so frames written to the wrong target would be noticed.
    const int frames[] = {40, 90, 60};
    const QByteArray sources[] = {Recording("20240101080000000.h264", frames[0]),
                                  Recording("20240101081000000.h264", frames[1]),
                                  Recording("20240101082000000.h264", frames[2])};
    const QByteArray targets[] = {Target("a.avi"), Target("b.avi"), Target("c.avi")};

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, Convert(sources[i], targets[i]));
    // The waiting ones are told so inside their calls.
    const std::vector<ConvertEvent> early = log.Events();
    // The first conversion may have reported progress by now, so the waiting events are picked out
    // by value.
    std::vector<ConvertEvent> waiting;
    for (const ConvertEvent& e : early)
        if (e.value == kConvertWaiting)
            waiting.push_back(e);
    // Two of three, since the first finds the converter free and starts at once.
    ASSERT_EQ(2u, waiting.size());
    EXPECT_EQ(sources[1], waiting[0].source);
    EXPECT_EQ(targets[1], waiting[0].target);
    EXPECT_EQ(sources[2], waiting[1].source);

    ASSERT_TRUE(WaitUntil([&] { return log.Finished() == 3; }, 15000));
    QThread::msleep(1500);  // two worker passes: nothing runs again
    EXPECT_EQ(3, log.Finished()) << "each conversion finished once";
    EXPECT_EQ(0, CPlaybackHandle::Instance()->QueuedConversions());

    // Progress of each source in turn: all of one before the next begins.
    int turn = 0;
    for (const ConvertEvent& e : log.Events()) {
        if (e.value == kConvertWaiting)
            continue;
        ASSERT_GE(e.value, 0) << e.source.constData();
        // The turn moves forward only. With events from a, b and then a again, it goes 0, 1 and
        // then runs on to 3, where the assertion below fails.
        while (turn < 3 && e.source != sources[turn])
            ++turn;
        ASSERT_LT(turn, 3) << "progress of " << e.source.constData() << " out of turn";
        EXPECT_EQ(targets[turn], e.target);
    }
    for (int i = 0; i < 3; ++i) {
        std::vector<int32_t> values = log.ValuesOf(sources[i]);
        // The first source never waited; the others must begin with exactly that notice, which is
        // removed so that the order check sees progress alone.
        if (i > 0) {
            ASSERT_FALSE(values.empty());
            EXPECT_EQ(kConvertWaiting, values.front());
            values.erase(values.begin());
        }
        ASSERT_FALSE(values.empty());
        // Equal neighbours pass, so the same progress value may be reported twice.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << i;
        EXPECT_EQ(kConvertDone, values.back()) << i;
        int codec = AV_CODEC_ID_NONE;
        // The AVI must hold one packet per encoded frame, and the codec read back must still be
        // H.264.
        EXPECT_EQ(frames[i], fixture::CountVideoPackets(targets[i].toStdString(), &codec)) << i;
        EXPECT_EQ(int(AV_CODEC_ID_H264), codec);
    }
}

TEST_F(AviConversionTest, CancelRemovesAWaitingConversionAndBadRequestsReportMinusOne)
{
    // The long first clip keeps the converter occupied while the other two are queued and the
    // second is cancelled.
    const QByteArray first = Recording("20240101090000000.h264", 200);
    const QByteArray second = Recording("20240101091000000.h264", 30);
    const QByteArray third = Recording("20240101092000000.h264", 30);
    ASSERT_EQ(1, Convert(first, Target("1.avi")));
    ASSERT_EQ(1, Convert(second, Target("2.avi")));
    ASSERT_EQ(1, Convert(third, Target("3.avi")));
    EXPECT_EQ(1, CPlaybackHandle::Instance()->CancelConvert(QString::fromLocal8Bit(second)));
    EXPECT_EQ(-1, CPlaybackHandle::Instance()->CancelConvert(QString::fromLocal8Bit(second))) << "removed once";
    EXPECT_EQ(-1, CPlaybackHandle::Instance()->CancelConvert("/no/such.h264"));
    EXPECT_EQ(1, Tessel_Client_CancelChangdRecordFormat(0, "/no/such.h264")) << "the export answers 1";

    // Two and not three, as the cancelled conversion has no done event.
    ASSERT_TRUE(WaitUntil([&] { return log.Finished() == 2; }, 15000));
    // Leaves time for the worker to start the cancelled entry by mistake, which the counts below
    // would reveal.
    QThread::msleep(1500);
    EXPECT_EQ(2, log.Finished());
    EXPECT_EQ(std::vector<int32_t>{kConvertWaiting}, log.ValuesOf(second)) << "the cancelled one never started";
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(Target("2.avi"))));
    EXPECT_EQ(kConvertDone, log.ValuesOf(third).back());

    // With the queue empty, requests that cannot start answer -1 at once and leave nothing queued.
    const QByteArray missing = dir.filePath("none.h264").toLocal8Bit();
    // With its extension the name has 304 characters, over the usual limit of 255 bytes for one
    // file name, so the target cannot be created.
    const QByteArray longTarget = dir.filePath(QString(300, 'x') + ".avi").toLocal8Bit();
    // A missing source, a target that cannot be created and an empty target; the last two use a
    // recording that converted well above, so the target alone is to blame.
    struct Case {
        QByteArray source, target;
    } const cases[] = {{missing, Target("none.avi")}, {third, longTarget}, {third, QByteArray()}};
    for (const Case& c : cases) {
        // Comparing the count right after the call, with no wait, proves that the one event is
        // raised inside it.
        const size_t before = log.Events().size();
        EXPECT_EQ(1, Convert(c.source, c.target));
        const std::vector<ConvertEvent> events = log.Events();
        ASSERT_EQ(before + 1, events.size()) << c.target.constData();
        EXPECT_EQ(kConvertNotStarted, events.back().value);
        EXPECT_EQ(c.source, events.back().source);
        EXPECT_EQ(0, CPlaybackHandle::Instance()->QueuedConversions());
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(longTarget)));
}

TEST_F(AviConversionTest, ARequestWaitsBehindARunningConversionEvenWhenThatOneWasCancelled)
{
    // Long enough that it is still running when it is cancelled, even on a fast machine.
    const QByteArray running = Recording("20240101100000000.h264", 1200);
    const QByteArray next = Recording("20240101101000000.h264", 30);
    ASSERT_EQ(1, Convert(running, Target("running.avi")));
    // Cancelling a running conversion also answers 1 and takes it off the queue at once, although
    // the converter keeps working. An empty queue therefore does not mean an idle converter.
    EXPECT_EQ(1, CPlaybackHandle::Instance()->CancelConvert(QString::fromLocal8Bit(running)));
    EXPECT_EQ(0, CPlaybackHandle::Instance()->QueuedConversions());
    // The new request must be held back by the converter's state, since the queue was empty just
    // before it.
    ASSERT_EQ(1, Convert(next, Target("next.avi")));
    ASSERT_FALSE(log.ValuesOf(next).empty());
    EXPECT_EQ(kConvertWaiting, log.ValuesOf(next).front()) << "the converter is still busy";

    ASSERT_TRUE(WaitUntil([&] { return log.Finished() == 2; }, 15000));
    EXPECT_EQ(kConvertDone, log.ValuesOf(running).back()) << "a cancelled running conversion goes on";
    for (const ConvertEvent& e : log.Events()) {
        if (e.source == running) {
            EXPECT_EQ(Target("running.avi"), e.target) << "its reports keep their own paths";
        }
    }
    int codec = AV_CODEC_ID_NONE;
    // All 1200 frames are there, so the cancel did not cut the file short.
    EXPECT_EQ(1200, fixture::CountVideoPackets(Target("running.avi").toStdString(), &codec));
    EXPECT_EQ(30, fixture::CountVideoPackets(Target("next.avi").toStdString(), &codec));
}

TEST_F(AviConversionTest, ProgressIsPerMilleInSixtyFourBitsAndATotalOfZeroIsIgnored)
{
    struct Case {
        int32_t position, total;
        // The events expected from one report; an empty list means that none may be raised.
        std::vector<int32_t> raised;
    } const cases[] = {
        {0, 0, {}},                     // no total: nothing can be told
        {5000000, 10000000, {500}},     // position x 1000 exceeds 32 bits
        {2147483647, 2147483647, {1000}},
        {1, 3, {333}},                  // cut toward zero
        {-1, 100, {kConvertNotStarted}},  // the converter failed
    };
    for (const Case& c : cases) {
        const size_t before = log.Events().size();
        // Feeds the handler directly, without a converter, so positions no real clip would reach
        // can be tried.
        CPlaybackHandle::Instance()->OnConvertProgress(c.position, c.total);
        std::vector<int32_t> raised;
        // Looks only at events added since the count was taken, which works because the handler
        // raises them before it returns.
        for (size_t i = before; i < log.Events().size(); ++i)
            raised.push_back(log.Events()[i].value);
        EXPECT_EQ(c.raised, raised) << c.position << "/" << c.total;
    }
}

}  // namespace
