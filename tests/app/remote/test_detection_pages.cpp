// The motion, video-loss and alarm-output pages without a device: the
// region editor's grid under the mouse and its region copy, each page's byte
// contract on pattern and plausible records, the enable switches, and the
// alarm dialog's tabs for them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "CAlarmOutputConfig.h"
#include "CAlarmPeriod.h"
#include "CAreaSelect.h"
#include "CFancyDialog.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "LinkageBlock.h"
#include "PageHarness.h"

namespace {

using namespace AlarmLinkage;

// Writes four bytes in the machine's own byte order at any alignment. Nothing checks the range, so
// offset + 4 must lie within the array. b.data() detaches first, so an array sharing the same
// bytes keeps its old values.
void SetInt32At(QByteArray& b, int offset, int32_t v) { memcpy(b.data() + offset, &v, 4); }

// ---- the region editor ----

class RegionGrid : public ::testing::Test {
protected:
    // Hands a rows x columns region in and shows the editor, as the motion page does.
    void Open(int rows, int columns, const QVector<uint32_t>& masks)
    {
        // Rows without a mask stay zero. The buffer dies when Open returns while the tests go on
        // reading cells and masks, so the editor has to work from its own copy.
        QByteArray bits(CAreaSelect::kRegionBytes, '\0');
        for (int i = 0; i < masks.size(); ++i)
            SetInt32At(bits, 4 * i, int32_t(masks[i]));
        editor.setRegion(rows, columns, reinterpret_cast<const uint8_t*>(bits.constData()));
        editor.show();
    }
    // Uses the grid's present layout, so the region must already be set: the same row and column
    // lie elsewhere in a 12 x 16 grid than in a 4 x 32 one.
    QPoint Centre(int row, int column) { return grid()->cellRect(row, column).center(); }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // sendEvent delivers before it returns, so a test can check the cells on the next line
        // without running an event loop.
        QMouseEvent e(type, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(grid(), &e);
    }
    void Press(int row, int column) { Send(QEvent::MouseButtonPress, Centre(row, column), Qt::LeftButton, Qt::LeftButton); }
    // Takes a pixel position rather than a cell, so that a test can leave the grid or move by less
    // than a cell.
    void MoveTo(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    // The held buttons are those still down after the event, hence none here, while a press counts
    // its own button.
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // There is a single move, straight to the end cell. The rectangle must therefore come from the
    // press and the present position, not from the cells passed on the way.
    void Drag(int r0, int c0, int r1, int c1)
    {
        Press(r0, c0);
        MoveTo(Centre(r1, c1));
        Release(Centre(r1, c1));
    }
    int Selected()
    {
        int n = 0;
        for (int i = 0; i < grid()->rows(); ++i)
            for (int j = 0; j < grid()->columns(); ++j)
                n += grid()->cell(i, j) != 0;
        return n;
    }
    CMotionDetectArea* grid() { return editor.grid(); }
    QToolButton* Button(const char* name) { return editor.findChild<QToolButton*>(QLatin1String(name)); }

    // GoogleTest builds a fixture for each test, so no region, picture or selection carries over
    // from one test to the next.
    CAreaSelect editor;
};

TEST_F(RegionGrid, FormAndAGridOfTwoRowsShownAndTakenBackUnchanged)
{
    EXPECT_EQ(QStringLiteral("Area Selection Setting"), editor.windowTitle());
    EXPECT_EQ(QSize(470, 270), grid()->size());
    EXPECT_EQ(QPoint(0, 50), grid()->pos());
    // isVisibleTo tells whether the label would show if the editor did, so it works before the
    // editor is open; isVisible would be false for every child here.
    EXPECT_FALSE(editor.findChild<QWidget*>(QStringLiteral("labelSelectArea"))->isVisibleTo(&editor));
    for (const char* name : {"toolButtonSelectAll", "toolButtonOK", "toolButtonCancel"})
        EXPECT_NE(nullptr, Button(name)) << name;
    Open(12, 16, {0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF});
    EXPECT_EQ(12, grid()->rows());
    EXPECT_EQ(16, grid()->columns());
    // Two full rows of 16 columns, the first and the last.
    EXPECT_EQ(32, Selected());
    EXPECT_TRUE(grid()->cell(0, 15) && grid()->cell(11, 0) && !grid()->cell(5, 5));
    Button("toolButtonOK")->click();
    EXPECT_FALSE(editor.isVisible());
    // The masks are read after OK has closed the window, so they come from the editor's copy:
    // 0xFFFF is bits 0 to 15, one for each of the 16 columns.
    EXPECT_EQ(0xFFFFu, editor.rowMask(0));
    EXPECT_EQ(0u, editor.rowMask(5));
    EXPECT_EQ(0xFFFFu, editor.rowMask(11));
}

TEST_F(RegionGrid, ClicksToggleAndDragsMarkOrClearTheirRectangle)
{
    Open(12, 16, {});
    Press(4, 4);
    Release(Centre(4, 4));
    EXPECT_EQ(1, grid()->cell(4, 4));
    // The cell flips on the press itself: it is already clear before any release is sent.
    Press(4, 4);
    EXPECT_EQ(0, grid()->cell(4, 4));

    // Down and to the right: the 4 x 5 rectangle from (2, 3) to (5, 7) is marked.
    Drag(2, 3, 5, 7);
    // Rows 2 to 5 and columns 3 to 7, both ends included: 4 * 5 = 20.
    EXPECT_EQ(20, Selected());
    for (int i = 2; i <= 5; ++i)
        for (int j = 3; j <= 7; ++j)
            EXPECT_EQ(1, grid()->cell(i, j)) << i << "," << j;
    // Back up and to the left over it: cleared.
    Drag(5, 7, 2, 3);
    EXPECT_EQ(0, Selected());
    // Along one row only: cleared too, the pressed cell with it.
    Drag(2, 3, 2, 9);
    // The press marks (2, 3) for a moment, then the move along the row clears columns 3 to 9, so
    // nothing is left.
    EXPECT_EQ(0, Selected());
    // A drag that leaves the grid marks nothing until it comes back over a cell.
    Press(1, 1);
    MoveTo(QPoint(grid()->width() + 60, grid()->height() + 60));
    EXPECT_EQ(1, Selected()) << "the pressed cell only";
    MoveTo(Centre(3, 3));
    // The press at (1, 1) is still held, so coming back at (3, 3) marks the 3 x 3 rectangle
    // between them.
    EXPECT_EQ(9, Selected());
    // A small move within one cell's size is not a drag step.
    Press(8, 8);
    // A cell is about 29 by 22 pixels here (470 / 16 and 270 / 12), so three pixels off the centre
    // is still inside it.
    MoveTo(Centre(8, 8) + QPoint(3, 3));
    // The 9 cells from before and the pressed one, which the small move must neither clear nor
    // extend.
    EXPECT_EQ(10, Selected());
}

TEST_F(RegionGrid, OkRebuildsTheGridRowsAndCancelKeepsTheCopy)
{
    // Uses all 32 columns, so the top bit of the mask is in play. A signed shift or a 31-bit limit
    // would lose column 31.
    Open(4, 32, {0x80000001u, 0, 0, 0});
    EXPECT_EQ(1, grid()->cell(0, 31)) << "column 31 is bit 31";
    Press(1, 31);
    Button("toolButtonOK")->click();
    EXPECT_EQ(0x80000001u, editor.rowMask(0));
    // Row 1 was handed in as zero, so its top bit can only come from the click that OK took into
    // the copy.
    EXPECT_EQ(0x80000000u, editor.rowMask(1));

    editor.show();
    Button("toolButtonSelectAll")->click();
    EXPECT_EQ(4 * 32, Selected());
    Button("toolButtonCancel")->click();
    // Select All had marked all 128 cells on the grid, but the masks change only with OK.
    EXPECT_EQ(0x80000000u, editor.rowMask(1)) << "Cancel leaves the copy";
    editor.show();
    // Two bits of row 0 and one of row 1. Showing the editor again reloads the cells from the
    // copy, which drops what Select All had marked before the cancel.
    EXPECT_EQ(3, Selected()) << "reopened from the copy";
    Button("toolButtonCancel")->click();

    // A grid of 0 rows: the grid keeps its size and cells, and OK changes no mask.
    Open(0, 32, {});
    // These are the size and the three cells of the previous region: the grid is not rebuilt when
    // there are no rows to show.
    EXPECT_EQ(4, grid()->rows());
    EXPECT_EQ(32, grid()->columns());
    EXPECT_EQ(3, Selected());
    Press(2, 2);
    Button("toolButtonOK")->click();
    // Open handed in a region of zeros, and with no rows OK takes over neither the old cells nor
    // the one just clicked.
    for (int i = 0; i < CAreaSelect::kRegionRows; ++i)
        EXPECT_EQ(0u, editor.rowMask(i)) << i;
}

TEST_F(RegionGrid, CountsBeyondWhatTheRegionHoldsAreKeptToIt)
{
    // A non-zero fill tells copied region bytes from cleared ones and from the 0xEE the output
    // buffer starts with.
    QByteArray bits(CAreaSelect::kRegionBytes, '\x5A');
    // Each case gives the rows and columns handed in and those expected back. Negative counts
    // become 0 and large ones 32. The 4464 is 70000 - 65536, and the std::min below brings it to
    // 32 as well.
    for (auto [rows, columns, keptRows, keptColumns] :
         {std::tuple{1000, 1000, 32, 32}, {-3, 16, 0, 16}, {40, -1, 32, 0}, {70000, 8, 4464, 8}}) {
        editor.setRegion(rows, columns, reinterpret_cast<const uint8_t*>(bits.constData()));
        EXPECT_EQ(std::min(keptRows, 32), editor.regionRows()) << rows;
        EXPECT_EQ(keptColumns, editor.regionColumns()) << columns;
        // Eight spare bytes follow the region, so that a copy running too far changes a byte the
        // test can look at instead of other memory.
        uint8_t out[CAreaSelect::kRegionBytes + 8];
        memset(out, 0xEE, sizeof out);
        editor.copyRegion(out);
        EXPECT_EQ(0xEE, out[CAreaSelect::kRegionBytes]) << "no byte beyond the region";
        // With no rows the copy gives zeros. With 32 rows and no columns it still gives the bytes
        // as handed in, so only the row count decides.
        EXPECT_EQ(editor.regionRows() > 0 ? 0x5A : 0, out[0]);
    }
    editor.copyRegion(nullptr);
    editor.setRegion(3, 3, nullptr);
    // A null region clears the masks left by the loop, and a null target in copyRegion must simply
    // be survived.
    EXPECT_EQ(0u, editor.rowMask(0));
}

TEST(RegionGridDrawing, SelectedCellsAreFilledOverThePicture)
{
    CAreaSelect editor;
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The process id keeps test programs running at the same time from overwriting or removing
    // each other's picture.
    const QString file = QDir::temp().filePath(QStringLiteral("motion-region-%1.bmp").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(red.save(file));
    editor.setPicture(file);
    QByteArray bits(CAreaSelect::kRegionBytes, '\0');
    bits[0] = 1;  // cell (0, 0)
    editor.setRegion(2, 2, reinterpret_cast<const uint8_t*>(bits.constData()));
    editor.show();
    const QImage shot = editor.grid()->grab().toImage();
    // Removed only after the grid has been painted, so the file is there whenever the editor reads
    // it, and before the checks, so a failed one leaves nothing behind.
    QFile::remove(file);
    const QRect first = editor.grid()->cellRect(0, 0), other = editor.grid()->cellRect(1, 1);
    // The fill covers the red entirely. The alpha byte is forced to 255 on both sides because qRgb
    // sets it and the grabbed pixel need not. Cell positions match image pixels at a device pixel
    // ratio of 1.
    EXPECT_EQ(qRgb(143, 197, 254), shot.pixel(first.center()) | 0xFF000000);
    EXPECT_EQ(qRgb(255, 0, 0), shot.pixel(other.center()) | 0xFF000000) << "the picture shows through";
    // One pixel in from the left edge, halfway down, is where the vertical line between the
    // columns runs.
    EXPECT_EQ(qRgb(255, 255, 255), shot.pixel(other.left() + 1, other.center().y()) | 0xFF000000) << "white lines";
}

// ---- the motion page ----

// A motion record as a device sends it: a rows x columns grid, enabled or not.
QByteArray MotionRecord(int rows, int columns, bool enabled, bool gridValid = true)
{
    QByteArray r(1720, '\0');
    r[1] = r[2] = r[4] = 1;
    SetInt32At(r, 8, 1);
    SetInt32At(r, 16, 1);
    SetInt32At(r, CVDMotionDetect::kRegionRows, rows);
    SetInt32At(r, CVDMotionDetect::kRegionColumns, columns);
    r[CVDMotionDetect::kEnable] = enabled ? 1 : 0;
    SetInt32At(r, CVDMotionDetect::kSensitivity, 3);
    // Each row has its own value, 0x1111 for row 0 and 0x2222 for row 1, so a row saved in the
    // wrong place shows up. All 32 are filled, whatever the grid's row count.
    for (int i = 0; i < 32; ++i)
        SetInt32At(r, CVDMotionDetect::kRegion + 4 * i, 0x1111 * (i + 1));
    // The linkage offsets count from the start of the block, so the page's own base is added to
    // them.
    SetInt32At(r, CVDMotionDetect::kLinkage + kInterval, 7);
    r[CVDMotionDetect::kLinkage + kLinkFlag] = 1;
    r[CVDMotionDetect::kRegionGridValid] = gridValid ? 1 : 0;
    return r;
}

// The offsets a save of the motion page may write: its own fields, the region and the block's.
bool MotionPageWrites(int offset)
{
    // Offset within the linkage block, negative for bytes before it. Bytes 20 to 23 of the block
    // are not in the list, so a save that changes one of them fails the pattern check.
    const int b = offset - CVDMotionDetect::kLinkage;
    return offset == 28 || (offset >= 32 && offset < 164) || (b >= 0 && b < 20) || (b >= 24 && b < kSchedule) ||
           (b >= kRecordEnable && b <= kBuzzer) || b == kFtpUpload || b == kWriteLog;
}

class MotionPage : public ::testing::Test {
protected:
    QToolButton* Region() { return page.findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting")); }
    QCheckBox* Enable() { return page.findChild<QCheckBox*>(QStringLiteral("checkBoxEnable")); }
    QComboBox* Sensitivity() { return page.findChild<QComboBox*>(QStringLiteral("comboBoxSensitivity")); }
    // Declared before the page because members are built in order and destroyed in reverse: the
    // binding is in place when the page is constructed and outlives it.
    ScopedBinding binding{11, 0, 0};
    CVDMotionDetect page;
};

TEST_F(MotionPage, SaveWritesOnlyItsFieldsAndAPlausibleRecordComesBackAsItWas)
{
    EXPECT_TRUE(page.unboundFields().isEmpty());
    EXPECT_EQ(QStringLiteral("CVDMotionDetect"), page.objectName());
    ExpectPatternSavesWriteOnly<CVDMotionDetect>(43, 1720, MotionPageWrites);
    // A plausible record: an 18 x 22 grid, rows beyond it zero, comes back unchanged.
    QByteArray valid = MotionRecord(18, 22, true);
    // 0x3FFFFF is the low 22 bits, one for each column, in the 18 rows the grid has. No bit lies
    // outside the grid, so nothing can be lost on the way.
    for (int i = 0; i < 32; ++i)
        SetInt32At(valid, CVDMotionDetect::kRegion + 4 * i, i < 18 ? 0x3FFFFF : 0);
    const SaveResult r = SaveUntouched(page, valid);
    EXPECT_TRUE(r.changed.isEmpty()) << r.changed.value(0);
    EXPECT_EQ(QStringLiteral("Middle"), Sensitivity()->currentText());
    EXPECT_EQ(QStringLiteral("7"), page.linkage()->lineEditInterval->text());
}

TEST_F(MotionPage, SensitivityIntervalAndRegionAreSaved)
{
    const QByteArray record = MotionRecord(4, 8, true);
    page.applyRecord(record.constData(), record.size());
    // The list counts from 0 and the record from 1, so index 5 is saved as 6.
    Sensitivity()->setCurrentIndex(5);
    page.linkage()->lineEditInterval->clear();
    SaveResult r = SaveAgainst(page, record);
    EXPECT_EQ(6, Int32At(r.record, CVDMotionDetect::kSensitivity)) << "Highest";
    EXPECT_EQ(0, Int32At(r.record, CVDMotionDetect::kLinkage + kInterval)) << "an empty interval";
    // Saved without opening the editor: the region goes back as read, rows beyond the grid too.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Int32At(record, CVDMotionDetect::kRegion + 4 * i), Int32At(r.record, CVDMotionDetect::kRegion + 4 * i))
            << i;
    // validate takes both arguments by reference, so they have to be variables.
    int pos = 0;
    QString text = QStringLiteral("601");
    EXPECT_NE(QValidator::Acceptable, page.linkage()->lineEditInterval->validator()->validate(text, pos));

    // A level outside 1..6 shows none and stays as read.
    QByteArray odd = record;
    SetInt32At(odd, CVDMotionDetect::kSensitivity, 9);
    page.applyRecord(odd.constData(), odd.size());
    EXPECT_EQ(-1, Sensitivity()->currentIndex());
    r = SaveAgainst(page, odd);
    // An index of -1 must not go through the index + 1 rule, which would turn the 9 into 0.
    EXPECT_EQ(9, Int32At(r.record, CVDMotionDetect::kSensitivity));

    // The region edited and confirmed goes into the record with the save.
    page.areaSelect()->show();
    page.areaSelect()->findChild<QToolButton*>(QStringLiteral("toolButtonSelectAll"))->click();
    page.areaSelect()->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
    r = SaveAgainst(page, odd);
    // Eight columns give 0xFF. Row 0 was read as 0x1111, so its bits 8 and 12, beyond the grid,
    // are gone: OK rebuilds the whole row, unlike a save without it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0xFF, Int32At(r.record, CVDMotionDetect::kRegion + 4 * i)) << i;
}

TEST_F(MotionPage, EnableAndTheGridDecideTheRegionButton)
{
    QByteArray off = MotionRecord(18, 22, false);
    page.applyRecord(off.constData(), off.size());
    EXPECT_TRUE(Enable()->isEnabled());
    EXPECT_FALSE(Region()->isEnabled());
    EXPECT_FALSE(page.linkage()->toolButtonPeriodSetting->isEnabled());
    EXPECT_FALSE(Sensitivity()->isEnabled());
    EXPECT_FALSE(page.linkage()->schedule()->isEnabled());
    EXPECT_TRUE(page.areaSelect()->isEnabled()) << "the region editor is not the box's";
    // Ticking the box alone brings the controls back; no new record is applied.
    Enable()->setChecked(true);
    EXPECT_TRUE(Region()->isEnabled());
    EXPECT_TRUE(page.linkage()->toolButtonPeriodSetting->isEnabled());

    const QByteArray noRows = MotionRecord(0, 22, true);
    page.applyRecord(noRows.constData(), noRows.size());
    EXPECT_TRUE(Sensitivity()->isEnabled());
    // Enable is on and the sensitivity works, so it is the row count alone that holds the button
    // back.
    EXPECT_FALSE(Region()->isEnabled()) << "no grid rows";

    // A grid the device calls invalid: the button works, the editor gets no
    // grid and an untouched save leaves the region as read.
    const QByteArray invalid = MotionRecord(18, 22, true, false);
    page.applyRecord(invalid.constData(), invalid.size());
    EXPECT_TRUE(Region()->isEnabled());
    EXPECT_EQ(0, page.areaSelect()->regionRows());
    const SaveResult r = SaveAgainst(page, invalid);
    // All 32 rows of four bytes. The editor holds no rows, so a save that took its copy would
    // write zeros over the region.
    EXPECT_EQ(invalid.mid(CVDMotionDetect::kRegion, 128), r.record.mid(CVDMotionDetect::kRegion, 128));
}

TEST_F(MotionPage, TheRegionButtonAsksForOneSnapshotAndOpensOneEditor)
{
    QWidget host;
    // The page needs a shown parent because a picture counts only while the page is visible. The
    // host owns it and deletes it.
    auto* shown = new CVDMotionDetect(&host);
    host.show();
    const QByteArray record = MotionRecord(18, 22, true);
    shown->applyRecord(record.constData(), record.size());
    QSignalSpy asked(shown, &CVDMotionDetect::catchPicture);
    auto* region = shown->findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting"));
    region->click();
    region->click();
    EXPECT_EQ(2, asked.count());
    // The path names no file, yet the editor opens: a picture that cannot be loaded does not stop
    // the region from being edited.
    shown->onUpdateCapturePic(QStringLiteral("/nonexistent/first.bmp"));
    EXPECT_TRUE(shown->areaSelect()->isVisible());
    shown->onUpdateCapturePic(QStringLiteral("/nonexistent/second.bmp"));
    EXPECT_EQ(QStringLiteral("/nonexistent/first.bmp"), shown->areaSelect()->grid()->picturePath()) << "one editor";
    // Closes the editor, so that if it is visible at the end only the third picture can have
    // opened it.
    shown->areaSelect()->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"))->click();
    shown->hide();
    shown->onUpdateCapturePic(QStringLiteral("/nonexistent/third.bmp"));
    EXPECT_FALSE(shown->areaSelect()->isVisible()) << "a picture for a hidden page";
}

// ---- the video-loss page ----

bool VideoLossPageWrites(int offset)
{
    // Works as in MotionPageWrites, with another gap: here bytes 20 to 27 of the block must stay
    // as read, not just 20 to 23.
    const int b = offset - CVDVideoLoss::kLinkage;
    return offset == 20 || (b >= 0 && b < 20) || (b >= 28 && b < kSchedule) || (b >= kRecordEnable && b <= kBuzzer) ||
           b == kFtpUpload || b == kWriteLog;
}

TEST(VideoLossPage, SaveWritesOnlyTheEnableAndTheBlock)
{
    ScopedBinding binding(11, 0, 2);
    ExpectPatternSavesWriteOnly<CVDVideoLoss>(45, 1576, VideoLossPageWrites, {4, 5, 6});
    // A device of type 2: "Show Message" hidden, its byte still written from its box.
    CVDVideoLoss page;
    QByteArray record(1576, '\0');
    record[24 + kShowMessage] = 1;
    page.applyRecord(record.constData(), record.size());
    EXPECT_FALSE(page.linkage()->onOffCombo[LinkageBlockController::ShowMessage]->isVisibleTo(&page));
    // The record had 1 and the hidden box now says 0. A 0 in the save proves that the byte comes
    // from the box and is not kept from the record.
    page.linkage()->onOffCombo[LinkageBlockController::ShowMessage]->setCurrentIndex(0);
    EXPECT_EQ(0, SaveAgainst(page, record).record[24 + kShowMessage]);
    EXPECT_EQ(nullptr, page.linkage()->lineEditInterval) << "no interval here";
    EXPECT_NE(nullptr, page.findChild<QToolButton*>(QStringLiteral("toolButtoPeriodSetting")));
    EXPECT_EQ(QStringLiteral("Send Email "), page.linkage()->onOffLabel[LinkageBlockController::SendEmail]->text());
}

TEST(VideoLossPage, OffDisablesEveryControlButEnableAndStillSavesTheBlock)
{
    ScopedBinding binding(11, 0, 0);
    CVDVideoLoss page;
    QByteArray record(1576, '\0');
    SetInt32At(record, 8, 3);
    page.applyRecord(record.constData(), record.size());
    auto* enable = page.findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    EXPECT_TRUE(enable->isEnabled());
    // Direct children are enough, since a disabled widget disables everything inside it. The
    // overlay is left out because it is not one of the page's controls.
    for (QWidget* w : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != enable && w != page.loadingOverlay())
            EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    // Unticked, the (disabled) controls are still written.
    page.linkage()->comboBoxRecordChannel->setCurrentIndex(1);
    // Being disabled blocks only the user, so the test can still set values from code. The channel
    // is chosen first and the tick then applies to it: index 1 gives bit 1, the 0x2 expected
    // below.
    page.linkage()->checkBoxEnableRecord->setChecked(true);
    SaveResult r = SaveAgainst(page, record);
    EXPECT_EQ(0, r.record[20]);
    EXPECT_EQ(0x2, Int32At(r.record, 24 + kRecordMask));
    enable->setChecked(true);
    EXPECT_TRUE(page.linkage()->toolButtonPeriodSetting->isEnabled());
    EXPECT_TRUE(page.linkage()->onOffCombo[LinkageBlockController::Buzzer]->isEnabled());
    r = SaveAgainst(page, record);
    EXPECT_EQ(1, r.record[20]);
}

// ---- the alarm-output page ----

QByteArray OutputRecord(int count, std::initializer_list<std::pair<int, int>> entries)
{
    // The count also varies the fill, so records of different counts differ elsewhere too. For -4
    // the unsigned sum wraps round to 16.
    QByteArray r = PatternRecord(272, uint32_t(count) + 20);
    SetInt32At(r, CAlarmOutputConfig::kOutputCount, count);
    int k = 0;
    for (auto [mode, status] : entries) {
        // Each output takes eight bytes from offset 16, the mode and then the status: output 2 (k
        // = 1) has them at 24 and 28. Outputs without an entry keep the pattern bytes.
        SetInt32At(r, 16 + 8 * k, mode);
        SetInt32At(r, 20 + 8 * k, status);
        ++k;
    }
    return r;
}

TEST(AlarmOutputPage, ColumnsFollowTheCountAndTheModesTheRecord)
{
    ScopedBinding binding(11, 0, 2);
    CAlarmOutputConfig page;
    auto* status2 = page.findChild<QCheckBox*>(QStringLiteral("checkBox2"));
    // The box only displays the state the device reports, so the user cannot change it.
    EXPECT_FALSE(status2->isEnabled());
    // The record is a temporary that is gone after this statement, so the page must take what it
    // needs during the call.
    page.applyRecord(OutputRecord(3, {{0, 0}, {2, 1}, {1, 0}}).constData(), 272);
    EXPECT_TRUE(page.isEnabled());
    for (int g = 1; g <= 8; ++g) {
        EXPECT_EQ(g <= 3, page.modeButton(g, 0)->isVisibleTo(&page)) << g;
        EXPECT_EQ(g <= 3, page.findChild<QCheckBox*>(QStringLiteral("checkBox%1").arg(g))->isVisibleTo(&page)) << g;
    }
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("label_4"))->isVisibleTo(&page));
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("labelAll"))->isVisibleTo(&page));
    // The three entries cover the known modes: 0 is Auto, 2 is Closed and 1 is Manual.
    EXPECT_TRUE(page.modeButton(1, CAlarmOutputConfig::Auto)->isChecked());
    EXPECT_TRUE(page.modeButton(2, CAlarmOutputConfig::Closed)->isChecked());
    EXPECT_TRUE(status2->isChecked());
    EXPECT_TRUE(page.modeButton(3, CAlarmOutputConfig::Manual)->isChecked());
    // Another device with five: columns 1..5.
    page.applyRecord(OutputRecord(5, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}}).constData(), 272);
    EXPECT_TRUE(page.modeButton(5, 0)->isVisibleTo(&page));
    EXPECT_FALSE(page.modeButton(6, 0)->isVisibleTo(&page));
    // A mode the page does not know leaves its column as it was.
    page.applyRecord(OutputRecord(5, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 0}}).constData(), 272);
    // Manual is left over from the record before; the unknown mode 7 selects no button and clears
    // none.
    EXPECT_TRUE(page.modeButton(5, CAlarmOutputConfig::Manual)->isChecked());
}

