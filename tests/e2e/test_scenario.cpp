// One operator's day through the exported interface only: the library as a
// shared object, its callback, and halvex-devsim as a separate process with
// four devices of three families. Each step is named; a failure names the
// step it happened in, and later steps are not run.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include "E2eSite.h"
#include "GeneralRecordClock.h"
#include "TestSupport.h"
#include "TesselClient.h"
#include "setwerk_records.h"
#include "tovarin.h"

using namespace e2e;

namespace {

constexpr int32_t kOpened = 0;  // the result word of a successful (2, 0)

// Runs one step of the scenario under its name; false when it failed fatally.
bool Step(const char* name, const std::function<void()>& body)
{
    // The trace is in force until this function returns, so a failed check inside the body, also
    // one in a function the body calls, is printed with the step's name.
    SCOPED_TRACE(std::string("step \"") + name + "\"");
    std::printf("[   step   ] %s\n", name);
    // Flushed before the body runs, so the name is already in the log if the step hangs or brings
    // the process down.
    std::fflush(stdout);
    body();
    // An ASSERT in the body returns only from that lambda, so the outcome is read from the test
    // itself. HasFatalFailure covers the whole test so far and ignores EXPECT failures: a step
    // with failed EXPECTs still lets the next one run.
    return !::testing::Test::HasFatalFailure();
}

// Play windows are headless: a handle that is no X11 window renders into the
// player's sink of that handle, which counts the pictures shown.
uintptr_t LiveHandle(int wnd) { return 0x5E2E1000u + uintptr_t(wnd); }
// The two bases differ so that live window 0 (0x5E2E1000) and playback window 0 (0x5E2E2000) have
// separate sinks. Playback runs while the live preview goes on, and with one handle the picture
// counts would mix.
uintptr_t PlaybackHandle(int wnd) { return 0x5E2E2000u + uintptr_t(wnd); }

// Collects the times a playback reports. The mutex lets the test count them while reports are
// still coming in, and the object has to outlive the playback that was given its address.
struct Positions {
    std::mutex mutex;
    std::vector<uint32_t> times;

    static void TESSEL_CALL Report(int32_t wnd, uint32_t playedTime, void* user)
    {
        auto* self = static_cast<Positions*>(user);
        if (wnd != 0)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->times.push_back(playedTime);
    }
    // Takes the mutex itself, so it must not be called by code that already holds it: std::mutex
    // is not recursive.
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
};

// The configuration records the device pages read and write, by type id.
struct ConfigKind {
    int type;
    int size;
    const char* name;
};
// Each row drives one read, write and read again in the configuration step. The size is used both
// for the buffers and as the length passed to the library, and the number of rows is the number of
// writes the simulator must have counted, so a new row needs no other change there.
const ConfigKind kConfigKinds[] = {
    {33, int(sizeof(RECORDSETTING_CONFIG)), "record"},
    {35, int(sizeof(GENERAL_CONFIG_INFO)), "general"},
    {39, int(sizeof(ENCODE_CONFIG_INFO)), "encode"},
    {41, int(sizeof(CAMERA_PARAM_INFO)), "camera"},
    {43, int(sizeof(MOTION_ALARM_CONFIG_INFO)), "motion alarm"},
};

// The device index counts from 0, as in DevsimProcess::Device, whereas the simulator's text
// commands number the devices from 1.
int ConfigWrites(const DevsimProcess& sim, int device) { return StatusNumber(sim, device, "config writes"); }
int DevsimLogins(const DevsimProcess& sim, int device) { return StatusNumber(sim, device, "logins"); }

class Scenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("DISPLAY");  // every play window is a headless sink
        // This only describes the site; the process is started in the first step, where a failure
        // can be named. The first two entries share family 0 and are the ones the LAN search step
        // looks for, so their places in the list matter.
        sim = std::make_unique<DevsimProcess>(
            home.file("devsim"), std::vector<SiteDevice>{{0, 34567, 1, 1, "admin", "pw1"},
                                                         {0, 34567, 1, 1, "admin", "pw2"},
                                                         {1, 8000, 1, 1, "admin", "pw3"},
                                                         {5, 34567, 1, 1, "admin", "pw4"}});
    }
    // Runs also after a step that ended the test early, so UnInit may come here without an Init
    // before it. It has to come before the members are destroyed, because the library was given
    // the address of events.
    void TearDown() override
    {
        Tessel_Client_UnInit();
        sim->Stop();
    }

    // Looks only at events from index since onwards. Callers take that index before the action
    // that causes the login, so an earlier login of the same device is not mistaken for the new
    // one.
    bool LoggedIn(int32_t id, size_t since)
    {
        return events.Count(
                   [&](const Event& e) {
                       return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_STATUS &&
                              e.device == id && e.value == LOGIN_STATE_LOGGED_IN;
                   },
                   since) >= 1;
    }
    // Waits for the devices one after another, each with its full time. The check is not fatal, so
    // each device that stayed away is named, not just the first.
    void ExpectAllLogIn(size_t since)
    {
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_TRUE(WaitUntil([&] { return LoggedIn(ids[i], since); }, 180000))
                << "device " << i + 1 << " (ID " << ids[i] << ") did not log in";
    }
    // Used for the first start and for the restart, both with the same event log. The log
    // therefore runs on across the two, and a mark separates the events of one from those of the
    // other.
    void StartLibrary()
    {
        ASSERT_EQ(Tessel_Client_Init(0, &EventLog::Callback, &events), 0);
        ASSERT_EQ(Tessel_Client_UserLogin("admin", "", 0), 1);
    }

    TempHome home;
    std::unique_ptr<DevsimProcess> sim;
    EventLog events;
    // Filled in the order of the simulator's devices, so ids[i] belongs to sim->Device(i) and, as
    // the preview step checks, to window i.
    std::vector<int32_t> ids;
    // Copied out of the index by the search step; playback, conversion and the comparison after
    // the restart depend on it.
    Tessel_RecordInfo recording{};
};

