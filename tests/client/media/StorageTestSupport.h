/*
 * Gives storage tests settable free space per path, a fixture with its own operator folder, and a
 * guard that makes deletion fail. A test makes folders that act as disks, hands them to the
 * settings store and indexes small files through the storage manager. Results are read from
 * storage.db on a separate SQLite connection, so they show what reached the file and not what the
 * manager holds in memory. The managers and the settings store are singletons, so the fixture's
 * teardown ends or resets them before the next test.
 */
#pragma once
// A recording index over a temporary operator folder, record disks that are
// real folders, and a free-space answer the test sets per disk.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "DataCenter.h"
#include "DiskSpace.h"
#include "RecordSettingsStore.h"
#include "SqlLogManager.h"
#include "StorageManager.h"
#include "TestSupport.h"

// Free space per path, in MB; paths without an entry have none. Every path
// asked is noted.
class FakeFreeSpace {
public:
    // The query captures a bare pointer to this object, so the object must stay alive while
    // anything can still ask for disk space.
    FakeFreeSpace()
    {
        platform::SetDiskSpaceQuery([this](const std::string& path, platform::DiskSpace* out) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_asked << QString::fromStdString(path);
            // A path without an entry gives 0, and a negative entry is raised to 0 before the
            // unsigned cast, which would turn it into a huge number. The shift turns MB into bytes
            // after widening to 64 bits: 3 becomes 3145728.
            out->freeBytes = uint64_t(qMax<qint64>(0, m_freeMb.value(QString::fromStdString(path)))) << 20;
            out->totalBytes = out->freeBytes;
            return true;
        });
    }
    // Unhooks the query, whose captured pointer would dangle after this.
    ~FakeFreeSpace() { platform::SetDiskSpaceQuery(nullptr); }

    void Set(const QString& path, qint64 freeMb)
    {
        // The query takes the same mutex, so a test may change an answer while another thread is
        // asking.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_freeMb[path] = freeMb;
    }
    // Returns a copy in the order of asking, with repeated paths kept.
    QStringList Asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    void ClearAsked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked.clear();
    }

private:
    std::mutex m_mutex;
    QMap<QString, qint64> m_freeMb;
    QStringList m_asked;
};

class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home is a member, so it outlives TearDown and the managers are gone before it is
        // destroyed.
        operatorFolder = home.path() + "/User/operator";
        ASSERT_TRUE(QDir().mkpath(operatorFolder));
        CDataCenter::Instance()->SetOperatorFolder(operatorFolder);
        CRecordSettingsStore::Instance()->Reset();
    }

    void TearDown() override
    {
        // The storage manager ends first, while the settings and the data centre holding its
        // folder still exist.
        CStorageManager::Destroy();
        CSqlLogManager::Destroy();
        CRecordSettingsStore::Instance()->Reset();
        CDataCenter::Destroy();
    }

    // A record disk: a folder of the test home.
    QString MakeDisk(const QString& name)
    {
        const QString disk = home.path() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(disk));
        return disk;
    }

    void SetDisks(const QStringList& disks, bool isCover = true, int leaveSpaceMb = 0)
    {
        // Starts from the current settings, so fields other than these three keep their values.
        RecordSettings settings = CRecordSettingsStore::Instance()->Settings();
        settings.Disks = disks;
        settings.IsCover = isCover;
        settings.LeaveSpace = leaveSpaceMb;
        CRecordSettingsStore::Instance()->SetSettings(settings);
    }

    // A recording file of `bytes` bytes at "<folder>/<name>"; its path.
    static QByteArray WriteFile(const QString& folder, const QString& name, int bytes)
    {
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, '\x5a'));
        return QFile::encodeName(file.fileName());
    }

    static RecordFileRow Row(int wnd, int device, qint64 start, qint64 end, const QByteArray& path,
                             uint32_t sizeKb = 2)
    {
        RecordFileRow row;
        row.DevID = device;
        row.Type = CStorageManager::kManualRecordType;
        row.Channel = 1;
        row.Wnd = uint8_t(wnd);
        row.StartTime = uint32_t(start);
        row.EndTime = uint32_t(end);
        // Copies at most 255 bytes, so a longer path is cut: one of 300 bytes loses its last 45.
        std::memcpy(row.FilePath, path.constData(), size_t(qMin(path.size(), 255)));
        row.FileSize = sizeKb;
        return row;
    }

    // Indexes a file of 2 KB on the disk's record folder, one second long.
    QByteArray IndexRecording(const QString& disk, int wnd, qint64 start, const QString& name)
    {
        // Folders count from 1 while windows count from 0, so window 0 writes to Records/1. The
        // 2048 bytes match the default of 2 KB in Row.
        const QByteArray path = WriteFile(disk + "/Records/" + QString::number(wnd + 1), name, 2048);
        EXPECT_TRUE(CStorageManager::Instance()->InsertRecord(Row(wnd, 7, start, start + 1, path)));
        return path;
    }

    // A statement on a connection of the test's own, beside the manager's.
    QList<QVariantList> Select(const QString& file, const QString& sql)
    {
        QList<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "storage-test-reader");
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row << query.value(i);
                rows << row;
            }
        }
        // The block above has ended, so no database or query object still uses the connection, as
        // Qt requires before removal. The rows are plain values and stay valid.
        QSqlDatabase::removeDatabase("storage-test-reader");
        return rows;
    }

    QList<QVariantList> Index(const QString& sql) { return Select(operatorFolder + "/storage.db", sql); }

    QStringList IndexedPaths()
    {
        QStringList paths;
        for (const QVariantList& row : Index("SELECT FilePath FROM ManualRecord ORDER BY ID"))
            paths << row[0].toString();
        return paths;
    }

    TempHome home;
    QString operatorFolder;
};

// Makes a folder's files undeletable for the object's life: a read-only bind
// mount of it as root, else a folder without write permission.
class UndeletableFolder {
public:
    explicit UndeletableFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        // Root is not held back by permission bits, so it needs a mount instead.
        if (::geteuid() == 0) {
            // Two calls are needed because Linux ignores the read-only flag on the first bind; the
            // remount then applies it.
            m_mounted = ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                        ::mount(nullptr, m_folder.constData(), nullptr,
                                MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            // Undoes a bind whose remount failed, which would otherwise stay in place.
            if (!m_mounted)
                ::umount(m_folder.constData());
            ok = m_mounted;
        } else {
            // Removing a file needs write permission on its folder, not on the file itself.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            ok = true;
        }
    }
    ~UndeletableFolder()
    {
        // A lazy detach succeeds even while files below the mount are open.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
        else
            QFile::setPermissions(QFile::decodeName(m_folder),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // False when the mount was refused, so a test has to check it before expecting deletions to
    // fail.
    bool ok = false;

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
