#pragma once
// The record list on the real library: the operator "admin" logged in, the
// file manager and the save-file dialog replaced by recorders, and (for the
// site tests) recordings made by simulated devices' live windows.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <ctime>
#include <memory>
#include <vector>

#include "BridgeSiteSupport.h"
#include "H264Fixture.h"
#include "PlaybackRecordings.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordListDlg.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "ShowFile.h"

// Replaces the file manager and the save-file dialog while it lives.
class ListServices {
public:
    ListServices()
    {
        platform::SetFileShower([this](const QString& file) {
            if (!fileManagerThere)
                return false;
            shown << file;
            return true;
        });
        CPlaybackRecordList::setSaveFileAsker(
            [this](QWidget*, const QString& title, const QString& proposed, const QString& filter) {
                asked << QStringList{title, proposed, filter};
                return answers.isEmpty() ? QString() : answers.takeFirst();
            });
    }
    ~ListServices()
    {
        platform::SetFileShower(nullptr);
        CPlaybackRecordList::setSaveFileAsker(nullptr);
    }
    QStringList shown;               // files shown in the file manager
    bool fileManagerThere = true;    // false: the desktop has none to show them
    QList<QStringList> asked;        // (title, proposed file, filter) of every save dialog
    QStringList answers;             // what the next save dialogs answer
};

inline void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QString ToastText()
{
    return FancyMessageBox::instance()->text();
}

// A row's text in `column`.
inline QString CellText(const CPlaybackRecordList& list, int row, int column)
{
    return list.model()->index(row, column).data().toString();
}

inline int RowState(const CPlaybackRecordList& list, int row)
{
    return list.model()->index(row, CPlaybackRecordList::kChannelColumn).data(CPlaybackRecordList::kStateRole).toInt();
}

// The video frames of a recording file: the blocks behind key and other
// video frame headers (audio blocks are skipped); -1 for a damaged file.
inline int RecordedVideoFrames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = file.readAll();
    auto word = [&](int at) {
        return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
               quint32(uchar(b[at + 3])) << 24;
    };
    int frames = 0;
    for (int at = 0; at < b.size();) {
        if (at + 8 > b.size() || b[at] != 0 || b[at + 1] != 0 || b[at + 2] != 1)
            return -1;
        const uchar kind = uchar(b[at + 3]);
        qint64 next;
        if (kind == 0xFC && at + 16 <= b.size()) {
            next = at + 16 + qint64(word(at + 12));
            ++frames;
        } else if (kind == 0xFD) {
            next = at + 8 + qint64(word(at + 4));
            ++frames;
        } else if (kind == 0xFA) {
            next = at + 8 + (quint32(uchar(b[at + 6])) | quint32(uchar(b[at + 7])) << 8);
        } else {
            return -1;
        }
        if (next > b.size())
            return -1;
        at = int(next);
    }
    return frames;
}

// A recording of `repeats` x 100 small frames, long enough to keep the
// library's converter busy while a test clicks (a conversion queued behind
// it waits); false when it could not be written.
inline bool WriteLongRecording(const QString& path, int repeats)
{
    const fixture::Clip clip = fixture::EncodeClip(160, 120, 100);
    const std::vector<uint8_t> once = fixture::FramedClip(clip, std::time(nullptr));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < repeats; ++i)
        bytes.insert(bytes.end(), once.begin(), once.end());
    return fixture::WriteFile(path.toStdString(), bytes);
}

// Simulated devices 0 and 1 live in windows 0 and 1; window 0 records twice
// and window 1 once, a few seconds each, on a record disk in the test home.
class RecordingSiteTest : public BridgeSiteTest {
protected:
    void SetUp() override
    {
        BridgeSiteTest::SetUp();
        g_currentUserName = QStringLiteral("admin");
    }
    void TearDown() override
    {
        dlg.reset();
        services.reset();
        g_currentUserName.clear();
        BridgeSiteTest::TearDown();
        tiles.clear();
    }

    void MakeRecordings()
    {
        for (int wnd = 0; wnd < 2; ++wnd) {
            tiles.push_back(std::make_unique<Tile>());
            LiveDevice(wnd, wnd, tiles.back().get());
        }
        ASSERT_TRUE(playback_test::UseRecordDisk(home.path() + QStringLiteral("/disk")));
        RecordOnce({0, 1});
        RecordOnce({0});
        ASSERT_TRUE(WaitUntil([&] { return playback_test::RecordingsClosed(QDate::currentDate(), 3); }, 10000))
            << "three recordings in the index";
    }

    // Makes the recordings, replaces the file manager and the save dialog and
    // shows the dialog at the size the playback window gives it, filled with today.
    void OpenTodaysList()
    {
        MakeRecordings();
        if (::testing::Test::HasFatalFailure())
            return;
        services = std::make_unique<ListServices>();
        dlg = std::make_unique<CPlaybackRecordListDlg>();
        dlg->resize(780, 400);
        dlg->move(40, 40);
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->loadChannels(QDate::currentDate());
    }

    // `wnds` record together for about three seconds.
    void RecordOnce(const QList<int>& wnds)
    {
        for (int wnd : wnds)
            ASSERT_TRUE(playback_test::SwitchRecording(client, wnd, true)) << "window " << wnd << " records";
        playback_test::Pass(3000);
        for (int wnd : wnds)
            ASSERT_TRUE(playback_test::SwitchRecording(client, wnd, false)) << "window " << wnd << " stops";
    }

    std::vector<std::unique_ptr<Tile>> tiles;
    std::unique_ptr<ListServices> services;
    std::unique_ptr<CPlaybackRecordListDlg> dlg;
};