TEST(AlarmOutputPage, AllSetsEveryShownOutputAndASaveWritesOnlyThem)
{
    ScopedBinding binding(11, 0, 2);
    CAlarmOutputConfig page;
    const QByteArray record = OutputRecord(4, {{0, 1}, {2, 1}, {1, 0}, {0, 1}});
    page.applyRecord(record.constData(), 272);
    // Column 0 is the "All" column. click() is used because it acts as a user would and emits
    // clicked, which setChecked does not.
    page.modeButton(0, CAlarmOutputConfig::Manual)->click();
    const SaveResult r = SaveAgainst(page, record);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(47, r.type);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(1, Int32At(r.record, 16 + 8 * k)) << k;
        // Outputs 1, 2 and 4 were read with a state of 1, so the zeros are written by the save and
        // not merely kept.
        EXPECT_EQ(0, Int32At(r.record, 20 + 8 * k)) << "the state is the device's: " << k;
    }
    for (int offset : r.changed)
        EXPECT_TRUE(offset >= 16 && offset < 16 + 4 * 8) << offset;

    // Ten outputs: the first eight shown and saved, the others kept as read.
    const QByteArray ten = OutputRecord(10, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}});
    page.applyRecord(ten.constData(), 272);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(8, page.shownOutputs());
    EXPECT_TRUE(page.modeButton(8, 0)->isVisibleTo(&page));
    page.modeButton(0, CAlarmOutputConfig::Closed)->click();
    const SaveResult all = SaveAgainst(page, ten);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(2, Int32At(all.record, 16 + 8 * k)) << k;
    // Offset 80 is where output 9 starts. Everything from there to the end must match, including
    // the mode 2 and state 1 of outputs 9 and 10.
    EXPECT_EQ(ten.mid(16 + 8 * 8), all.record.mid(16 + 8 * 8));
}

