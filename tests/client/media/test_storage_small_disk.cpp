// Continuous recording onto a small real file system (a tmpfs the test
// mounts; root only) with overwrite on: the record module recycles the
// oldest recordings as the disk fills, and recording goes on without an
// error and without an indexed file going missing.

#include "StorageTestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <memory>

#include "MessageCodes.h"
#include "MonitorHandle.h"
#include "RecordMdl.h"

namespace {

constexpr int kDiskMb = 72;
constexpr int kFileBytes = 1 << 20;
constexpr int kChunkBytes = 64 * 1024;
constexpr qint64 kRecordForMs = 60000;

class SmallDiskRecording : public StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting the small file system needs root";
        mountPoint = home.path() + "/small";
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const QByteArray options = "size=" + QByteArray::number(kDiskMb) + "m";
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, options.constData()) != 0)
            GTEST_SKIP() << "tmpfs did not mount: " << std::strerror(errno);
        mounted = true;
    }

    void TearDown() override
    {
        module.reset();
        CMonitorHandle::Destroy();
        StorageFixture::TearDown();
        if (mounted && ::umount(QFile::encodeName(mountPoint).constData()) != 0)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }

    // One recording file of the live module: written in chunks, then
    // reported closed (event 10) as the live module reports it.
    bool Record(const QString& folder, int serial, qint64 start, QString* error)
    {
        const QString name = QString("rec%1.h264").arg(serial, 6, 10, QChar('0'));
        QDir().mkpath(folder + "/1");
        QFile file(folder + "/1/" + name);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = file.errorString();
            return false;
        }
        const QByteArray chunk(kChunkBytes, '\x47');
        for (int written = 0; written < kFileBytes; written += kChunkBytes) {
            if (file.write(chunk) != chunk.size() || !file.flush()) {
                *error = file.errorString();
                return false;
            }
        }
        file.close();
        ClientMessage closed;
        closed.words[kWordCode] = MC_RECORD_FILE_CLOSED;
        closed.words[kWordKind] = MSG_EVENT;
        closed.words[6] = 0;
        closed.words[10] = 3;
        closed.words[11] = int32_t(start);
        closed.words[12] = int32_t(start + 9);
        const QByteArray nameText = QFile::encodeName(name);
        const QByteArray root = QFile::encodeName(folder);
        std::memcpy(&closed.words[14], nameText.constData(), size_t(nameText.size()));
        std::memcpy(&closed.words[78], root.constData(), size_t(root.size()));
        CMonitorHandle::Instance()->HandleEvent(closed);
        return true;
    }

    QString mountPoint;
    bool mounted = false;
    std::unique_ptr<CRecordMdl> module;
};

TEST_F(SmallDiskRecording, OverwriteKeepsRecordingForAMinute)
{
    SetDisks({mountPoint}, true, 0);
    std::atomic<int> stops{0};
    CRecordMdl::Hooks hooks;
    hooks.stopAllPlanRecord = [&] { ++stops; };
    module = std::make_unique<CRecordMdl>(nullptr, hooks);
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    ASSERT_TRUE(WaitUntil([&] { return store->IsRecordingAllowed(); }, 10000));
    const QString folder = store->RecordFolder();
    ASSERT_EQ(mountPoint + "/Records", folder);

    // About 4 MB/s, the disk's usable room gone in a few seconds.
    QElapsedTimer timer;
    timer.start();
    int serial = 0;
    int heldBack = 0;
    qint64 start = QDateTime(QDate(2024, 8, 1), QTime(0, 0, 0)).toSecsSinceEpoch();
    QString error;
    while (timer.elapsed() < kRecordForMs) {
        if (!store->IsRecordingAllowed()) {
            ++heldBack;
            QThread::msleep(50);
            continue;
        }
        ASSERT_TRUE(Record(store->RecordFolder(), serial, start, &error))
            << "file " << serial << ": " << error.toStdString();
        ++serial;
        start += 10;
        QThread::msleep(200);
    }
    module->StopWorkers();

    EXPECT_GT(qint64(serial) * kFileBytes, qint64(2) * kDiskMb << 20);  // written twice over
    EXPECT_GE(module->CleanupWorkerStarts(), 5);
    EXPECT_EQ(0, heldBack);
    EXPECT_EQ(0, stops.load());

    // Every recording still on the disk is indexed, and every row names a file there.
    QSet<QString> onDisk;
    QDirIterator it(folder, QStringList{"*.h264"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        onDisk << it.next();
    const QStringList indexed = IndexedPaths();
    const QSet<QString> indexedSet(indexed.begin(), indexed.end());
    EXPECT_EQ(indexed.size(), indexedSet.size());
    EXPECT_EQ(onDisk, indexedSet);
    EXPECT_FALSE(onDisk.isEmpty());
    // The newest recording survived; the oldest were recycled.
    EXPECT_TRUE(onDisk.contains(folder + QString("/1/rec%1.h264").arg(serial - 1, 6, 10, QChar('0'))));
    EXPECT_FALSE(onDisk.contains(folder + "/1/rec000000.h264"));
}

}  // namespace
