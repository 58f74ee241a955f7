// 36 devices at once through the exported interface: every window previews
// its device's sub stream with the decode range over all of them while each
// records by hand and the log database takes rows, for 30 seconds, with one
// device removed half-way (the devices after it move one window down and
// record on there); every window records on plan too, until each plan file
// has been cut once, and the files of a window follow each other without a
// gap; then every window is closed and the library ended.
// Nothing may arrive after a close, no thread of the library may be left,
// the removed device keeps no link, and every recording file and log row
// must be found again after a fresh start.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include "E2eSite.h"
#include "TestSupport.h"
#include "TesselClient.h"
#include "tovarin.h"

using namespace e2e;

namespace {

constexpr int32_t kOpened = 0;  // the result word of a successful (2, 0)

constexpr int kWindows = kMaxDevices;
constexpr int kSubStream = 1;
constexpr int32_t kLogDevice = 777;  // the log rows of this test
constexpr int kLogRows = 300;
constexpr int kProcessWideWorkers = 2;
constexpr int kRemoved = 10;  // the device (and window) removed half-way
constexpr int kShownAfterRemoval = kWindows - 1;
// Every device records one file per window it was shown in: the devices
// after the removed one have a file in their old window and one in the next.
constexpr int kRecordings = kWindows + (kWindows - 1 - kRemoved);

uintptr_t Handle(int wnd) { return 0x5CA1E000u + uintptr_t(wnd); }

Tessel_LogInfo AlarmRow(int n)
{
    const QDateTime now = QDateTime::currentDateTime();
    Tessel_LogInfo row{};
    row.LogType = 1;     // alarm log
    row.SubLogType = 2;  // motion
    row.Year = now.date().year();
    row.Month = now.date().month();
    row.Day = now.date().day();
    row.Hour = now.time().hour();
    row.Minute = now.time().minute();
    row.Second = now.time().second();
    row.DeviceID = kLogDevice;
    row.ChannelID = n % 4;
    std::snprintf(row.Info, sizeof row.Info, "scale row %d", n);
    return row;
}

TEST(Scale, ThirtySixWindowsPreviewRecordAndCloseCleanly)
{
    ::unsetenv("DISPLAY");  // headless sinks: the player counts each window's pictures
    TempHome home;
    std::vector<SiteDevice> devices(kWindows);
    for (int i = 0; i < kWindows; ++i)
        devices[size_t(i)].password = "pw" + std::to_string(i + 1);
    DevsimProcess sim(home.file("devsim"), devices);
    QString why;
    ASSERT_TRUE(sim.Start(&why)) << why.toStdString();
    WriteLoopbackSearchTargets(sim);

    const int threadsBefore = ThreadCount();
    const QString namesBefore = ThreadNames();
    EventLog events;
    ASSERT_EQ(Tessel_Client_Init(0, &EventLog::Callback, &events), 0);
    ASSERT_EQ(Tessel_Client_UserLogin("admin", "", 0), 1);
    QByteArray root = home.file("records").toLocal8Bit();
    ASSERT_EQ(Tessel_Client_RecordPath(root.data(), 1), 1);
    const int recordsBefore = Tessel_Client_CountRecordByDate(Today());

    // As the main window does: every window registered with the sub stream
    // and the decode range over all of them before the devices log in; each
    // login then opens its device's window.
    size_t mark = events.Size();
    for (int w = 0; w < kWindows; ++w) {
        ASSERT_EQ(Tessel_Client_CreatePlayWindow(w, Handle(w), 0), 0);
        Tessel_Client_SetWndStreamType(w, kSubStream);
    }
    ASSERT_EQ(Tessel_Client_ChangedDecodePort(0, 0, kWindows - 1), 1);
    std::vector<int32_t> ids;
    for (int i = 0; i < kWindows; ++i) {
        const int id = Tessel_Client_AddDeviceByIP(0, 34567, "admin", devices[size_t(i)].password.c_str(), 0,
                                                   sim.Address(i).c_str(), 0);
        ASSERT_GE(id, 1) << "device " << i + 1;
        ids.push_back(id);
    }
    for (int i = 0; i < kWindows; ++i)
        ASSERT_TRUE(events.WaitFor(
            [&](const Event& e) {
                return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_STATUS && e.device == ids[size_t(i)] &&
                       e.value == LOGIN_STATE_LOGGED_IN;
            },
            1, 0, 180000))
            << "device " << i + 1 << " did not log in";

    for (int w = 0; w < kWindows; ++w) {
        EXPECT_TRUE(events.WaitFor(
            [&](const Event& e) {
                return e.category == EVENT_CAT_VIDEO && e.type == EVENT_VIDEO_OPENED && e.device == ids[size_t(w)] &&
                       e.value == kOpened;
            },
            1, mark, 120000))
            << "no successful (2, 0) for window " << w;
        EXPECT_TRUE(events.WaitFor(
            [&](const Event& e) {
                return e.category == EVENT_CAT_VIDEO && e.type == EVENT_RESOLUTION_CHANGED && e.device == w &&
                       e.channel == 352 && e.value == 288;
            },
            1, mark, 120000))
            << "window " << w << " reported no 352x288 picture";
        EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(Handle(w)) >= 1; }, 120000))
            << "window " << w << " showed nothing";
    }

    // 30 s of all of it: manual recordings everywhere, log rows meanwhile;
    // beside them every window records on plan onto a record disk, in files
    // of one minute.
    ASSERT_EQ(Tessel_Client_StartManualRecord(-1, 0, nullptr), 1);
    const QString planDisk = home.file("plandisk");
    ASSERT_TRUE(QDir().mkpath(planDisk));
    const QString planRoot = planDisk + "/Records";
    RecordSettings recordSettings;
    ASSERT_EQ(Tessel_Client_GetRecordSettings(&recordSettings), 1);
    recordSettings.PackageTime = 1;
    recordSettings.LeaveSpace = 0;
    recordSettings.IsCover = false;
    recordSettings.Disks = QStringList{planDisk};
    ASSERT_EQ(Tessel_Client_SetRecordSettings(&recordSettings), 1);
    for (int w = 0; w < kWindows; ++w) {
        const RecordPlanSection plan{w, 1, 1, 0, 86399};  // all day, every day
        ASSERT_EQ(Tessel_Client_SetRecordPlan(&plan), 1);
    }
    std::vector<int> shownAtStart(kWindows);
    for (int w = 0; w < kWindows; ++w)
        shownAtStart[size_t(w)] = Tovarin_SinkFrameCount(Handle(w));
    QElapsedTimer running;
    running.start();
    int rows = 0;
    bool removed = false;
    while (running.elapsed() < 30000) {
        const int due = int(qMin<qint64>(kLogRows, running.elapsed() * kLogRows / 30000 + 1));
        for (; rows < due; ++rows)
            ASSERT_EQ(Tessel_Client_WriteLocalLogInfo(AlarmRow(rows)), 1);
        if (!removed && running.elapsed() >= 15000) {
            Tessel_DeviceInfo device{};
            ASSERT_EQ(Tessel_Client_GetDeviceInfo(ids[kRemoved], &device), 1);
            const QByteArray identifier = QByteArray(device.Clound) + "_" + QByteArray(device.MAC);
            ASSERT_EQ(Tessel_Client_RemoveDeviceByID(identifier.constData(), 0), 1);
            removed = true;
        }
        QThread::msleep(50);
    }
    for (; rows < kLogRows; ++rows)
        ASSERT_EQ(Tessel_Client_WriteLocalLogInfo(AlarmRow(rows)), 1);
    ASSERT_TRUE(events.WaitFor(
        [&](const Event& e) {
            return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_REMOVED && e.device == ids[kRemoved];
        },
        1, 0, 60000));
    EXPECT_TRUE(WaitUntil([&] { return StatusNumber(sim, kRemoved, "links") == 0; }, 30000))
        << "the removed device still has links: " << sim.Command(QString("status %1").arg(kRemoved + 1)).constData();
    for (int w = 0; w < kShownAfterRemoval; ++w)
        EXPECT_GT(Tovarin_SinkFrameCount(Handle(w)), shownAtStart[size_t(w)]) << "window " << w << " stood still";

    // Every window's plan is cut: the next file goes on at the cut, from a
    // key frame, and the files of a window hold its stream without a gap.
    auto planFiles = [&](int w) {
        QStringList paths;
        const QDir folder(planRoot + "/" + QString::number(w + 1));
        for (const QString& name : folder.entryList({"*.h264"}, QDir::Files, QDir::Name))
            if (QFileInfo(folder.filePath(name)).size() > 0)
                paths << folder.filePath(name);
        return paths;
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (int w = 0; w < kShownAfterRemoval; ++w)
                if (planFiles(w).size() < 2)
                    return false;
            return true;
        },
        180000))
        << "a window's plan recording was not cut";
    // Plan recording ends with the disk list; every file of it is indexed, completed.
    recordSettings.Disks.clear();
    ASSERT_EQ(Tessel_Client_SetRecordSettings(&recordSettings), 1);
    auto planRows = [&](bool* completed) {
        Tessel_RecordInfo* list = nullptr;
        const int n = Tessel_Client_QureyRecordByDate(Today(), &list);
        QStringList rows;
        *completed = true;
        for (int i = 0; i < n; ++i) {
            const QString path = QString::fromLocal8Bit(list[i].FilePath);
            if (!path.startsWith(planRoot + "/"))
                continue;
            rows << path;
            *completed = *completed && list[i].FileSize > 0;
        }
        if (n > 0)
            delete[] list;
        rows.sort();
        return rows;
    };
    auto planFilesOnDisk = [&] {
        QStringList paths;
        QDirIterator it(planRoot, {"*.h264"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        return paths;
    };
    bool completedPlans = false;
    EXPECT_TRUE(WaitUntil([&] { return planRows(&completedPlans) == planFilesOnDisk() && completedPlans; }, 60000))
        << planRows(&completedPlans).size() << " plan rows, " << planFilesOnDisk().size() << " plan files";
    const int planRecordings = planRows(&completedPlans).size();
    // Close everything; then nothing more may come for the windows.
    mark = events.Size();
    ASSERT_EQ(Tessel_Client_StopManualRecord(-1), 1);
    for (int w = 0; w < kWindows; ++w)
        ASSERT_EQ(Tessel_Client_StopPreview(w), 1);
    for (int w = 0; w < kShownAfterRemoval; ++w)
        EXPECT_TRUE(events.WaitFor(
            [&](const Event& e) {
                return e.category == EVENT_CAT_VIDEO && e.type == EVENT_VIDEO_CLOSED && e.value == w;
            },
            1, mark, 60000))
            << "window " << w << " was not reported closed";
    // Every file is indexed from its opening: the rows are complete once
    // the closes have come.
    const int allRecordings = kRecordings + planRecordings;
    auto indexedAndCompleted = [&] {
        Tessel_RecordInfo* list = nullptr;
        const int n = Tessel_Client_QureyRecordByDate(Today(), &list);
        bool completed = n >= recordsBefore + allRecordings;
        for (int i = 0; i < n; ++i)
            completed = completed && list[i].FileSize > 0;
        if (n > 0)
            delete[] list;
        return completed;
    };
    ASSERT_TRUE(WaitUntil(indexedAndCompleted, 60000))
        << Tessel_Client_CountRecordByDate(Today()) - recordsBefore << " recordings indexed";
    for (int w = 0; w < kRemoved; ++w) {
        // The windows before the removed one kept their device: its manual
        // file (closed now) holds the whole time of the plan files.
        const QStringList manual = QDir(QString::fromLocal8Bit(root) + "/" + QString::number(w + 1))
                                       .entryList({"*.h264"}, QDir::Files, QDir::Name);
        ASSERT_EQ(manual.size(), 1) << "window " << w;
        QFile whole(QString::fromLocal8Bit(root) + "/" + QString::number(w + 1) + "/" + manual[0]);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray stream = whole.readAll();
        QByteArray series;
        std::string where;  // each file's place in the manual file, for the message
        for (const QString& path : planFiles(w)) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.startsWith(QByteArray("\0\0\1\xFC", 4))) << path.toStdString();
            series += bytes;
            where += " " + std::to_string(stream.indexOf(bytes)) + "+" + std::to_string(bytes.size());
        }
        EXPECT_GE(stream.indexOf(series), 0) << "window " << w << ": a plan file does not follow the one before;"
                                             << " at" << where << " of " << stream.size();
    }

    const size_t closed = events.Size();
    std::vector<int> shownAtClose(kWindows);
    for (int w = 0; w < kWindows; ++w)
        shownAtClose[size_t(w)] = Tovarin_SinkFrameCount(Handle(w));
    QThread::sleep(3);  // a quiet time in which anything late would show
    for (const Event& e : events.Since(closed))
        EXPECT_NE(e.category, EVENT_CAT_VIDEO) << "video event (2, " << e.type << ") for " << e.device
                                               << " after every window was closed";
    for (int w = 0; w < kWindows; ++w)
        EXPECT_EQ(Tovarin_SinkFrameCount(Handle(w)), shownAtClose[size_t(w)]) << "window " << w << " drew after its close";

    // Every recording is indexed, whole and on disk: one per device and
    // window it was shown in, and no file under the record root is left out.
    Tessel_RecordInfo* records = nullptr;
    const int count = Tessel_Client_QureyRecordByDate(Today(), &records);
    ASSERT_EQ(count, recordsBefore + allRecordings);
    std::vector<std::vector<int32_t>> devicesOfWindow(kWindows);
    QStringList indexed;
    for (int i = 0; i < count; ++i) {
        const Tessel_RecordInfo& r = records[i];
        if (QString::fromLocal8Bit(r.FilePath).startsWith(planRoot + "/"))
            continue;  // checked above
        ASSERT_TRUE(r.WndNo >= 0 && r.WndNo < kWindows) << r.FilePath;
        devicesOfWindow[size_t(r.WndNo)].push_back(r.DeviceID);
        indexed << QFileInfo(QString::fromLocal8Bit(r.FilePath)).canonicalFilePath();
        EXPECT_GT(QFileInfo(QString::fromLocal8Bit(r.FilePath)).size(), 1024) << r.FilePath;
        EXPECT_GE(r.EndTime - r.StartTime, 5) << r.FilePath;
    }
    delete[] records;
    for (int w = 0; w < kWindows; ++w) {
        std::vector<int32_t> expected{ids[size_t(w)]};
        if (w >= kRemoved && w + 1 < kWindows)
            expected.push_back(ids[size_t(w + 1)]);
        std::vector<int32_t>& found = devicesOfWindow[size_t(w)];
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "recordings of window " << w;
    }
    QDirIterator files(QString::fromLocal8Bit(root), {"*.h264"}, QDir::Files, QDirIterator::Subdirectories);
    int onDisk = 0;
    while (files.hasNext()) {
        const QString file = QFileInfo(files.next()).canonicalFilePath();
        ++onDisk;
        EXPECT_TRUE(indexed.contains(file)) << file.toStdString() << " is not in the index";
    }
    EXPECT_EQ(onDisk, kRecordings);

    // The library's end leaves no thread of its own behind.
    ASSERT_EQ(Tessel_Client_UnInit(), 0);
    const size_t ended = events.Size();
    // Two workers outlive the library by design and are not counted: the
    // alarm handle's thread and the playback handle's position worker
    // (process-wide singletons, made once).
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threadsBefore + kProcessWideWorkers; }, 30000))
        << "before: " << namesBefore.toStdString() << "\nafter: " << ThreadNames().toStdString();
    const int threadsAfterEnd = ThreadCount();
    QThread::msleep(500);
    EXPECT_EQ(events.Size(), ended) << "a callback after the library ended";

    // A fresh start finds every recording and every log row.
    ASSERT_EQ(Tessel_Client_Init(0, &EventLog::Callback, &events), 0);
    ASSERT_EQ(Tessel_Client_UserLogin("admin", "", 0), 1);
    EXPECT_EQ(Tessel_Client_CountRecordByDate(Today()), recordsBefore + allRecordings);
    QList<Tessel_LogInfo> logged;
    const int64_t now = int64_t(std::time(nullptr));
    Tessel_Client_QueryLocalLogInfoByKey(kLogDevice, 1, 2, now - 86400, now + 86400, &logged);
    std::vector<int> seen(kLogRows);
    for (const Tessel_LogInfo& row : logged) {
        int n = -1;
        if (std::sscanf(row.Info, "scale row %d", &n) == 1 && n >= 0 && n < kLogRows)
            ++seen[size_t(n)];
    }
    for (int n = 0; n < kLogRows; ++n)
        EXPECT_EQ(seen[size_t(n)], 1) << "log row " << n;
    ASSERT_EQ(Tessel_Client_UnInit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threadsAfterEnd; }, 30000))
        << "a second start and end left threads: " << ThreadNames().toStdString();
    sim.Stop();
}

}  // namespace
