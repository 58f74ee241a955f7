// The record list dialog on recordings that simulated devices' live windows
// made: the channels of the added devices, the rows of a channel, two
// conversions (the second waits), each AVI as long as its recording, a
// waiting conversion cancelled, and a recording that is gone.
#include <QComboBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include "CPlaybackRecordListDlg.h"
#include "H264Fixture.h"
#include "OperatorSettings.h"
#include "RecordListTestSupport.h"

using RecordListSiteTest = RecordingSiteTest;

TEST_F(RecordListSiteTest, RecordingsAreListedConvertedOneAfterTheOtherAndCancelled)
{
    OpenTodaysList();
    if (HasFatalFailure())
        return;
    CPlaybackRecordList& list = *dlg->recordList();

    // One channel per added device; channel 1 has the second window's recording.
    ASSERT_EQ(dlg->channelBox()->count(), 2);
    EXPECT_EQ(dlg->channelBox()->itemText(0), QStringLiteral("Channel1"));
    EXPECT_EQ(dlg->channelBox()->itemText(1), QStringLiteral("Channel2"));
    dlg->channelBox()->setCurrentIndex(1);
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_EQ(CellText(list, 0, 0), QStringLiteral("Channel2"));
    dlg->channelBox()->setCurrentIndex(0);
    ASSERT_EQ(list.model()->rowCount(), 2);

    // Both recordings of window 0, as the index has them.
    const QRegularExpression length(QStringLiteral("^[1-5]?[0-9]Seconds,[0-9.]+(KB|MB)$"));
    QStringList recordings;
    for (int row = 0; row < 2; ++row) {
        const QModelIndex first = list.model()->index(row, 0);
        recordings << first.data(CPlaybackRecordList::kFileRole).toString();
        EXPECT_TRUE(QFile::exists(recordings.last()));
        EXPECT_EQ(CellText(list, row, 0), QStringLiteral("Channel1"));
        EXPECT_EQ(CellText(list, row, 1), QStringLiteral("Regular")) << "the record button starts the window's plan";
        const auto begin = QDateTime::fromSecsSinceEpoch(first.data(CPlaybackRecordList::kBeginRole).toLongLong());
        const auto end = QDateTime::fromSecsSinceEpoch(first.data(CPlaybackRecordList::kEndRole).toLongLong());
        EXPECT_EQ(begin.date(), QDate::currentDate());
        EXPECT_EQ(CellText(list, row, 2), begin.toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
        EXPECT_EQ(CellText(list, row, 3), end.toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
        EXPECT_TRUE(length.match(CellText(list, row, 4)).hasMatch()) << CellText(list, row, 4).toStdString();
    }
    EXPECT_NE(recordings[0], recordings[1]);

    // Both converted. A recording converts in a few milliseconds, so the
    // converter is kept busy with a long one while the buttons are clicked:
    // the rows wait in the order of their clicks, then run one after the other.
    const QString folder = home.file(QStringLiteral("avi"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString busy = home.file(QStringLiteral("busy.h264"));
    ASSERT_TRUE(WriteLongRecording(busy, 100));
    GuiSignalLog reports(client, &CClient::sig_updateConverFilePos);
    const QStringList avis{folder + "/first.avi", folder + "/second.avi"};
    services->answers = avis;
    ASSERT_EQ(client->convertRecordToAvi(0, busy, folder + "/busy.avi", 1), 1);
    Click(list.rowButton(0, CPlaybackRecordList::kToAvi));
    Click(list.rowButton(1, CPlaybackRecordList::kToAvi));
    EXPECT_EQ(RowState(list, 0), CPlaybackRecordList::kWaiting);
    EXPECT_EQ(RowState(list, 1), CPlaybackRecordList::kWaiting);
    EXPECT_EQ(list.rowButton(1, CPlaybackRecordList::kToAvi)->toolTip(), QStringLiteral("Cancel"));
    ASSERT_TRUE(WaitUntil([&] { return RowState(list, 0) >= 1000 && RowState(list, 1) >= 1000; }, 30000))
        << RowState(list, 0) << " " << RowState(list, 1);
    // The second's progress began only after the first had finished.
    int firstDone = -1, secondStarted = -1;
    for (int i = 0; i < reports.count(); ++i) {
        const int value = reports.calls[i][0].toInt();
        const QString source = reports.calls[i][1].toString();
        if (source == recordings[0] && value >= 1000 && firstDone < 0)
            firstDone = i;
        if (source == recordings[1] && value >= 0 && secondStarted < 0)
            secondStarted = i;
    }
    EXPECT_GE(firstDone, 0);
    EXPECT_GT(secondStarted, firstDone);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(list.rowButton(row, CPlaybackRecordList::kToAvi)->toolTip(), QStringLiteral("Go to File"));
        int codec = 0;
        const int frames = RecordedVideoFrames(recordings[row]);
        EXPECT_GT(frames, 25) << row;
        EXPECT_EQ(fixture::CountVideoPackets(avis[row].toStdString(), &codec), frames) << row;
        services->shown.clear();
        Click(list.rowButton(row, CPlaybackRecordList::kToAvi));
        EXPECT_EQ(services->shown, QStringList{avis[row]});
    }
    EXPECT_EQ(QSettings(operatorConfigPath(), QSettings::IniFormat).value("SaveFilePath/H264ToAVIPath").toString(),
              folder);

    // Reloaded, the rows start again; a waiting conversion is cancelled and never runs.
    dlg->loadChannels(QDate::currentDate());
    ASSERT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(RowState(list, 0), 0);
    const QStringList again{folder + "/again.avi", folder + "/cancelled.avi"};
    services->answers = again;
    ASSERT_EQ(client->convertRecordToAvi(0, busy, folder + "/busy2.avi", 1), 1);
    Click(list.rowButton(0, CPlaybackRecordList::kToAvi));
    Click(list.rowButton(1, CPlaybackRecordList::kToAvi));
    ASSERT_EQ(RowState(list, 1), CPlaybackRecordList::kWaiting);
    Click(list.rowButton(1, CPlaybackRecordList::kToAvi));
    EXPECT_EQ(RowState(list, 1), 0);
    EXPECT_EQ(ToastText(), QStringLiteral("Cancel Backup Success!"));
    EXPECT_EQ(list.rowButton(1, CPlaybackRecordList::kToAvi)->toolTip(), QStringLiteral("H264 to AVI"));
    ASSERT_TRUE(WaitUntil([&] { return RowState(list, 0) >= 1000; }, 20000));
    WaitUntil([] { return false; }, 2500);  // two passes of the library's conversion worker
    EXPECT_EQ(RowState(list, 1), 0);
    EXPECT_FALSE(QFile::exists(again[1]));

    // A recording removed behind the list's back: the toast, no conversion.
    ASSERT_TRUE(QFile::remove(recordings[1]));
    services->answers = QStringList{folder + "/gone.avi"};
    Click(list.rowButton(1, CPlaybackRecordList::kToAvi));
    EXPECT_EQ(ToastText(), QStringLiteral("Record file not found"));
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(RowState(list, 1), 0);
    EXPECT_FALSE(QFile::exists(folder + "/gone.avi"));
    services->shown.clear();
    Click(list.rowButton(0, CPlaybackRecordList::kGoToFile));
    EXPECT_EQ(services->shown, QStringList{recordings[0]});
}
