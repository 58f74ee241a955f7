// The record list and its row widgets on the real library: the rows' texts,
// the buttons of a sorted list, the conversion reports, a conversion started
// from the save dialog and run by the library, the progress painting.
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <ctime>

#include "CItemOperationWidget.h"
#include "CItemProcessbarDelegate.h"
#include "CPlaybackRecordListDlg.h"
#include "H264Fixture.h"
#include "OperatorSettings.h"
#include "RecordListTestSupport.h"

namespace {

// Feeds records into a CPlaybackRecordList through onRecordSearched and reads back its cells,
// model roles and row buttons. Conversion states arrive through onUpdateConverFilePos, called by
// the tests themselves, or come from a real conversion of an encoded clip; they change the row's
// state, its button and the progress text. In RecordListTest the shared ListServices supplies the
// save dialog's answers and notes what was asked and which files were to be shown. The progress
// painter, the button container and the dialog without devices are tested apart from that flow.
const QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

// Built from local time, so the expected text "2024-03-15,08:15:00" does not depend on the time
// zone of the machine, as long as the list formats in local time too.
const qint64 kBegin = QDateTime(QDate(2024, 3, 15), QTime(8, 15, 0)).toSecsSinceEpoch();

// Device 7 and channel 3 are fixed and differ from the window numbers used below, except for
// window 3, so a mix-up of these fields shows in the checks. source goes into Reserved, and a
// value of 1 gives a row without buttons.
Tessel_RecordInfo Record(int wnd, int type, qint64 length, int sizeKb, const QString& path = QString(),
                         int source = 0)
{
    Tessel_RecordInfo r{};
    r.DeviceID = 7;
    r.Channel = 3;
    r.WndNo = wnd;
    r.Reserved = source;
    r.RecordType = type;
    r.FileSize = sizeKb;
    const QByteArray bytes = path.toLocal8Bit();
    // At most 255 bytes are copied and no terminator is written; the zeroes from r{} end the path.
    memcpy(r.FilePath, bytes.constData(), size_t(qMin(bytes.size(), 255)));
    r.StartTime = kBegin;
    r.EndTime = kBegin + length;
    return r;
}

QImage IconImage(const QIcon& icon)
{
    // QIcon has no comparison of its own, so icons are compared as images of one size and one
    // pixel format.
    return icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage SkinImage(const char* image)
{
    return IconImage(QIcon(skinPath() + QLatin1String(image)));
}

}  // namespace

class RecordListTest : public BridgeTest {
protected:
    // list is a fixture member and thus already constructed here, before the user name is set. It
    // is shown because the tests click in its viewport and check the visibility and geometry of
    // the row widgets.
    void SetUp() override
    {
        BridgeTest::SetUp();
        g_currentUserName = QStringLiteral("admin");
        list.resize(1000, 360);
        list.show();
    }
    void TearDown() override
    {
        // The user name is a global and would otherwise leak into the next test.
        g_currentUserName.clear();
        BridgeTest::TearDown();
    }
    // A missing key gives an empty string, which the test without an AVI folder relies on.
    QString operatorValue(const char* key)
    {
        return QSettings(operatorConfigPath(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    }

    // Declared before list, so it is constructed earlier and destroyed later, and is there for the
    // list's whole life.
    ListServices services;
    CPlaybackRecordList list;
};

TEST_F(RecordListTest, RowsShowTheTextsAndButtonsOfTheirRecords)
{
    const QStringList headers{"Channel Name", "Record Type", "Begin Time", "End Time", "Record Length", "Operation"};
    // Five widths for six columns: the last one is stretched and has no given width.
    const int widths[] = {100, 100, 150, 150, 120};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(list.model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
    // The given widths, grown where this platform's fonts would cut a header.
    QHeaderView* header = list.tableView()->horizontalHeader();
    for (int c = 0; c < 5; ++c) {
        EXPECT_GE(list.tableView()->columnWidth(c), widths[c]) << c;
        EXPECT_GT(list.tableView()->columnWidth(c), header->fontMetrics().horizontalAdvance(headers[c])) << c;
    }
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "unsorted until a click";
    EXPECT_TRUE(list.tableView()->horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(list.tableView()->verticalHeader()->isHidden());

    // The cases sit on the limits. 1024 KB is still shown in KB and 1025 becomes 1.0MB; 1048576 KB
    // is still 1024.0MB and one more becomes 1.0GB. Lengths are cut to whole units of the largest
    // one that fits: 59 stays in seconds, 60 is 1 minute, 3599 is 59 minutes and 7199 is 1 hour.
    // The channel name is the window number plus one. Type 4 has an empty name, and the unknown
    // type 9 shows its number.
    struct Case {
        int wnd, type;
        qint64 length;
        int size;
        const char *channel, *typeName, *lengthText;
    } const cases[] = {
        {0, 5, 59, 1024, "Channel1", "Manual", "59Seconds,1024KB"},
        {2, 3, 60, 1025, "Channel3", "Regular", "1Minutes,1.0MB"},
        {1, 1, 3600, 1048576, "Channel2", "IOAlarm", "1Hours,1024.0MB"},
        {0, 2, 7199, 1048577, "Channel1", "MotionAlarm", "1Hours,1.0GB"},
        {3, 0, 30, 512, "Channel4", "All", "30Seconds,512KB"},
        {0, 4, 3599, 0, "Channel1", "", "59Minutes,0KB"},
        {0, 9, 7200, 2048, "Channel1", "9", "2Hours,2.0MB"},
    };
    // The length doubles as the file name, so "/r/60.h264" below identifies the record in row 1.
    for (const Case& c : cases)
        list.onRecordSearched(Record(c.wnd, c.type, c.length, c.size, QStringLiteral("/r/%1.h264").arg(c.length)));
    ASSERT_EQ(list.model()->rowCount(), int(std::size(cases)));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        EXPECT_EQ(CellText(list, row, 0), QLatin1String(c.channel)) << row;
        EXPECT_EQ(CellText(list, row, 1), QLatin1String(c.typeName)) << row;
        EXPECT_EQ(CellText(list, row, 2), QStringLiteral("2024-03-15,08:15:00")) << row;
        EXPECT_EQ(CellText(list, row, 4), QLatin1String(c.lengthText)) << row;
        EXPECT_EQ(list.tableView()->rowHeight(row), 25);

        QAbstractButton* go = list.rowButton(row, CPlaybackRecordList::kGoToFile);
        QAbstractButton* avi = list.rowButton(row, CPlaybackRecordList::kToAvi);
        ASSERT_TRUE(go && avi) << row;
        // Every record takes a block of four ids, with "Go to File" at offset 0 and the conversion
        // at offset 2. Row and order of adding agree here because nothing has been sorted yet.
        EXPECT_EQ(list.buttonGroup()->id(go), 4 * row);
        EXPECT_EQ(list.buttonGroup()->id(avi), 4 * row + 2);
        EXPECT_EQ(go->toolTip(), QStringLiteral("Go to File"));
        EXPECT_EQ(avi->toolTip(), QStringLiteral("H264 to AVI"));
        EXPECT_EQ(go->objectName(), QStringLiteral("EditDeviceButton"));
        EXPECT_EQ(go->size(), QSize(22, 22));
        EXPECT_EQ(IconImage(go->icon()), SkinImage("/button/flag.png"));
        EXPECT_EQ(IconImage(avi->icon()), SkinImage("/button/h264ToAVI_OK.png"));
        EXPECT_EQ(go->parentWidget()->objectName(), QStringLiteral("ItemOperationWidget"));
    }
    EXPECT_EQ(CellText(list, 1, 3), QStringLiteral("2024-03-15,08:16:00"));
    // Each container sits in its row's "Operation" cell, its buttons side by side from the left.
    QCoreApplication::processEvents();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const QWidget* container = list.tableView()->indexWidget(list.model()->index(row, 5));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->geometry(), list.tableView()->visualRect(list.model()->index(row, 5))) << row;
        EXPECT_TRUE(container->isVisible()) << row;
        EXPECT_EQ(list.rowButton(row, CPlaybackRecordList::kGoToFile)->geometry().topLeft(), QPoint(0, 1)) << row;
        // With no spacing between them, the second button starts where the first, 22 pixels wide,
        // ends.
        EXPECT_EQ(list.rowButton(row, CPlaybackRecordList::kToAvi)->geometry().left(), 22) << row;
    }

    // The whole record rides on the first cell.
    const QModelIndex first = list.model()->index(1, 0);
    // kChannelRole holds the window number, 2 for this record; the device number 7 and the channel
    // 3 are under kFirstRole and kSecondRole.
    EXPECT_EQ(first.data(CPlaybackRecordList::kChannelRole).toInt(), 2);
    EXPECT_EQ(first.data(CPlaybackRecordList::kFirstRole).toInt(), 7);
    EXPECT_EQ(first.data(CPlaybackRecordList::kSecondRole).toInt(), 3);
    EXPECT_EQ(first.data(CPlaybackRecordList::kTypeRole).toInt(), 3);
    EXPECT_EQ(first.data(CPlaybackRecordList::kBeginRole).toLongLong(), kBegin);
    EXPECT_EQ(first.data(CPlaybackRecordList::kEndRole).toLongLong(), kBegin + 60);
    EXPECT_EQ(first.data(CPlaybackRecordList::kSizeRole).toInt(), 1025);
    EXPECT_EQ(first.data(CPlaybackRecordList::kSourceRole).toInt(), 0);
    EXPECT_EQ(first.data(CPlaybackRecordList::kFileRole).toString(), QStringLiteral("/r/60.h264"));

    // A record of another source gets an empty container.
    list.onRecordSearched(Record(0, 5, 10, 10, QStringLiteral("/r/remote.h264"), 1));
    const int remote = list.model()->rowCount() - 1;
    QWidget* container = list.tableView()->indexWidget(list.model()->index(remote, 5));
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->findChildren<QAbstractButton*>().isEmpty());

