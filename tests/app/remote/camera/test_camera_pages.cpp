// The camera, PTZ and overlay pages of the general dialog without a device:
// their byte contracts, the frameless rectangle and the overlay's editors,
// the title bitmap, and the dialog's tabs for devices of type 2.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <cstring>

#include "CCameraParamConfig.h"
#include "CEncodeOverlayConfig.h"
#include "CFramelessWidget.h"
#include "CGeneralConfig.h"
#include "COverplayOSDWidget.h"
#include "CPTZConfig.h"
#include "PageHarness.h"
#include "setwerk_records.h"

namespace {

// Each binding in these tests uses this device number. What varies is the channel and, for the
// dialog, a third argument.
constexpr int32_t kDevice = 9;

// Copies the four bytes in the machine's own order, so `at` needs no alignment. Nothing checks the
// range: `at + 4` must lie within the record. data() detaches a shared array first, so writing
// into a copy such as `right` or `timed` leaves the record it was copied from unchanged.
void PutInt(QByteArray& r, int at, int32_t v)
{
    std::memcpy(r.data() + at, &v, 4);
}
// Copies the text and the null that QByteArray keeps behind it, so the field needs size + 1 bytes
// of room. Bytes after the null keep their old content, which matters for records that start from
// a pattern instead of zeros.
void PutText(QByteArray& r, int at, const QByteArray& text)
{
    std::memcpy(r.data() + at, text.constData(), size_t(text.size()) + 1);
}
QStringList Items(QComboBox* c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// A mouse event straight to `w`: `local` in the widget, `global` on the screen;
// a move with the left button held when `held`.
void Mouse(QWidget* w, QEvent::Type type, QPoint local, QPoint global, bool held = false)
{
    // Qt reports a move with no causing button and puts the held ones in `buttons`. A release is
    // the reverse: the left button is the cause, but it is no longer among those held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress || held ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack and the handler has finished
    // when Mouse returns.
    QApplication::sendEvent(w, &e);
}
// Hovers at `local`, presses there and drags by `by`.
void Drag(QWidget* w, QPoint local, QPoint by)
{
    // Taken once, before the press: the widget moves during the drag, so mapping `local` again
    // afterwards would give another screen point. No release is sent, so a caller can go on with
    // the same drag and must send the release itself.
    const QPoint global = w->mapToGlobal(local);
    // The hover is needed, as it picks the zone that the following drag acts on. After a release,
    // a press without a new hover drags nothing.
    Mouse(w, QEvent::MouseMove, local, global);
    Mouse(w, QEvent::MouseButtonPress, local, global);
    Mouse(w, QEvent::MouseMove, local + by, global + by, true);
}

// ---- the frameless rectangle and the title labels ----

TEST(FramelessWidget, MovesAndResizesWithinItsBoundsAndChoosesCursorsByZone)
{
    // The parent is larger than the 200 x 100 bounds given to the box, so a box that stops at 200
    // or 100 was stopped by its own bounds and not by the parent's size.
    QWidget parent;
    parent.resize(300, 200);
    CFramelessWidget box(0, 0, 200, 100, &parent, true);
    box.resize(50, 40);
    EXPECT_EQ(QPoint(0, 0), box.pos());
    ASSERT_NE(nullptr, box.closeButton());
    EXPECT_EQ(QSize(20, 20), box.closeButton()->size());

    // For a box of 50 x 40 the last column is 49 and the last row 39, so {48, 38} lies one pixel
    // inside the bottom-right corner. The top-left corner is the exception among the corners: it
    // moves the box instead of resizing it. The last entry goes back to the middle right after an
    // edge, which shows that each hover sets the zone anew.
    const struct {
        QPoint at;
        Qt::CursorShape shape;
        CFramelessWidget::Zone zone;
    } hovers[] = {
        {{1, 1}, Qt::SizeAllCursor, CFramelessWidget::Zone::None},
        {{1, 10}, Qt::SizeHorCursor, CFramelessWidget::Zone::Left},
        {{49, 1}, Qt::SizeBDiagCursor, CFramelessWidget::Zone::TopRight},
        {{48, 38}, Qt::SizeFDiagCursor, CFramelessWidget::Zone::BottomRight},
        {{1, 38}, Qt::SizeBDiagCursor, CFramelessWidget::Zone::BottomLeft},
        {{25, 39}, Qt::SizeVerCursor, CFramelessWidget::Zone::Bottom},
        {{25, 20}, Qt::SizeAllCursor, CFramelessWidget::Zone::None},
    };
    for (const auto& h : hovers) {
        Mouse(&box, QEvent::MouseMove, h.at, box.mapToGlobal(h.at));
        EXPECT_EQ(h.shape, box.cursor().shape()) << h.at.x() << "," << h.at.y();
        EXPECT_EQ(h.zone, box.zone()) << h.at.x() << "," << h.at.y();
    }

    Drag(&box, {25, 20}, {1000, 1000});
    // The far target is cut to the bounds: 200 - 50 = 150 across and 100 - 40 = 60 down.
    EXPECT_EQ(QPoint(150, 60), box.pos()) << "x + width <= 200, y + height <= 100";
    EXPECT_EQ(QSize(50, 40), box.size());
    Mouse(&box, QEvent::MouseButtonRelease, {25, 20}, {0, 0});
    EXPECT_EQ(Qt::ArrowCursor, box.cursor().shape());

    // A drag right after a release, without a hover, does nothing.
    Mouse(&box, QEvent::MouseButtonPress, {25, 20}, {500, 500});
    // The pointer goes 100 pixels left and up, where the box has room to move, so a drag wrongly
    // in effect would show in the position.
    Mouse(&box, QEvent::MouseMove, {25, 20}, {400, 400}, true);
    EXPECT_EQ(QPoint(150, 60), box.pos());
    Mouse(&box, QEvent::MouseButtonRelease, {25, 20}, {400, 400});

    // The left edge: it stops at a width of 20, and at the left bound, the right edge staying.
    box.setGeometry(50, 10, 50, 40);
    // The box spans x 50 to 100. Moving its left edge by 100 would turn it inside out, so the
    // width stops at 20 and x becomes 100 - 20 = 80.
    Drag(&box, {1, 10}, {100, 0});
    EXPECT_EQ(QRect(80, 10, 20, 40), box.geometry());
    // Still the same drag, as no release came between. Going left, x stops at 0 and the width
    // grows to 100, so the right edge is at 100 as before.
    Mouse(&box, QEvent::MouseMove, {1, 10}, box.mapToGlobal(QPoint(1, 10)) + QPoint(-500, 0), true);
    EXPECT_EQ(QRect(0, 10, 100, 40), box.geometry());
    Mouse(&box, QEvent::MouseButtonRelease, {1, 10}, {0, 0});

    // The bottom-right corner stops at the bounds.
    box.setGeometry(100, 20, 50, 40);
    // Width and height grow until the box meets its bounds: 200 - 100 = 100 and 100 - 20 = 80,
    // with the top-left corner fixed.
    Drag(&box, {48, 38}, {500, 500});
    EXPECT_EQ(QRect(100, 20, 100, 80), box.geometry());
    Mouse(&box, QEvent::MouseButtonRelease, {48, 38}, {0, 0});

    // A widget that was never shown already counts as hidden, so without show() the last check
    // could pass with no effect from the click. isHidden reads the box's own state, so the parent
    // need not be on the screen.
    box.show();
    box.closeButton()->click();
    EXPECT_TRUE(box.isHidden()) << "the close button hides the box";
}

TEST(OverlayTitleLabel, DragsWithinThePictureAndRecordsItsPlace)
{
    QWidget page;
    page.resize(700, 500);
    COverplayOSDWidget label(&page, kChannelTitleLabel);
    // With plain text the tags in "<b>Gate</b>" appear as typed. A label left to detect the format
    // would take the name for markup.
    EXPECT_EQ(Qt::PlainText, label.label()->textFormat());
    label.resize(96, 24);
    label.move(100, 100);
    // The first four numbers are the picture's corner and size, and they limit later drags. For a
    // 96 x 24 label x runs from 20 to 20 + 400 - 96 = 324, and y from 20 to 20 + 350 - 24 = 346.
    label.setOsd(20, 20, 400, 350, QStringLiteral("<b>Gate</b>"));
    EXPECT_EQ(QPoint(100, 100), label.pos()) << "setOsd does not move the label";
    EXPECT_EQ(QPoint(100, 100), label.position());

    Drag(&label, {5, 5}, {-1000, 0});
    EXPECT_EQ(20, label.x());
    // Continues the drag begun above. pos() follows the pointer at once, while position() holds
    // the old place until the button is released.
    Mouse(&label, QEvent::MouseMove, {5, 5}, label.mapToGlobal(QPoint(5, 5)) + QPoint(2000, 2000), true);
    EXPECT_EQ(QPoint(324, 346), label.pos());
    EXPECT_EQ(QPoint(100, 100), label.position()) << "recorded at the release";
    Mouse(&label, QEvent::MouseButtonRelease, {5, 5}, {0, 0});
    EXPECT_EQ(QPoint(324, 346), label.position());
    label.setOsd(20, 20, 400, 350, QStringLiteral("Gate 2"));
    EXPECT_EQ(QPoint(324, 346), label.pos());

    // Wider than the picture: every drag leaves it at 20 + 400 - 480.
    label.resize(480, 24);
    label.setOsd(20, 20, 400, 350, QStringLiteral("wide"));
    Drag(&label, {5, 5}, {-1000, 0});
    // The left limit of 20 and the right limit of -60 cannot both hold for a label this wide, and
    // the right one wins. A drag either way therefore ends at the same x.
    EXPECT_EQ(-60, label.x());
    Mouse(&label, QEvent::MouseMove, {5, 5}, label.mapToGlobal(QPoint(5, 5)) + QPoint(1000, 0), true);
    EXPECT_EQ(-60, label.x());
    Mouse(&label, QEvent::MouseButtonRelease, {5, 5}, {0, 0});
}

// ---- the camera page ----

QByteArray CameraRecord()
{
    // Fields not set below read as 0, among them the AGC mode and the exposure range. The three
    // shutter times are out of order on purpose: sorted longest first they are 40000, 20000 and
    // 10000, and mode 2 then means the second of them, as mode 0 is "Auto".
    QByteArray r(int(sizeof(CAMERA_PARAM_INFO)), 0);
    PutInt(r, CCameraParamConfig::kExposureMode, 2);
    PutInt(r, CCameraParamConfig::kDncThreshold, 20);
    PutInt(r, CCameraParamConfig::kAeSensitivity, 7);
    PutInt(r, CCameraParamConfig::kSlowShutter, 4);
    PutInt(r, CCameraParamConfig::kAgcLevel, 70);
    PutInt(r, CCameraParamConfig::kShutterCount, 3);
    PutInt(r, CCameraParamConfig::kShutterTimes, 20000);
    PutInt(r, CCameraParamConfig::kShutterTimes + 4, 40000);
    PutInt(r, CCameraParamConfig::kShutterTimes + 8, 10000);
    return r;
}

TEST(CameraParamPage, SortsTheShutterTimesAndShowsTheExposureRowForAutoOnly)
{
    ScopedBinding bind(kDevice, 0);
    CCameraParamConfig page;
    auto* exposure = Child<QComboBox>(page, "comboBoxExposureMode");
    const SaveResult saved = SaveUntouched(page, CameraRecord());
    ASSERT_TRUE(saved.sent);
    EXPECT_EQ(41, saved.type);
    // Untouched, the device's list goes back in its own order.
    EXPECT_EQ(20000, Int32At(saved.record, CCameraParamConfig::kShutterTimes));
    EXPECT_EQ(40000, Int32At(saved.record, CCameraParamConfig::kShutterTimes + 4));
    EXPECT_EQ(10000, Int32At(saved.record, CCameraParamConfig::kShutterTimes + 8));
    EXPECT_TRUE(saved.changed.isEmpty()) << "first changed byte " << saved.changed.value(0);
    // The times are microseconds and the labels their reciprocals: 1000000 / 40000 = 25, then 50
    // and 100. Mode 2 is index 2 of this list, 1/50, although the second time in the record itself
    // is 40000.
    EXPECT_EQ((QStringList{"Auto", "HandOper_1/25", "HandOper_1/50", "HandOper_1/100"}), Items(exposure));
    EXPECT_EQ(QStringLiteral("HandOper_1/50"), exposure->currentText());
    for (const char* name : {"label_5", "lineEditExposureModeTimeLower", "label_3", "lineEditExposureModeTimeUpper",
                             "label_4"})
        EXPECT_TRUE(Child<QWidget>(page, name)->isHidden()) << name;
    for (int at : saved.changed)
        EXPECT_TRUE(at >= CCameraParamConfig::kShutterTimes && at < CCameraParamConfig::kShutterTimes + 12) << at;
    EXPECT_EQ(QStringLiteral("Middle"), Child<QComboBox>(page, "comboBoxSlowShutter")->currentText());
    EXPECT_FALSE(Child<QLineEdit>(page, "lineEditAGCUpper")->isEnabled()) << "AGC off from the start";
    EXPECT_FALSE(Child<QLineEdit>(page, "lineEditWideDynamicUpper")->isEnabled());
    EXPECT_EQ(20, Child<QSlider>(page, "horizontalSliderDNCThreshold")->value());
    EXPECT_EQ(QStringLiteral("20"), Child<QLabel>(page, "label_13")->text());
    EXPECT_EQ(QStringLiteral("7"), Child<QLabel>(page, "label_14")->text());
    EXPECT_EQ(QStringLiteral("0"), Child<QLineEdit>(page, "lineEditExposureModeTimeLower")->text());
    EXPECT_EQ(QStringLiteral("80.0"), Child<QLineEdit>(page, "lineEditExposureModeTimeUpper")->text());
    EXPECT_EQ(0, Int32At(saved.record, CCameraParamConfig::kExposureTimeMax))
        << "the range is kept while the exposure is not automatic";

    // Automatic exposure: the row shows and the range is written.
    exposure->setCurrentIndex(0);
    EXPECT_FALSE(Child<QWidget>(page, "lineEditExposureModeTimeLower")->isHidden());
    Child<QComboBox>(page, "comboBoxSceneMode")->setCurrentIndex(2);
    // The combo box index is not the stored number: the level shown as "Middle" is stored as 4,
    // and index 3 is saved as 6.
    Child<QComboBox>(page, "comboBoxSlowShutter")->setCurrentIndex(3);
    Child<QComboBox>(page, "comboBoxAGC")->setCurrentIndex(1);
    EXPECT_TRUE(Child<QLineEdit>(page, "lineEditAGCUpper")->isEnabled());
    Child<QLineEdit>(page, "lineEditAEReference")->setText(QStringLiteral("x"));
    const SaveResult edited = SaveAgainst(page, saved.record);
    EXPECT_EQ(0, Int32At(edited.record, CCameraParamConfig::kExposureMode));
    EXPECT_EQ(0, Int32At(edited.record, CCameraParamConfig::kExposureTimeMin));
    EXPECT_EQ(80000, Int32At(edited.record, CCameraParamConfig::kExposureTimeMax));
    // A mode the operator picked counts in the sorted list, which the save sends with it.
    EXPECT_EQ(40000, Int32At(edited.record, CCameraParamConfig::kShutterTimes));
    EXPECT_EQ(20000, Int32At(edited.record, CCameraParamConfig::kShutterTimes + 4));
    EXPECT_EQ(10000, Int32At(edited.record, CCameraParamConfig::kShutterTimes + 8));
    EXPECT_EQ(6, Int32At(edited.record, CCameraParamConfig::kSlowShutter));
    EXPECT_EQ(2, Int32At(edited.record, CCameraParamConfig::kSceneMode));
    EXPECT_EQ(1, Int32At(edited.record, CCameraParamConfig::kAgcMode));
    EXPECT_EQ(0, Int32At(edited.record, CCameraParamConfig::kAeReference)) << "no number saves 0";
}

TEST(CameraParamPage, ExposureTimesSlowShutterAndDeviceCountsOutOfRange)
{
    ScopedBinding bind(kDevice, 0);
    CCameraParamConfig page;
    QByteArray r = CameraRecord();
    PutInt(r, CCameraParamConfig::kExposureMode, 0);
    PutInt(r, CCameraParamConfig::kExposureTimeMin, 1000);
    PutInt(r, CCameraParamConfig::kExposureTimeMax, 33333);
    PutInt(r, CCameraParamConfig::kSlowShutter, 5);
    // The three times are still in the record, but with a count of 0 none of them may be offered,
    // which leaves "Auto" alone in the list.
    PutInt(r, CCameraParamConfig::kShutterCount, 0);
    const SaveResult saved = SaveUntouched(page, r);
    // Microseconds are shown as milliseconds with three decimals, so 33333 becomes 33.333 and
    // turns back into exactly 33333 when saved.
    EXPECT_EQ(QStringLiteral("33.333"), Child<QLineEdit>(page, "lineEditExposureModeTimeUpper")->text());
    EXPECT_EQ(QStringLiteral("1.000"), Child<QLineEdit>(page, "lineEditExposureModeTimeLower")->text());
    EXPECT_EQ(33333, Int32At(saved.record, CCameraParamConfig::kExposureTimeMax));
    EXPECT_EQ(1000, Int32At(saved.record, CCameraParamConfig::kExposureTimeMin));
    EXPECT_EQ(QStringList{"Auto"}, Items(Child<QComboBox>(page, "comboBoxExposureMode")));
    EXPECT_EQ(QStringLiteral("Middle"), Child<QComboBox>(page, "comboBoxSlowShutter")->currentText());
    EXPECT_EQ(5, Int32At(saved.record, CCameraParamConfig::kSlowShutter)) << "untouched, the odd level stays as read";

    // A device that lists more times than the record holds, and a time of 0.
    PutInt(r, CCameraParamConfig::kShutterCount, 100000);
    // The times grow with the index, so the longest is in the last slot and must come first once
    // sorted. The zero sits in the middle at index 5, where only sorting can bring it to the end.
    for (int i = 0; i < CCameraParamConfig::kShutterRoom; ++i)
        PutInt(r, CCameraParamConfig::kShutterTimes + 4 * i, i == 5 ? 0 : 1000 * (i + 1));
    const SaveResult many = SaveUntouched(page, r);
    auto* exposure = Child<QComboBox>(page, "comboBoxExposureMode");
    // The count of 100000 is cut to the slots the record has, plus one item for "Auto". The
    // longest time is 43000, and 1000000 / 43000 = 23.2 is cut to 23. A time of 0 is labelled 1/0
    // without a division.
    EXPECT_EQ(1 + CCameraParamConfig::kShutterRoom, exposure->count());
    EXPECT_EQ(QStringLiteral("HandOper_1/23"), exposure->itemText(1)) << "43 ms first";
    EXPECT_EQ(QStringLiteral("HandOper_1/0"), exposure->itemText(exposure->count() - 1)) << "the time of 0 last";
    EXPECT_EQ(int(sizeof(CAMERA_PARAM_INFO)), many.record.size());

    // A value a combo box does not offer stays as the device sent it.
    PutInt(r, CCameraParamConfig::kDayNightMode, 7);
    const SaveResult odd = SaveUntouched(page, r);
    EXPECT_EQ(-1, Child<QComboBox>(page, "comboBoxDayNightMode")->currentIndex());
    EXPECT_EQ(7, Int32At(odd.record, CCameraParamConfig::kDayNightMode));
}

// ---- the PTZ page ----

QByteArray PtzRecord(const QList<QByteArray>& names, int channel, const QByteArray& protocol)
{
    // Starts from a pattern and not from zeros, so a byte the page changes by mistake is more
    // likely to show. The names go into slots of 32 bytes, and whatever stood behind each name's
    // null stays there.
    QByteArray r = PatternRecord(int(sizeof(PTZ_CONFIG_INFO)), 40);
    PutInt(r, CPTZConfig::kProtocolCount, names.size());
    for (int i = 0; i < names.size(); ++i)
        PutText(r, CPTZConfig::kProtocolNames + 32 * i, names[i]);
    // Each channel has an entry of 60 bytes that begins with its protocol name. The name is padded
    // with nulls to the full 32 bytes, and it must be shorter than that to stay terminated, as the
    // copy checks nothing.
    const int e = CPTZConfig::kChannels + 60 * channel;
    QByteArray field(32, '\0');
    std::memcpy(field.data(), protocol.constData(), size_t(protocol.size()));
    std::memcpy(r.data() + e, field.constData(), 32);
    PutInt(r, e + CPTZConfig::kAddress, 12);
    PutInt(r, e + CPTZConfig::kBaudRate, 9600);
    PutInt(r, e + CPTZConfig::kDataBits, 8);
    PutInt(r, e + CPTZConfig::kStopBits, 1);
    PutInt(r, e + CPTZConfig::kParity, 0);
    return r;
}

TEST(PtzPage, ShowsTheDevicesProtocolsAndChangesOnlyTheBoundChannelsEntry)
{
    ScopedBinding bind(kDevice, 3);
    CPTZConfig page;
    // Channel 3's entry starts at kChannels + 60 * 3 = 1728 and ends before 1788. These are the
    // plain numbers used in the checks below.
    const QByteArray r = PtzRecord({"PELCOD", "PELCOP", "SAMSUNG"}, 3, "PELCOP");
    SaveResult saved;
    // Loading the same record five times into one page must replace the protocol list each time. A
    // page that appended would end with 15 names instead of 3.
    for (int i = 0; i < 5; ++i)
        saved = SaveUntouched(page, r);
    auto* protocol = Child<QComboBox>(page, "comboBoxProtocol");
    EXPECT_EQ((QStringList{"PELCOD", "PELCOP", "SAMSUNG"}), Items(protocol));
    EXPECT_EQ(1, protocol->currentIndex());
    EXPECT_EQ(QStringLiteral("9600"), Child<QComboBox>(page, "comboBoxBaudRate")->currentText());
    EXPECT_EQ(QStringLiteral("8"), Child<QComboBox>(page, "comboBoxDataBits")->currentText());
    EXPECT_EQ(QStringLiteral("1"), Child<QComboBox>(page, "comboBoxStopBits")->currentText());
    EXPECT_EQ(QStringLiteral("None"), Child<QComboBox>(page, "comboBoxPartity")->currentText());
    EXPECT_EQ(QStringLiteral("12"), Child<QLineEdit>(page, "lineEditAddress")->text());
    // Untouched, the protocol field is written padded: only bytes of its tail may change.
    for (int at : saved.changed)
        EXPECT_TRUE(at > 1728 + 6 && at < 1728 + 32) << at;

    protocol->setCurrentIndex(2);
    Child<QLineEdit>(page, "lineEditAddress")->setText(QStringLiteral("255"));
    Child<QComboBox>(page, "comboBoxBaudRate")->setCurrentIndex(7);
    Child<QComboBox>(page, "comboBoxDataBits")->setCurrentIndex(0);
    Child<QComboBox>(page, "comboBoxStopBits")->setCurrentIndex(1);
    Child<QComboBox>(page, "comboBoxPartity")->setCurrentIndex(4);
    const SaveResult edited = SaveAgainst(page, r);
    // Without this check the loop below would pass with nothing to look at if the save had changed
    // no byte.
    ASSERT_FALSE(edited.changed.isEmpty());
    for (int at : edited.changed) {
        EXPECT_TRUE(at >= 1728 && at < 1788) << at;
        // These eight bytes, 36 to 43 of the entry, lie inside the bound channel's range, but none
        // of the edited controls may write to them.
        EXPECT_FALSE(at >= 1764 && at < 1772) << at;
    }
    // Reading from the field's start stops at the first null, so this also proves that the new
    // name is terminated and nothing of an older one follows it directly.
    EXPECT_EQ(QByteArray("SAMSUNG"), QByteArray(edited.record.constData() + 1728));
    EXPECT_EQ(255, Int32At(edited.record, 1728 + CPTZConfig::kAddress));
    EXPECT_EQ(115200, Int32At(edited.record, 1728 + CPTZConfig::kBaudRate));
    EXPECT_EQ(5, Int32At(edited.record, 1728 + CPTZConfig::kDataBits));
    EXPECT_EQ(2, Int32At(edited.record, 1728 + CPTZConfig::kStopBits));
    EXPECT_EQ(4, Int32At(edited.record, 1728 + CPTZConfig::kParity));
}

TEST(PtzPage, TheLastMatchingNameIsCurrentAndUnknownValuesStay)
{
    ScopedBinding bind(kDevice, 0);
    CPTZConfig page;
    // The same name stands at index 0 and index 2, so the record cannot tell which was meant. The
    // page settles on the later one.
    QByteArray r = PtzRecord({"PELCOD", "PELCOP", "PELCOD"}, 0, "PELCOD");
    PutInt(r, CPTZConfig::kChannels + CPTZConfig::kBaudRate, 14400);
    PutInt(r, CPTZConfig::kChannels + CPTZConfig::kParity, 9);
    const SaveResult saved = SaveUntouched(page, r);
    EXPECT_EQ(2, Child<QComboBox>(page, "comboBoxProtocol")->currentIndex());
    EXPECT_EQ(-1, Child<QComboBox>(page, "comboBoxBaudRate")->currentIndex());
    EXPECT_EQ(14400, Int32At(saved.record, CPTZConfig::kChannels + CPTZConfig::kBaudRate))
        << "a rate the list does not offer stays";
    EXPECT_EQ(9, Int32At(saved.record, CPTZConfig::kChannels + CPTZConfig::kParity));

    // A protocol count beyond the record's room, and a channel the record has no entry for.
    PutInt(r, CPTZConfig::kProtocolCount, 5000);
    SaveUntouched(page, r);
    EXPECT_EQ(CPTZConfig::kNameRoom, Child<QComboBox>(page, "comboBoxProtocol")->count());
    // Binds another channel while the first binding is still in scope. The page was built under
    // channel 0 and must follow the binding in force when a record is loaded. With no entry to
    // edit, it disables the field and saves the record unchanged.
    ScopedBinding far(kDevice, 40);
    const SaveResult none = SaveUntouched(page, r);
    EXPECT_TRUE(none.changed.isEmpty());
    EXPECT_FALSE(Child<QLineEdit>(page, "lineEditAddress")->isEnabled());
}

// ---- the overlay page ----

QByteArray OverlayRecord(const QByteArray& title)
{
    QByteArray r(int(sizeof(OUTPUT_MODE_CONFIG_INFO) + sizeof(GENERAL_CONFIG_INFO) + 4), 0);
    // Places are stored on a scale of 8192 across the picture, whatever its size: 4096 * 400 /
    // 8192 gives x = 200 on the preview. The "shown" offset is added to the title's start, while
    // DISP_TITLE_TEXT counts from the start of the record.
    PutInt(r, DISP_CHANNEL_TITLE, 4096);
    r[DISP_CHANNEL_TITLE + DISP_TITLE_SHOWN] = 1;
    PutText(r, DISP_TITLE_TEXT, title);
    PutText(r, DISP_CHANNEL_NAME, title);
    PutInt(r, CEncodeOverlayConfig::kTransparency, 200);
    // Mask 0 starts at 0, 0 and covers half the scale each way, which makes 200 x 175 on a preview
    // of 400 x 350. The masks follow each other every 28 bytes.
    PutInt(r, DISP_MASKS + 8, 4096);
    PutInt(r, DISP_MASKS + 12, 4096);
    r[DISP_MASKS + DISP_MASK_SHOWN] = 1;
    PutInt(r, DISP_MASKS + 28, 100);  // mask 1: hidden
    return r;
}

TEST(OverlayPage, PlacesTitlesAndMasksOnThePreviewAndStoresThemBack)
{
    ScopedBinding bind(kDevice, 0);
    CEncodeOverlayConfig page;
    // Places are measured from the preview's corner, wherever the page's margins put it.
    const QRect preview = page.previewRect();
    ASSERT_EQ(QSize(400, 350), preview.size());
    const QPoint o = preview.topLeft();
    const QByteArray r = OverlayRecord("Gate cam 1");  // 10 bytes
    const SaveResult saved = SaveUntouched(page, r);
    COverplayOSDWidget* title = page.titleLabel(kChannelTitleLabel);
    ASSERT_NE(nullptr, title);
    // The label is 8 pixels wide for each byte of the name, so 10 bytes give 80.
    EXPECT_EQ(QRect(o + QPoint(200, 0), QSize(80, 24)), title->geometry());
    EXPECT_EQ(QStringLiteral("Gate cam 1"), title->text());
    EXPECT_FALSE(title->isHidden());
    EXPECT_TRUE(page.titleLabel(kTimeTitleLabel)->isHidden());
    EXPECT_EQ(QStringLiteral("200"), Child<QLabel>(page, "label_5")->text());
    ASSERT_NE(nullptr, page.regionMask(0));
    // QRect built from two points includes both, so 199 and 174 are the last column and row of a
    // 200 x 175 box.
    EXPECT_EQ(QRect(o, o + QPoint(199, 174)), page.regionMask(0)->geometry());
    EXPECT_TRUE(page.regionMask(1)->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxReginMaskOverLay")->isChecked());
    EXPECT_TRUE(Child<QToolButton>(page, "toolButtonAddReginMask")->isEnabled());
    // An untouched save: places, masks and the device's title bitmap as read.
    EXPECT_TRUE(saved.changed.isEmpty()) << "first changed byte " << saved.changed.value(0);
    // Another name: the title bitmap is drawn again from it.
    Child<QLineEdit>(page, "lineEditChannelName")->setText(QStringLiteral("Gate cam 2"));
    const SaveResult renamed = SaveAgainst(page, r);
    // Only the bitmap, from its width to its last bit, and the 32 bytes of the name may differ.
    // The bitmap is twice as wide as the label, 160 pixels, and at one bit per pixel takes 160 *
    // 24 / 8 = 480 bytes.
    for (int at : renamed.changed)
        EXPECT_TRUE((at >= DISP_TITLE_BITMAP_WIDTH && at < DISP_TITLE_BITMAP_BITS + 160 * 24 / 8) ||
                    (at >= DISP_CHANNEL_NAME && at < DISP_CHANNEL_NAME + 32)) << at;
    EXPECT_EQ(160, Int32At(renamed.record, DISP_TITLE_BITMAP_WIDTH));
    EXPECT_EQ(24, Int32At(renamed.record, DISP_TITLE_BITMAP_HEIGHT));
    EXPECT_EQ(page.titleBitmap(), renamed.record.mid(DISP_TITLE_BITMAP_BITS, 480));
    EXPECT_TRUE(page.titleBitmap().contains('\xff') || page.titleBitmap().count('\0') < 480)
        << "the title's black pixels are in the bitmap";

    // Cut to the preview: 8000 gives x = 390, held at 400 - 80; untouched, the device's place stays.
    QByteArray right = r;
    PutInt(right, DISP_CHANNEL_TITLE, 8000);
    const SaveResult clamped = SaveUntouched(page, right);
    EXPECT_EQ(o + QPoint(320, 0), title->pos());
    EXPECT_EQ(8000, Int32At(clamped.record, DISP_CHANNEL_TITLE));

    // The time title is kept where it was read while it is not shown, however it was moved.
    QByteArray timed = r;
    PutInt(timed, DISP_TIME_TITLE, 1234);
    PutInt(timed, DISP_TIME_TITLE + 4, 2345);
    SaveUntouched(page, timed);
    // Moved after loading, so a save that took the hidden label's place would write something
    // other than 1234 and 2345.
    page.titleLabel(kTimeTitleLabel)->move(300, 300);
    const SaveResult unticked = SaveAgainst(page, timed);
    EXPECT_EQ(1234, Int32At(unticked.record, DISP_TIME_TITLE));
    EXPECT_EQ(2345, Int32At(unticked.record, DISP_TIME_TITLE + 4));
}

TEST(OverlayPage, RegionMaskSwitchAddsAndHidesBoxes)
{
    ScopedBinding bind(kDevice, 0);
    CEncodeOverlayConfig page;
    QByteArray r = OverlayRecord("AB");
    SaveUntouched(page, r);
    auto* masks = Child<QCheckBox>(page, "checkBoxReginMaskOverLay");
    masks->setChecked(false);
    EXPECT_FALSE(Child<QToolButton>(page, "toolButtonAddReginMask")->isEnabled());
    EXPECT_TRUE(page.regionMask(0)->isHidden());
    const SaveResult off = SaveAgainst(page, r);
    // Unticking the box clears the four "shown" flags, but the 16 bytes of each rectangle must
    // come back exactly as they were read.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(0, off.record[DISP_MASKS + 28 * k + DISP_MASK_SHOWN]) << k;
        EXPECT_EQ(r.mid(DISP_MASKS + 28 * k, 16), off.record.mid(DISP_MASKS + 28 * k, 16)) << "rectangle " << k;
    }

    // With no mask shown in the record, loading it must leave the check box unticked.
    r[DISP_MASKS + DISP_MASK_SHOWN] = 0;
    SaveUntouched(page, r);
    EXPECT_FALSE(masks->isChecked());
    // This has to come before the presses, since click() does nothing on a disabled button.
    // Ticking alone adds no box, or the first press would already show two.
    masks->setChecked(true);
    auto* add = Child<QToolButton>(page, "toolButtonAddReginMask");
    // Each press shows one more box until all four are in use, so the counts run 1, 2, 3, 4, 4.
    for (int press = 1; press <= 5; ++press) {
        add->click();
        int shown = 0;
        for (int k = 0; k < 4; ++k)
            shown += !page.regionMask(k)->isHidden();
        EXPECT_EQ(std::min(press, 4), shown) << press;
    }
    page.regionMask(2)->closeButton()->click();
    const SaveResult three = SaveAgainst(page, r);
    // Mask k's flag is at 28 * k: 56 belongs to the closed box 2 and 84 to box 3, which keeps its
    // own slot and does not move up to fill the gap.
    EXPECT_EQ(1, three.record[DISP_MASKS + DISP_MASK_SHOWN]);
    EXPECT_EQ(0, three.record[DISP_MASKS + 56 + DISP_MASK_SHOWN]) << "a closed box is not shown";
    EXPECT_EQ(1, three.record[DISP_MASKS + 84 + DISP_MASK_SHOWN]);
}

TEST(OverlayPage, RefusesBackslashesAndNamesLongerThan42Bytes)
{
    ScopedBinding bind(kDevice, 0);
    CEncodeOverlayConfig page;
    SaveUntouched(page, OverlayRecord("Gate"));
    auto* name = Child<QLineEdit>(page, "lineEditChannelName");
    EXPECT_EQ(QStringLiteral("Gate"), name->text());
    // One backslash refuses the whole new text, and the field returns to the last accepted name.
    name->setText(QStringLiteral("Ga\\te"));
    EXPECT_EQ(QStringLiteral("Gate"), name->text());
    name->setText(QString(43, QLatin1Char('x')));
    EXPECT_EQ(42, name->text().size()) << "the field cuts to 42 characters";
    // Only 22 characters, so the field's own length limit lets them in. In UTF-8 each takes two
    // bytes, and 44 is over the limit of 42, so the text of 42 x's comes back.
    name->setText(QString(22, QChar(0x00E9)));  // 44 bytes
    EXPECT_EQ(QString(42, QLatin1Char('x')), name->text());
    name->setText(QStringLiteral("Yard"));
    EXPECT_EQ(QStringLiteral("Yard"), page.titleLabel(kChannelTitleLabel)->text());
    EXPECT_EQ(32, page.titleLabel(kChannelTitleLabel)->width());
    const SaveResult saved = SaveAgainst(page, OverlayRecord("Gate"));
    EXPECT_EQ(QByteArray("Yard"), QByteArray(saved.record.constData() + DISP_CHANNEL_NAME));
    EXPECT_EQ(64, Int32At(saved.record, DISP_TITLE_BITMAP_WIDTH));
}

TEST(OverlayPage, TimeTitleFollowsTheGeneralRecordsFormats)
{
    QByteArray g(int(sizeof(GENERAL_CONFIG_INFO)), 0);
    // The view reads g's buffer directly, so the writes below show in the next call. g must not be
    // resized or copied while the view is in use, as a later write could then move its data
    // elsewhere.
    const RecordView general(g.data(), g.size());
    EXPECT_EQ(QStringLiteral("0.0.0 0:0:0"), CEncodeOverlayConfig::timeTitleText(general));
    const int32_t clock[6] = {2015, 7, 22, 9, 5, 3};
    std::memcpy(g.data() + GEN_CLOCK_DATE, clock, 12);
    std::memcpy(g.data() + GEN_CLOCK_TIME, clock + 3, 12);
    // Format 0 is year first, 1 month first and 2 day first. Separator 0 is a dot, 1 a dash, 2 a
    // slash, and 5 joins the parts with nothing. Time format 1 adds AM or PM. An unknown format
    // leaves its half empty, so {9, 0, 9} gives just the space between date and time.
    const struct {
        int format, separator, time;
        const char* text;
    } cases[] = {
        {2, 2, 0, "22/7/2015 9:5:3"}, {0, 1, 0, "2015-7-22 9:5:3"}, {1, 0, 1, "7.22.2015 9:5:3 AM"},
        {0, 5, 0, "2015722 9:5:3"},   {9, 0, 9, " "},
    };
    for (const auto& c : cases) {
        PutInt(g, 8744, c.format);
        PutInt(g, 8748, c.separator);
        PutInt(g, 8752, c.time);
        EXPECT_EQ(QString::fromLatin1(c.text), CEncodeOverlayConfig::timeTitleText(general));
    }
    // Hour 15 becomes 15 - 12 = 3 with PM. The separator is not set again: it is still 0 from the
    // last case, hence the dots.
    PutInt(g, GEN_CLOCK_TIME, 15);
    PutInt(g, 8752, 1);
    PutInt(g, 8744, 0);
    EXPECT_EQ(QStringLiteral("2015.7.22 3:5:3 PM"), CEncodeOverlayConfig::timeTitleText(general));
}

TEST(OverlayPage, TitleBitmapIsDoubledAcrossAndPackedHighestBitFirst)
{
    // A synthetic 16 x 24 picture ("AB" is 2 bytes): black in columns 0 and 9 of row 0, grey at column 3.
    QImage picture(16, 24, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, 0xFF000000);
    picture.setPixel(9, 0, 0xFF000000);
    picture.setPixel(3, 0, 0xFF404040);
    picture.setPixel(15, 23, 0xFF000000);
    int width = 0, height = 0;
    // Each pixel is doubled across, so a row has 32 bits or 4 bytes, and 24 rows make 96. Pixel 9
    // becomes bits 18 and 19, the third and fourth highest of byte 2, or 0x30. The last pixel
    // fills the two lowest bits of byte 23 * 4 + 3 = 95.
    const QByteArray bits = CEncodeOverlayConfig::packTitleBitmap(picture, &width, &height);
    EXPECT_EQ(32, width);
    EXPECT_EQ(24, height);
    ASSERT_EQ(96, bits.size());
    // The casts are needed because the array holds char: where char is signed, the byte 0xC0 is
    // negative and would not equal the integer 0xC0.
    EXPECT_EQ(char(0xC0), bits[0]) << "pixel 0 doubled: the two highest bits";
    EXPECT_EQ(char(0x00), bits[1]) << "grey is not black";
    EXPECT_EQ(char(0x30), bits[2]) << "pixel 9 is bits 18 and 19";
    EXPECT_EQ(char(0x03), bits[95]);
    EXPECT_EQ(93, bits.count('\0'));
}

// ---- the dialog ----

TEST(GeneralDialogOfType2, AddsCameraPtzAndOverlayAndAsksForASnapshotOnTheOverlayTab)
{
    ScopedBinding bind(kDevice, 0, 2);
    QWidget host;
    CGeneralConfig dialog(&host);
    // The spy is attached before the dialog is shown, so a request sent while opening would be
    // counted too.
    QSignalSpy pictures(&dialog, &CGeneralConfig::catchPicture);
    dialog.show();
    QTabWidget* tabs = dialog.tabWidget();
    ASSERT_EQ(5, tabs->count());
    const QStringList labels{"General", "CameraParam", "PTZ", "Overlay", "Resume Default"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(labels[i], tabs->tabText(i));
    EXPECT_EQ(dialog.cameraPage(), tabs->widget(1));
    EXPECT_EQ(dialog.ptzPage(), tabs->widget(2));
    EXPECT_EQ(dialog.overlayPage(), tabs->widget(3));
    // A tab widget signals only a real change of tab, so the PTZ tab between the two visits is
    // what makes the second one count. Two arrivals at the overlay give two requests, and the
    // other tabs give none.
    tabs->setCurrentIndex(3);
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(3);
    EXPECT_EQ(2, pictures.count());
    // The snapshot reaches the overlay page's preview.
    QImage shot(64, 48, QImage::Format_RGB32);
    shot.fill(Qt::red);
    // The process number keeps test runs going on at the same time from overwriting each other's
    // picture.
    const QString path = QDir::temp().filePath(QStringLiteral("overlay_snapshot_%1.bmp").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(shot.save(path));
    emit dialog.updateCapturePic(path);
    // The 64 x 48 picture is stretched to fill the whole preview. Keeping its proportions would
    // have given 400 x 300.
    const QPixmap shown = dialog.overlayPage()->preview()->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(QSize(400, 350), shown.size());
    EXPECT_EQ(qRgb(255, 0, 0), shown.toImage().pixel(200, 175));
    QFile::remove(path);
    dialog.onCancel();
}

TEST(CameraPages, SliderValuesOutsideTheirRangeStayAsReadUntilMoved)
{
    ScopedBinding bind(kDevice, 0);
    // A slider cannot hold a value outside its range and shows the nearest end, so 90 appears as
    // 50. Saving what it shows would alter the device's setting without any edit. The `moved`
    // values differ from those ends, since setting a slider to the value it already has signals
    // nothing.
    const struct {
        const char* slider;
        int offset, stored, shown, moved;
    } cases[] = {
        {"horizontalSliderDNCThreshold", CCameraParamConfig::kDncThreshold, 5, 10, 30},   // 10-50
        {"horizontalSliderDNCThreshold", CCameraParamConfig::kDncThreshold, 90, 50, 30},
        {"horizontalSliderAESensitivity", CCameraParamConfig::kAeSensitivity, 0, 1, 4},   // 1-10
        {"horizontalSliderAESensitivity", CCameraParamConfig::kAeSensitivity, 20, 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.stored));
        // A new page for each case, so an edit from the case before cannot count as one here.
        CCameraParamConfig page;
        QByteArray r = CameraRecord();
        PutInt(r, c.offset, c.stored);
        const SaveResult saved = SaveUntouched(page, r);
        EXPECT_EQ(c.shown, Child<QSlider>(page, c.slider)->value());
        EXPECT_EQ(c.stored, Int32At(saved.record, c.offset));
        Child<QSlider>(page, c.slider)->setValue(c.moved);
        EXPECT_EQ(c.moved, Int32At(SaveAgainst(page, r).record, c.offset));
    }
    // The overlay's transparency takes 128 to 255.
    for (int stored : {10, 300}) {
        CEncodeOverlayConfig page;
        QByteArray r = OverlayRecord("AB");
        PutInt(r, CEncodeOverlayConfig::kTransparency, stored);
        const SaveResult saved = SaveUntouched(page, r);
        // Below the range the slider stands at 128 and above it at 255, while the record keeps 10
        // or 300.
        EXPECT_EQ(stored < 128 ? 128 : 255, Child<QSlider>(page, "horizontalSliderTransparency")->value());
        EXPECT_EQ(stored, Int32At(saved.record, CEncodeOverlayConfig::kTransparency));
        EXPECT_TRUE(saved.changed.isEmpty()) << stored;
    }
}

}  // namespace