TEST(AlarmOutputPage, ARecordOfNoOutputsLeavesThePageLoadingAndWritesNothing)
{
    ScopedBinding binding(11, 0, 2);
    CAlarmOutputConfig page;
    // The first entry is filled although the count is 0, so a page that ignored the count would
    // have something to show and save.
    const QByteArray none = OutputRecord(0, {{2, 1}});
    page.applyRecord(none.constData(), 272);
    EXPECT_FALSE(page.isEnabled()) << "under its loading overlay";
    // Qt ignores click() on a disabled button, and a disabled page disables its buttons, so this
    // must leave no trace in the save.
    page.modeButton(0, CAlarmOutputConfig::Manual)->click();
    const SaveResult r = SaveAgainst(page, none);
    EXPECT_TRUE(r.changed.isEmpty());
    page.applyRecord(OutputRecord(-4, {}).constData(), 272);
    EXPECT_FALSE(page.isEnabled());
}

// ---- the alarm dialog's tabs ----

TEST(AlarmDialogTabs, MotionBlindVideoLossAndAlarmOutputInTheirOrder)
{
    ScopedBinding binding(11, 0, 2);
    uint8_t caps[kCapabilityRecordBytes] = {};
    // The global device now points at a local array, so the pointer has to be cleared before the
    // test returns.
    g_currentDevice.capabilities = caps;
    g_currentDevice.alarmChannelCount = 2;
    QWidget host;
    // Declared after the host, so it is destroyed first and leaves the host's children; the host
    // then does not delete it a second time.
    CVideoDetectConfig dialog(&host);
    // Reads the tabs anew on each call, so every check sees the dialog as it was last shown.
    auto tabs = [&] {
        QStringList t;
        for (int i = 0; i < dialog.tabWidget()->count(); ++i)
            t << dialog.tabWidget()->tabText(i);
        return t;
    };
    // The flags are set before show(), which is when the tabs are chosen. Each later change is
    // therefore made between a cancel and the next show.
    caps[kCapMotionDetect] = caps[kCapBlindDetect] = caps[kCapVideoLoss] = caps[kCapAlarmOutput] = 1;
    dialog.show();
    EXPECT_EQ((QStringList{"Motion Detect", "Blind Detect", "Video Loss", "Alarm Output", "Exception Handing"}), tabs());
    EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
    CVDMotionDetect* motion = dialog.motionPage();
    QSignalSpy relayed(&dialog, &CVideoDetectConfig::catchPicture);
    emit motion->catchPicture();
    EXPECT_EQ(1, relayed.count()) << "the motion page's request goes on to the window";
    dialog.onCancel();

    // Not a type-2 device, or no alarm channel: no "Alarm Output".
    g_currentDevice.alarmChannelCount = 0;
    caps[kCapBlindDetect] = 0;
    dialog.show();
    // "Exception Handing" stays without alarm channels, while "Alarm Output" goes although its
    // capability is still set.
    EXPECT_EQ((QStringList{"Motion Detect", "Video Loss", "Exception Handing"}), tabs());
    dialog.onCancel();
    g_currentDevice.alarmChannelCount = 2;
    g_currentDevice.deviceType = 0;
    dialog.show();
    // The alarm channels are back, so it is the device type alone that removes both last tabs.
    EXPECT_EQ((QStringList{"Motion Detect", "Video Loss"}), tabs());
    EXPECT_EQ(motion, dialog.motionPage()) << "pages live as long as the dialog";
    dialog.onCancel();
    // The device is global and outlives both the array and this test, so it must not keep the
    // pointer.
    g_currentDevice.capabilities = nullptr;
    g_currentDevice.alarmChannelCount = 0;
}

}  // namespace