// The steps build on each other and cannot be reordered freely. The IDs come from adding the
// devices, the previews started on windows 0 to 3 stay open through recording, alarms and the
// simulator's restart, and recordsToday and recording carry the one recording to the later steps.
TEST_F(Scenario, OperatorDayThroughTheExports)
{
    const QString recordRoot = home.file("records");
    int recordsToday = 0;

    if (!Step("start the simulator with four devices", [&] {
            QString why;
            ASSERT_TRUE(sim->Start(&why)) << why.toStdString();
            WriteLoopbackSearchTargets(*sim);
        }))
        return;

    if (!Step("start the library and log the operator in", [&] {
            StartLibrary();
            QDir().mkpath(recordRoot);
            QByteArray path = recordRoot.toLocal8Bit();
            // The last argument 1 stores the path. The final step calls the same function with 0
            // to read it back, which is why it takes a writable buffer even here.
            ASSERT_EQ(Tessel_Client_RecordPath(path.data(), 1), 1);
            Tessel_UserInfo user{};
            ASSERT_EQ(Tessel_Client_GetLoginedUser(&user), 1);
            EXPECT_STREQ(user.Name, "admin");
            EXPECT_TRUE(QFileInfo(home.file("User/admin")).isDir());
        }))
        return;

    if (!Step("add the devices and see each log in (1, 4)", [&] {
            // Taken before the first device is added, because a device can log in while the others
            // are still being added.
            const size_t mark = events.Size();
            for (int i = 0; i < sim->DeviceCount(); ++i) {
                const SiteDevice& d = sim->Device(i);
                const int id = Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(),
                                                           d.family, sim->Address(i).c_str(), 0);
                ASSERT_GE(id, 1) << "device " << i + 1;
                ids.push_back(id);
            }
            int count = 0;
            // Without a buffer the call still returns the number of devices. The last step passes
            // a buffer of four entries to get the entries themselves.
            ASSERT_EQ(Tessel_Client_GetDeviceList(1, nullptr, &count), 4);
            ExpectAllLogIn(mark);
        }))
        return;

    if (!Step("preview windows 0-3: (2, 0), (2, 8) and decoded pictures", [&] {
            const size_t mark = events.Size();
            for (int w = 0; w < 4; ++w) {
                // Windows are given to the devices in the order they were added. Later steps count
                // on this: window 0 is recorded for ids[0], and an alarm of the second device is
                // expected at window 1.
                ASSERT_EQ(Tessel_Client_GetDeviceIDByWnd(w), ids[size_t(w)]);
                ASSERT_EQ(Tessel_Client_CreatePlayWindow(w, LiveHandle(w), 0), 0);
                ASSERT_EQ(Tessel_Client_StartPreview(w, 0), 1);
            }
            // A second loop, so that all four previews are open at once. All waits search from the
            // common mark, so an event that came while another window was being waited for still
            // counts.
            for (int w = 0; w < 4; ++w) {
                const int32_t id = ids[size_t(w)];
                EXPECT_TRUE(events.WaitFor(
                    [&](const Event& e) {
                        return e.category == EVENT_CAT_VIDEO && e.type == EVENT_VIDEO_OPENED && e.device == id &&
                               e.value == kOpened;
                    },
                    1, mark))
                    << "no successful (2, 0) for window " << w;
                // The fields mean something else than in (2, 0): here device holds the window
                // number instead of the device ID, channel holds the width and value the height.
                EXPECT_TRUE(events.WaitFor(
                    [&](const Event& e) {
                        return e.category == EVENT_CAT_VIDEO && e.type == EVENT_RESOLUTION_CHANGED && e.device == w &&
                               e.channel == 704 && e.value == 576;
                    },
                    1, mark))
                    << "no (2, 8) 704x576 for window " << w;
                EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(LiveHandle(w)) >= 25; }, 60000))
                    << "window " << w << " showed " << Tovarin_SinkFrameCount(LiveHandle(w)) << " pictures";
            }
        }))
        return;

    if (!Step("record window 0 by hand for 5 seconds", [&] {
            const int before = Tessel_Client_CountRecordByDate(Today());
            ASSERT_EQ(Tessel_Client_StartManualRecord(0, 0, nullptr), 1);
            QThread::sleep(5);  // the length of the recording, not a check
            ASSERT_EQ(Tessel_Client_StopManualRecord(0), 1);
            // The file is indexed from its opening; its row is complete once the close has come.
            auto completed = [&] {
                Tessel_RecordInfo* records = nullptr;
                const int count = Tessel_Client_QureyRecordByDate(Today(), &records);
                // The count is compared first, so the index is valid when it is used. With before
                // = 0 this needs count 1 and then looks at records[0]; the newest recording is
                // taken to be the last.
                const bool done = count == before + 1 && records[count - 1].FileSize > 0;
                // The query hands over an array that the caller frees. This runs on each poll,
                // also on those that find the recording unfinished.
                if (count > 0)
                    delete[] records;
                return done;
            };
            ASSERT_TRUE(WaitUntil(completed, 30000))
                << Tessel_Client_CountRecordByDate(Today()) << " recordings today, " << before << " before";
            recordsToday = before + 1;
        }))
        return;

    if (!Step("find the recording in the index by date", [&] {
            Tessel_RecordInfo* records = nullptr;
            ASSERT_EQ(Tessel_Client_QureyRecordByDate(Today(), &records), recordsToday);
            // Copied by value, since the array is freed on the next line while later steps go on
            // using the entry.
            recording = records[recordsToday - 1];
            delete[] records;
            EXPECT_EQ(recording.DeviceID, ids[0]);
            EXPECT_EQ(recording.WndNo, 0);
            const QFileInfo file(QString::fromLocal8Bit(recording.FilePath));
            EXPECT_TRUE(file.exists()) << recording.FilePath;
            EXPECT_TRUE(file.absoluteFilePath().startsWith(recordRoot)) << recording.FilePath;
            EXPECT_GT(file.size(), 1024);
            // The step slept five seconds between start and stop. The span may be 3 to 10, because
            // opening and closing the file do not fall exactly on the two calls.
            EXPECT_GE(recording.EndTime - recording.StartTime, 3);
            EXPECT_LE(recording.EndTime - recording.StartTime, 10);
        }))
        return;

    if (!Step("play the recording back in playback window 0 with positions", [&] {
            // Lives only as long as this step, and the playback holds its address. Between the
            // start and StopPlayback there are therefore only EXPECT checks: a fatal one would
            // leave the lambda with the playback still reporting into a destroyed object.
            Positions positions;
            ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, PlaybackHandle(0), 1), 0);
            Tessel_Client_PlaybackByTime(ids[0], 0, recording.StartTime, recording.EndTime, &Positions::Report,
                                         &positions, recording.WndNo);
            EXPECT_TRUE(WaitUntil([&] { return positions.Count() >= 2; }, 60000));
            EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(PlaybackHandle(0)) >= 10; }, 60000));
            EXPECT_EQ(Tessel_Client_StopPlayback(0, 1), 0);
            std::lock_guard<std::mutex> lock(positions.mutex);
            for (uint32_t t : positions.times) {
                // The cast makes the comparison signed. One second either side is allowed, so a
                // recording from 1000 to 1005 accepts positions from 999 to 1006.
                EXPECT_GE(int64_t(t), recording.StartTime - 1);
                EXPECT_LE(int64_t(t), recording.EndTime + 1);
            }
        }))
        return;

    if (!Step("convert the recording to AVI and open it", [&] {
            const QString target = home.file("window0.avi");
            const size_t mark = events.Size();
            // The return value 1 covers only the start of the conversion; how it went is learned
            // from the progress events after the mark.
            ASSERT_EQ(Tessel_Client_ChangedRecordFormatFromH264ToAVI(
                          0, QString::fromLocal8Bit(recording.FilePath), target, 0),
                      1);
            // Matches success (1000 or more) and failure (negative) alike, so a failed conversion
            // ends the wait at once. The count of negative values below then tells the two apart.
            auto ended = [](const Event& e) {
                return e.category == EVENT_CAT_VIDEO && e.type == EVENT_AVI_PROGRESS && (e.value >= 1000 || e.value < 0);
            };
            ASSERT_TRUE(events.WaitFor(ended, 1, mark));
            ASSERT_EQ(events.Count([](const Event& e) {
                          return e.category == EVENT_CAT_VIDEO && e.type == EVENT_AVI_PROGRESS && e.value < 0;
                      }, mark),
                      0u);
            AVFormatContext* context = nullptr;
            ASSERT_EQ(avformat_open_input(&context, target.toLocal8Bit().constData(), nullptr, nullptr), 0);
            // From here on the checks are not fatal, so that avformat_close_input is reached
            // whatever they find.
            EXPECT_GE(avformat_find_stream_info(context, nullptr), 0);
            EXPECT_STREQ(context->iformat->name, "avi");
            int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            EXPECT_GE(video, 0);
            if (video >= 0) {
                const AVCodecParameters* p = context->streams[video]->codecpar;
                EXPECT_EQ(p->codec_id, AV_CODEC_ID_H264);
                EXPECT_EQ(p->width, 704);
                EXPECT_EQ(p->height, 576);
                AVPacket* packet = av_packet_alloc();
                int frames = 0;
                while (av_read_frame(context, packet) >= 0) {
                    // The comparison adds 1 for a packet of the video stream and 0 for one of
                    // another stream.
                    frames += packet->stream_index == video;
                    // av_read_frame gives the packet a reference to its data, which has to be
                    // released before the packet is used for the next read.
                    av_packet_unref(packet);
                }
                av_packet_free(&packet);
                // 75 frames: the shortest span accepted for the recording, 3 seconds, at 25
                // pictures a second.
                EXPECT_GE(frames, 3 * 25) << "frames in the AVI";
            }
            avformat_close_input(&context);
        }))
        return;

    if (!Step("read and write one configuration record of each kind", [&] {
            const int writesBefore = ConfigWrites(*sim, 0);
            for (const ConfigKind& kind : kConfigKinds) {
                SCOPED_TRACE(kind.name);
                // Waits for the event that answers one request for this device and record type and
                // returns a copy of it. If none comes, the check fails and the caller gets a
                // default Event.
                auto answer = [&](int eventType, size_t mark) {
                    Event found;
                    EXPECT_TRUE(events.WaitFor(
                        [&](const Event& e) {
                            if (e.category == EVENT_CAT_CONFIG && e.type == eventType && e.device == ids[0] &&
                                e.value == kind.type) {
                                found = e;
                                return true;
                            }
                            return false;
                        },
                        1, mark));
                    return found;
                };
                // A filling of 0xEE makes a read that reports success but writes nothing visible
                // in the comparison below.
                QByteArray first(kind.size, '\xEE');
                size_t mark = events.Size();
                ASSERT_EQ(Tessel_Client_GetDeviceConfig(ids[0], 0, kind.type, first.data(), kind.size, 0), 1);
                EXPECT_EQ(answer(EVENT_CONFIG_READ, mark).extra, API_SUCCESS);
                EXPECT_NE(first, QByteArray(kind.size, '\xEE')) << "the read filled nothing";

                mark = events.Size();
                // Writes back exactly what was read, so the device keeps its settings while its
                // count of writes still goes up by one.
                ASSERT_EQ(Tessel_Client_SetDeviceConfig(ids[0], 0, kind.type, first.constData(), kind.size), 1);
                const Event saved = answer(EVENT_CONFIG_SAVED, mark);
                // A save carries its result in data1, whereas a read carries it in extra.
                EXPECT_EQ(saved.data1, intptr_t(API_SUCCESS));
                EXPECT_EQ(events.Count([&](const Event& e) {
                              return e.category == EVENT_CAT_CONFIG && e.type == EVENT_CONFIG_FAILURE;
                          }, mark),
                          0u);

                // Filled with zeros and not with 0xEE again: a byte that neither read fills
                // differs between the two buffers and fails the comparison.
                QByteArray again(kind.size, '\0');
                mark = events.Size();
                ASSERT_EQ(Tessel_Client_GetDeviceConfig(ids[0], 0, kind.type, again.data(), kind.size, 0), 1);
                EXPECT_EQ(answer(EVENT_CONFIG_READ, mark).extra, API_SUCCESS);
                if (kind.type == 35)  // the device's clock runs on between the reads
                    EXPECT_EQ(WithoutGeneralClock(again), WithoutGeneralClock(first));
                else
                    EXPECT_EQ(again, first) << "the record read after the write differs";
            }
            EXPECT_EQ(ConfigWrites(*sim, 0), writesBefore + int(std::size(kConfigKinds)));
        }))
        return;

    if (!Step("search the LAN", [&] {
            ASSERT_EQ(Tessel_Client_SearchDevice(0, nullptr, 0, 2000), 0);
            // Both devices of the device protocol answer the search. Added
            // already, they told their serials and MACs at their logins: the
            // library knows the answers as theirs and offers neither again.
            for (int i = 0; i < 2; ++i) {
                const std::string address = sim->Address(i);
                Tessel_DeviceInfo device{};
                ASSERT_EQ(Tessel_Client_GetDeviceInfo(ids[size_t(i)], &device), 1);
                // Twelve zeros stand for a MAC that is not known. It is checked first because the
                // MAC is part of the identifier the search result is looked up by.
                EXPECT_STRNE(device.MAC, "000000000000") << "device " << i + 1 << " told no MAC";
                const QString identifier = QString::fromLatin1(device.Clound) + '_' + QString::fromLatin1(device.MAC);
                Tessel_LanDeviceInfo lan{};
                // The lookup is repeated because the answers may come in after SearchDevice has
                // returned. The address is compared only once the lookup has succeeded and filled
                // lan.
                EXPECT_TRUE(WaitUntil([&] {
                    return Tessel_Client_GetLanDeviceInfo(identifier, &lan) == 1 && address == lan.Adress;
                }, 30000)) << "device " << i + 1 << " at " << address << " was not found";
            }
        }))
        return;

    if (!Step("query the device log", [&] {
            const size_t mark = events.Size();
            const int64_t now = int64_t(std::time(nullptr));
            EXPECT_EQ(Tessel_Client_QueryDeviceLogInfo(ids[0], 0, 0, now - 2 * 86400, now, 0), 0);
            // The entries are counted only once this event has come, from all that arrived since
            // the mark.
            ASSERT_TRUE(events.WaitFor(Is(EVENT_CAT_CONFIG, EVENT_DEVICE_LOG_BUTTON), 1, mark));
            size_t entries = 0;
            for (const Event& e : events.Since(mark)) {
                if (e.category != EVENT_CAT_CONFIG || e.type != EVENT_DEVICE_LOG || e.value < 1)
                    continue;
                ++entries;
                // The size is checked before the cast; with a shorter record the fields below
                // would be read from beyond its end.
                ASSERT_EQ(e.record.size(), int(sizeof(Tessel_LogInfo)));
                const auto* log = reinterpret_cast<const Tessel_LogInfo*>(e.record.constData());
                EXPECT_GE(log->Year, 2000);
                EXPECT_TRUE(log->Month >= 1 && log->Month <= 12);
            }
            EXPECT_GE(entries, 1u);
        }))
        return;

    if (!Step("an alarm raised in the simulator reaches the callback as (7, t)", [&] {
            // Motion on channel 0 of device 2, shown in window 1: the event
            // names the window and carries the state (0 begins, 1 ends).
            for (int state : {0, 1}) {
                // A new mark for each state, so the event of the beginning cannot stand in for
                // that of the end.
                const size_t mark = events.Size();
                ASSERT_TRUE(sim->Command(QString("alarm 2 0 4 %1").arg(state == 0 ? "begin" : "end")).endsWith("ok\n"));
                EXPECT_TRUE(events.WaitFor(
                    [&](const Event& e) {
                        return e.category == EVENT_CAT_ALARM && e.type == ALARM_MOTION && e.device == 1 &&
                               e.data1 == state;
                    },
                    1, mark))
                    << "no (7, " << ALARM_MOTION << ") for window 1 with state " << state;
            }
        }))
        return;

    if (!Step("kill and restart the simulator: every device logs in again", [&] {
            sim->Kill();
            // Taken after the kill and before the restart, so only logins at the new process can
            // satisfy the wait.
            const size_t mark = events.Size();
            QString why;
            ASSERT_TRUE(sim->Restart(&why)) << why.toStdString();
            ExpectAllLogIn(mark);
            // The new simulator process took a login of each device.
            for (int i = 0; i < sim->DeviceCount(); ++i)
                EXPECT_TRUE(WaitUntil([&] { return DevsimLogins(*sim, i) >= 1; }, 60000))
                    << "device " << i + 1 << ": " << sim->Command(QString("status %1").arg(i + 1)).constData();
            for (int w = 0; w < 4; ++w) {
                // The sink goes on counting from before the kill, so the present count is the
                // base: with 400 shown, the window must get past 425. The test does not call
                // StartPreview again; the library has to bring the pictures back by itself.
                const int shown = Tovarin_SinkFrameCount(LiveHandle(w));
                EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(LiveHandle(w)) > shown + 25; }, 120000))
                    << "window " << w << " did not play again";
            }
        }))
        return;

    if (!Step("shut down and start again: the same devices, recordings and settings", [&] {
            // The round-robin time 17 and the plan from 3600 to 7200 are set right before the
            // shutdown, so finding them below shows that they were kept from one run to the next.
            ASSERT_EQ(Tessel_Client_SetRoundRobinTime(17), 1);
            RecordPlanSection plan{2, 1, 1, 3600, 7200};
            ASSERT_EQ(Tessel_Client_SetRecordPlan(&plan), 1);
            std::vector<Tessel_DeviceInfo> before(4);
            int count = 0;
            ASSERT_EQ(Tessel_Client_GetDeviceList(1, before.data(), &count), 4);
            for (int w = 0; w < 4; ++w)
                Tessel_Client_StopPreview(w);
            ASSERT_EQ(Tessel_Client_UnInit(), 0);

            // Taken after UnInit, so that logins of the first run do not count for the second.
            const size_t mark = events.Size();
            StartLibrary();
            std::vector<Tessel_DeviceInfo> after(4);
            // No device is added after the restart: the list has to come from what the library
            // kept. The IDs must be the same too, since ExpectAllLogIn at the end still looks for
            // the old ones.
            ASSERT_EQ(Tessel_Client_GetDeviceList(1, after.data(), &count), 4);
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(after[i].ID, before[i].ID);
                EXPECT_STREQ(after[i].Adress, before[i].Adress);
                EXPECT_EQ(after[i].Port, before[i].Port);
                EXPECT_EQ(after[i].DevFac, before[i].DevFac);
                EXPECT_STREQ(after[i].PassWord, before[i].PassWord);
            }
            char path[256] = {};
            ASSERT_EQ(Tessel_Client_RecordPath(path, 0), 1);
            EXPECT_EQ(QString::fromLocal8Bit(path), recordRoot);
            EXPECT_EQ(Tessel_Client_GetRoundRobinTime(), 17);
            RecordPlanSection kept{};
            EXPECT_EQ(Tessel_Client_GetRecordPlan(2, &kept), 1);
            EXPECT_EQ(kept.StartTime, 3600);
            EXPECT_EQ(kept.EndTime, 7200);
            Tessel_RecordInfo* records = nullptr;
            // Fatal on purpose of the next lines: they index the array with recordsToday - 1,
            // which is valid only if the count is right.
            ASSERT_EQ(Tessel_Client_QureyRecordByDate(Today(), &records), recordsToday);
            EXPECT_STREQ(records[recordsToday - 1].FilePath, recording.FilePath);
            EXPECT_EQ(records[recordsToday - 1].StartTime, recording.StartTime);
            delete[] records;
            ExpectAllLogIn(mark);
        }))
        return;
}

}  // namespace