    // A double click plays the row's record; Play without a selection refuses.
    QSignalSpy played(&list, &CPlaybackRecordList::playRecords);
    const QRect cell = list.tableView()->visualRect(list.model()->index(1, 2));
    QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list.tableView()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(played.count(), 1);
    const auto records = played[0][0].value<QList<Tessel_RecordInfo>>();
    ASSERT_EQ(records.size(), 1);
    const Tessel_RecordInfo expected = Record(2, 3, 60, 1025, QStringLiteral("/r/60.h264"));
    // Compared byte by byte, so every field has to survive the way through the model, including
    // the zero bytes behind the path.
    EXPECT_EQ(0, memcmp(&records[0], &expected, sizeof expected));
    list.tableView()->clearSelection();
    QSignalSpy stopped(&list, &CPlaybackRecordList::playbackStoped);
    // With no row selected, the call must both show the toast and emit playbackStoped once.
    list.onPlayRecord(0);
    EXPECT_EQ(ToastText(), QStringLiteral("Please select a record file!"));
    EXPECT_EQ(stopped.count(), 1);

    // Clearing takes the buttons out of the group at once.
    list.onClearRecordList();
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_TRUE(list.buttonGroup()->buttons().isEmpty());
    // The new record takes row 0 again. Its button must open its own file, so no record from
    // before the clearing may still answer for that row.
    list.onRecordSearched(Record(0, 5, 1, 1, QStringLiteral("/r/again.h264")));
    Click(list.rowButton(0, CPlaybackRecordList::kGoToFile));
    EXPECT_EQ(services.shown, QStringList{QStringLiteral("/r/again.h264")});
}

TEST_F(RecordListTest, AfterASortARowsButtonsActOnItsOwnRecording)
{
    // The space and the semicolon have to reach services.shown unchanged, as part of one path.
    const char* files[] = {"/r/b dir/b.h264", "/r/c;rm -rf x.h264", "/r/a.h264"};
    // Adds Channel2, Channel3 and Channel1, an order that differs from both the ascending and the
    // descending one, so either sort moves rows.
    const int wnds[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
        list.onRecordSearched(Record(wnds[i], 5, 10, 10, QString::fromUtf8(files[i])));
    // Two clicks on the first header: ascending, then descending channel names.
    QHeaderView* header = list.tableView()->horizontalHeader();
    const QPoint section(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    EXPECT_EQ(CellText(list, 0, 0), QStringLiteral("Channel1"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    ASSERT_EQ(CellText(list, 0, 0), QStringLiteral("Channel3"));
    ASSERT_EQ(CellText(list, 2, 0), QStringLiteral("Channel1"));

    // Row 0 now holds the record added second: its buttons still carry id 4 and 6.
    EXPECT_EQ(list.buttonGroup()->id(list.rowButton(0, CPlaybackRecordList::kToAvi)), 6);
    // For each row after the descending sort, the position at which its record was added: Channel3
    // came second, Channel2 first and Channel1 third.
    const int added[] = {1, 0, 2};
    for (int row = 0; row < 3; ++row) {
        // Emptied for each row, so the comparison sees just the file from this click.
        services.shown.clear();
        Click(list.rowButton(row, CPlaybackRecordList::kGoToFile));
        const QString file = list.model()->index(row, 0).data(CPlaybackRecordList::kFileRole).toString();
        EXPECT_EQ(services.shown, QStringList{file}) << row;
        EXPECT_EQ(file, QString::fromUtf8(files[added[row]])) << row;
    }
    // A finished conversion reported for the record now in row 2 swaps that row's button.
    list.onUpdateConverFilePos(1000, QStringLiteral("/r/a.h264"), QStringLiteral("/out/a.avi"));
    EXPECT_EQ(RowState(list, 2), 1000);
    EXPECT_EQ(RowState(list, 0), 0);
    services.shown.clear();
    Click(list.rowButton(2, CPlaybackRecordList::kToAvi));
    EXPECT_EQ(services.shown, QStringList{QStringLiteral("/out/a.avi")});
    EXPECT_TRUE(services.asked.isEmpty());
}

TEST_F(RecordListTest, ConversionReportsDriveTheRowAndItsButton)
{
    const QString file = QStringLiteral("/r/x.h264");
    const QString avi = QStringLiteral("/out/x.avi");
    list.onRecordSearched(Record(0, 5, 10, 10, QStringLiteral("/r/other.h264")));
    list.onRecordSearched(Record(0, 5, 10, 10, file));
    QAbstractButton* button = list.rowButton(1, CPlaybackRecordList::kToAvi);
    ASSERT_NE(button, nullptr);
    // The length cell carries the state under Qt::UserRole, which is where the progress delegate
    // reads it. It is checked beside RowState because a report has to update both.
    auto lengthState = [&] { return list.model()->index(1, 4).data(Qt::UserRole).toInt(); };

    // Progress: only the state and its painting change; a click does nothing.
    list.onUpdateConverFilePos(500, file, avi);
    EXPECT_EQ(RowState(list, 1), 500);
    EXPECT_EQ(lengthState(), 500);
    EXPECT_EQ(RowState(list, 0), 0) << "another row's recording";
    EXPECT_EQ(CItemProcessbarDelegate::progressText(CellText(list, 1, 4), lengthState()),
              QStringLiteral("10Seconds,10KB(50%)"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("H264 to AVI"));
    Click(button);
    EXPECT_TRUE(services.asked.isEmpty());
    EXPECT_TRUE(services.shown.isEmpty());
    // A path that belongs to no row must leave the states alone, so row 1 stays at 500.
    list.onUpdateConverFilePos(700, QStringLiteral("/r/unknown.h264"), avi);
    EXPECT_EQ(RowState(list, 1), 500);

    // Failure: a new start is offered.
    list.onUpdateConverFilePos(-1, file, avi);
    EXPECT_EQ(lengthState(), -1);
    EXPECT_EQ(button->toolTip(), QStringLiteral("H264 to AVI"));
    EXPECT_EQ(ToastText(), QStringLiteral("Backup the Record Failed,please try again!"));

    // Waiting: the button cancels through the library, which takes it back.
    list.onUpdateConverFilePos(-2, file, avi);
    EXPECT_EQ(lengthState(), -2);
    EXPECT_EQ(CItemProcessbarDelegate::stateLabel(lengthState()), QStringLiteral("Waiting"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Cancel"));
    EXPECT_EQ(IconImage(button->icon()), SkinImage("/button/h264ToAVI_Cancel.png"));
    // In the waiting state the same button cancels instead of starting: both states return to 0
    // and the tooltip and icon go back to the conversion, without a save dialog.
    Click(button);
    EXPECT_EQ(RowState(list, 1), 0);
    EXPECT_EQ(lengthState(), 0);
    EXPECT_EQ(button->toolTip(), QStringLiteral("H264 to AVI"));
    EXPECT_EQ(IconImage(button->icon()), SkinImage("/button/h264ToAVI_OK.png"));
    EXPECT_EQ(ToastText(), QStringLiteral("Cancel Backup Success!"));
    EXPECT_TRUE(services.asked.isEmpty());

    // Finished: the button shows the AVI file.
    list.onUpdateConverFilePos(1000, file, avi);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Go to File"));
    EXPECT_EQ(IconImage(button->icon()), SkinImage("/button/flag.png"));
    EXPECT_EQ(ToastText(), QStringLiteral("Backup the Record Success!"));
    // The AVI path is kept on the row's first cell, and the next click opens that file instead of
    // the recording.
    EXPECT_EQ(list.model()->index(1, 0).data(CPlaybackRecordList::kAviRole).toString(), avi);
    Click(button);
    EXPECT_EQ(services.shown, QStringList{avi});
}

TEST_F(RecordListTest, AConversionStartsFromTheSaveDialogAndTheLibraryRunsIt)
{
    const QString recording = home.file("20240315081500000.h264");
    // The clip has 50 frames, the number of video packets expected in the finished AVI.
    const fixture::Clip clip = fixture::EncodeClip(320, 240, 50);
    ASSERT_TRUE(fixture::WriteFile(recording.toStdString(), fixture::FramedClip(clip, std::time(nullptr))));
    const QString folder = home.file("avi");
    // A second folder, different from the stored one, makes it visible whether a choice has
    // changed the setting.
    const QString chosenFolder = home.file("chosen");
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(chosenFolder));
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so the permissions below apply to an existing file.
    QSettings(operatorConfigPath(), QSettings::IniFormat).setValue("SaveFilePath/H264ToAVIPath", folder);
    // A file left readable to others (written by hand, say).
    ASSERT_TRUE(QFile::setPermissions(operatorConfigPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    list.onRecordSearched(Record(1, 5, 3600, 100, recording));
    QAbstractButton* button = list.rowButton(0, CPlaybackRecordList::kToAvi);

    // Closed without a name, or a name of another kind: nothing starts, nothing is kept.
    services.answers = QStringList{QString(), chosenFolder + "/clip.mp4"};
    Click(button);
    Click(button);
    ASSERT_EQ(services.asked.size(), 2);
    // The proposed name joins channel, begin and end: window 1 gives Channel2, the begin is
    // 08:15:00, and 3600 seconds later is 09:15:00. The folder comes from the operator's setting.
    EXPECT_EQ(services.asked[0], (QStringList{"Save File", folder + "/Channel2_20240315081500_20240315091500.avi",
                                             "Record(*.AVI,*.avi)"}));
    // The refused .mp4 name lay in the other folder, which must not have been stored.
    EXPECT_EQ(operatorValue("SaveFilePath/H264ToAVIPath"), folder);
    EXPECT_EQ(RowState(list, 0), 0);

    // A name ending in ".AVI": the library converts, the row follows, the folder is kept.
    const QString target = chosenFolder + "/clip.AVI";
    services.answers = QStringList{target};
    Click(button);
    // The state reaches 1000 when the conversion is finished. Up to 15 seconds are allowed, and a
    // failure prints the state it had reached.
    ASSERT_TRUE(WaitUntil([&] { return RowState(list, 0) >= 1000; }, 15000)) << RowState(list, 0);
    EXPECT_EQ(list.model()->index(0, 0).data(CPlaybackRecordList::kAviRole).toString(), target);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Go to File"));
    int codec = 0;
    EXPECT_EQ(fixture::CountVideoPackets(target.toStdString(), &codec), 50);
    EXPECT_EQ(operatorValue("SaveFilePath/H264ToAVIPath"), chosenFolder);
    // Kept through the settings layer: the operator's file is private again.
    EXPECT_EQ(QFile::permissions(operatorConfigPath()) & kGroupOrOther, QFileDevice::Permissions());

    // A recording that is gone: the toast, no conversion; the folder is still kept.
    const QString gone = home.file("gone/20240315090000000.h264");
    list.onRecordSearched(Record(0, 5, 60, 100, gone));
    // This folder is not created, and yet the setting takes it over: the choice is stored whether
    // or not the conversion can start.
    const QString otherFolder = home.file("other");
    services.answers = QStringList{otherFolder + "/gone.avi"};
    Click(list.rowButton(1, CPlaybackRecordList::kToAvi));
    EXPECT_EQ(ToastText(), QStringLiteral("Record file not found"));
    // The condition cannot come true, so this is a pause of 1.5 seconds with the wait loop
    // running, long enough for a wrongly started conversion to show in the row or on disk.
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(RowState(list, 1), 0);
    EXPECT_FALSE(QFile::exists(otherFolder + "/gone.avi"));
    EXPECT_EQ(operatorValue("SaveFilePath/H264ToAVIPath"), otherFolder);

    // The recording itself chosen as the target: nothing starts, nothing is said.
    const QString selfNamed = home.file("self.avi");
    ASSERT_TRUE(QFile::copy(recording, selfNamed));
    list.onRecordSearched(Record(0, 5, 60, 100, selfNamed));
    // A known toast is put up first; if it is still there at the end, neither attempt has said
    // anything.
    showFancyMessage(QStringLiteral("before"));
    // Also when reached through a link to its folder.
    const QString linked = home.file("linked");
    // The link leads back to the home folder, so linked/self.avi is the same file under another
    // path and comparing the two path texts would not reveal it.
    ASSERT_TRUE(QFile::link(home.path(), linked));
    services.answers = QStringList{selfNamed, linked + "/self.avi"};
    // Two clicks use up the two answers, first the plain path and then the one through the link.
    Click(list.rowButton(2, CPlaybackRecordList::kToAvi));
    Click(list.rowButton(2, CPlaybackRecordList::kToAvi));
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(RowState(list, 2), 0);
    EXPECT_EQ(ToastText(), QStringLiteral("before"));
    // An unchanged size shows that the source was not opened for writing and emptied.
    EXPECT_EQ(QFileInfo(selfNamed).size(), QFileInfo(recording).size());
}

TEST_F(RecordListTest, WithoutAnAviFolderTheSaveDialogStartsInTheOperatorsHome)
{
    // The file is never created: the dialog is asked for a name before the recording's existence
    // matters.
    const QString recording = home.file("20240315081500000.h264");
    list.onRecordSearched(Record(1, 5, 3600, 100, recording));
    services.answers = QStringList{QString()};
    Click(list.rowButton(0, CPlaybackRecordList::kToAvi));
    ASSERT_EQ(services.asked.size(), 1);
    EXPECT_EQ(services.asked[0][1], QDir::homePath() + "/Channel2_20240315081500_20240315091500.avi");
    EXPECT_EQ(operatorValue("SaveFilePath/H264ToAVIPath"), QString()) << "nothing chosen, nothing kept";
}

TEST_F(RecordListTest, GoToFileWithoutAFileManagerSaysSo)
{
    const QString recording = home.file("records/20240315081500000.h264");
    list.onRecordSearched(Record(0, 5, 60, 100, recording));
    services.fileManagerThere = false;
    showFancyMessage(QStringLiteral("before"));
    Click(list.rowButton(0, CPlaybackRecordList::kGoToFile));
    // The message names the folder of the recording, not the file itself.
    EXPECT_EQ(ToastText(), QStringLiteral("No file manager is there to open ") + home.file("records"));
    services.fileManagerThere = true;
    Click(list.rowButton(0, CPlaybackRecordList::kGoToFile));
    // The list was not emptied in between, so its single entry also proves that the refused click
    // noted nothing.
    EXPECT_EQ(services.shown, QStringList{recording});
}

TEST(RecordListRowWidgets, TheProgressPainterDrawsBarLabelAndPercentage)
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("1Hours,700.3MB")));
    const QModelIndex index = model.index(0, 0);
    CItemProcessbarDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 25);
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    EXPECT_EQ(delegate.sizeHint(option, index), QSize(120, 25));

    // The state goes through the model's Qt::UserRole, as in the real list. The image starts out
    // white, so pixels the delegate leaves alone can be told from painted ones.
    auto paint = [&](int state, bool selected) {
        model.setData(index, state, Qt::UserRole);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        QImage image(120, 25, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    // Counts the pure green pixels in the single line y = 2, which gives the width of the bar.
    auto greenRun = [](const QImage& image) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, 2) == qRgb(0, 255, 0);
        return n;
    };
    // In a cell 120 wide the full bar measures 115, and its width is 115 * state / 1000, cut to
    // whole pixels: 500 gives 57, 999 gives 114. Above 1000 both bar and percentage stay at their
    // full value, so 1500 looks like 1000. The percentage appears only above 10: state 10 has a
    // bar one pixel wide but no number, state 11 adds "(1%)".
    struct Case {
        int state, bar;
        const char* text;
    } const cases[] = {
        {0, 0, "1Hours,700.3MB"},           {10, 1, "1Hours,700.3MB"},           {11, 1, "1Hours,700.3MB(1%)"},
        {500, 57, "1Hours,700.3MB(50%)"},   {999, 114, "1Hours,700.3MB(99%)"}, {1000, 115, "1Hours,700.3MB(100%)"},
        {1500, 115, "1Hours,700.3MB(100%)"},
    };
    for (const Case& c : cases) {
        const QImage image = paint(c.state, false);
        EXPECT_EQ(greenRun(image), c.bar) << c.state;
        // The bar begins at x = 2: for state 10 it is a single pixel, and this is the one. For
        // state 0 the pixel has to stay white.
        EXPECT_EQ(image.pixel(2, 2), c.bar ? qRgb(0, 255, 0) : qRgb(255, 255, 255)) << c.state;
        EXPECT_EQ(CItemProcessbarDelegate::progressText(index.data().toString(), c.state), QLatin1String(c.text));
        EXPECT_EQ(CItemProcessbarDelegate::barWidth(115, c.state), c.bar);
    }
    for (int state : {-1, -2}) {
        const QImage image = paint(state, false);
        // Failed and waiting rows have no proportional bar; the bar area is yellow with a red
        // label on it.
        EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 0)) << state;
        EXPECT_EQ(image.pixel(118, 23), qRgb(255, 255, 255)) << "outside the bar area";
        int red = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 120; ++x)
                red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100;
        EXPECT_GT(red, 10) << "the red label";
    }
    EXPECT_EQ(CItemProcessbarDelegate::stateLabel(-1), QStringLiteral("Failed"));
    EXPECT_EQ(CItemProcessbarDelegate::stateLabel(-2), QStringLiteral("Waiting"));
    // A selected cell keeps the highlight around and behind the bar.
    const QImage selected = paint(500, true);
    EXPECT_EQ(selected.pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(selected.pixel(118, 2), qRgb(0, 0, 200));
    EXPECT_EQ(selected.pixel(2, 2), qRgb(0, 255, 0));
}

TEST(RecordListRowWidgets, TheOperationContainerHoldsItsButtons)
{
    CItemOperationWidget container;
    EXPECT_EQ(container.objectName(), QStringLiteral("ItemOperationWidget"));
    auto* layout = qobject_cast<QHBoxLayout*>(container.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    // The layout may hold an item before the first button, so later counts are relative to this
    // one. The indexes 0 and 1 below show that buttons go in from the front, ahead of any such
    // item.
    const int empty = layout->count();
    // A null button is ignored and adds no item to the layout.
    container.addButton(nullptr);
    EXPECT_EQ(layout->count(), empty);
    // Created without a parent; addButton makes the container their parent, which then deletes
    // them.
    auto* first = new QToolButton;
    auto* second = new QToolButton;
    container.addButton(first);
    container.addButton(second);
    EXPECT_EQ(first->parentWidget(), &container);
    EXPECT_EQ(layout->count(), empty + 2);
    EXPECT_EQ(layout->indexOf(first), 0);
    EXPECT_EQ(layout->indexOf(second), 1);
}

TEST_F(RecordListTest, TheDialogWithoutDevicesHasNoChannelsAndAsksNothing)
{
    CPlaybackRecordListDlg dlg;
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dlg.channelBox()->size(), QSize(120, 30));
    // Connected before the channels are loaded, so a result that arrives during loadChannels would
    // be counted as well.
    GuiSignalLog found(client, &CClient::sig_queryRecordResult);
    dlg.loadChannels(QDate(2024, 3, 15));
    EXPECT_EQ(dlg.day(), QDate(2024, 3, 15));
    EXPECT_EQ(dlg.channelBox()->count(), 0);
    EXPECT_EQ(dlg.recordList()->model()->rowCount(), 0);
    // -1 is the index a QComboBox reports when it has no current item, as with this empty one; it
    // must not lead to a query.
    dlg.onChannelChanged(-1);
    EXPECT_EQ(found.count(), 0);
}
