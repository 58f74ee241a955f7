// The PTZ panel and its pages offscreen, on the real library and PTZ store
// without cameras: the command each control sends, the speed, the title, the
// pad's shape, the preset and tour pages over the store, and the tour
// buttons following the confirmed starts and stops of the panel's device.

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstring>

#include "CPTZButtons.h"
#include "CTitleBar.h"
#include "CPtzPresetWidget.h"
#include "CPtzTourWidget.h"
#include "PtzTestSupport.h"

namespace {

// Each test binds the panel to a window and a device, works its controls and compares the commands
// collected in sent. A record holds the window, the command code, the speed, a value that depends
// on the command (0 or 1, or a preset number) and a last number, which is the interval for tour
// points and 5 in the other records expected here. Presets and tour points are stored by device,
// and the tour page offers only stored presets, so a test adds presets before it opens that tab.
// The tour buttons follow five flags that the client keeps for each window.
constexpr long kDevice = 7;

class PtzPanel : public PtzHome {
protected:
    void SetUp() override
    {
        PtzHome::SetUp();
        panel = new CPtzCtrlPanel;
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the panel goes while everything the base class set up still
        // exists.
        delete panel;
        PtzHome::TearDown();
    }
    // Press and release are separate helpers because a held button sends one command on each;
    // click() would hide which of the two sent what.
    void Press(QWidget* button)
    {
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    void Release(QWidget* button)
    {
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    CPtzPresetWidget* presets() const { return panel->presetPage(); }
    CPtzTourWidget* tour() const { return panel->tourPage(); }
    // The buttons' enabled states in enum order. The tests below show position 0 as Clear, 1 as
    // Add and 4 as Stop, with Delete and Start between them.
    std::array<bool, 5> TourButtons() const
    {
        std::array<bool, 5> on{};
        for (int i = 0; i < 5; ++i)
            on[size_t(i)] = tour()->button(CPtzTourWidget::Button(i))->isEnabled();
        return on;
    }
    // Adds presets through the preset page: numbers from 1, with names.
    void AddPresets(std::initializer_list<std::pair<int, const char*>> list)
    {
        for (const auto& p : list) {
            // The number is chosen before the name is typed, since selecting a stored number
            // overwrites the name field. Index is number minus one: preset 3 is index 2.
            presets()->presetSelector()->setCurrentIndex(p.first - 1);
            presets()->nameField()->setText(QString::fromUtf8(p.second));
            presets()->addButton()->click();
        }
    }
    void ShowTourTab()
    {
        panel->tabs()->setCurrentIndex(1);
    }

    CPtzCtrlPanel* panel = nullptr;
};

TEST_F(PtzPanel, BuildsWithItsSizeTitleAndFirstState)
{
    EXPECT_EQ(QStringLiteral("PTZContralWidget"), panel->objectName());
    EXPECT_EQ(QSize(550, 200 + CTitleBar::kHeight), panel->size());  // the form under its own title bar
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    // This first title is spelled differently from the one showForWnd() sets further down; both
    // are compared literally.
    EXPECT_EQ(QStringLiteral("PTZ Control--Channel 1"), panel->windowTitle());
    EXPECT_EQ(0, panel->boundWnd());
    // -1 stands for "no device", here and in the call to showForWnd() at the end.
    EXPECT_EQ(-1, panel->boundDevice());
    EXPECT_EQ(5, panel->speed());
    EXPECT_EQ(QSize(CPTZButtons::kWidth, CPTZButtons::kHeight), panel->pad()->size());
    EXPECT_EQ(QStringLiteral("5"), panel->speedLabel()->text());
    EXPECT_EQ(QStringLiteral("Preset"), panel->tabs()->tabText(0));
    EXPECT_EQ(QStringLiteral("Tour"), panel->tabs()->tabText(1));
    EXPECT_EQ(255, presets()->presetSelector()->count());
    // All 255 numbers are offered only until a device is bound; after that the selector lists the
    // presets stored for it, down to none at the end of this test.
    EXPECT_EQ(255, tour()->tourSelector()->count());
    EXPECT_EQ(QStringLiteral("10"), tour()->intervalField()->text());
    EXPECT_EQ(QStringLiteral("ZoomAdd"), panel->lensButton(CPtzCtrlPanel::kZoomAdd)->toolTip());

    panel->showForWnd(2, kDevice);
    EXPECT_TRUE(panel->isVisible());
    // Windows count from 0 and the title from 1, so window 2 reads Channel3.
    EXPECT_EQ(QStringLiteral("PTZ Control - Channel3"), panel->windowTitle());
    panel->showForWnd(0, kDevice);
    EXPECT_EQ(QStringLiteral("PTZ Control - Channel1"), panel->windowTitle());
    // No device: the panel hides, and no stored row matches.
    AddPresets({{1, "kept"}});
    panel->showForWnd(0, -1);
    EXPECT_FALSE(panel->isVisible());
    // The preset just stored belongs to the earlier device, so an empty table shows that rows are
    // looked up by device and not left over.
    EXPECT_EQ(0, presets()->model()->rowCount());
    EXPECT_EQ(0, tour()->model()->rowCount());
    EXPECT_EQ(0, tour()->tourSelector()->count());
}

TEST_F(PtzPanel, HeldButtonsSendStartThenStopWithTheSpeedOfTheSlider)
{
    panel->showForWnd(4, kDevice);
    CCommandButton* zoomIn = panel->lensButton(CPtzCtrlPanel::kZoomAdd);
    Press(zoomIn);
    Release(zoomIn);
    // The slider sends nothing; the next command carries its speed.
    panel->speedSlider()->setValue(8);
    EXPECT_EQ(QStringLiteral("8"), panel->speedLabel()->text());
    CCommandButton* right = panel->pad()->button(3);
    Press(right);
    Release(right);
    // Another mouse button neither starts nor stops.
    QTest::mousePress(right, Qt::RightButton, Qt::NoModifier, right->rect().center());
    QTest::mouseRelease(right, Qt::RightButton, Qt::NoModifier, right->rect().center());
    // The disabled centre sends nothing.
    Press(panel->pad()->button(-1));
    Release(panel->pad()->button(-1));
    // Eight presses and releases leave four records. Zoom is code 9 at speed 5 and right is code 3
    // at speed 8; the fourth value is 0 on press and 1 on release.
    const std::vector<SentPtz> expected = {{4, 9, 5, 0, 5}, {4, 9, 5, 1, 5}, {4, 3, 8, 0, 5}, {4, 3, 8, 1, 5}};
    EXPECT_EQ(expected, sent);
}

TEST_F(PtzPanel, ThePadsSectorsCarryTheirDirections)
{
    // The sector masks: a point inside each sector of the ring.
    struct Probe {
        QPoint at;
        int code;
    };
    // The points lie about 37 or 38 pixels from the centre (46, 46), for example 46 - 8 = 38 for
    // the top one. Clockwise from the top the codes run 0, 6, 3, 7, 1, 5, 2, 4, so they do not
    // follow the circle.
    const Probe probes[] = {{{46, 8}, 0},  {{72, 20}, 6}, {{84, 46}, 3}, {{72, 72}, 7},
                            {{46, 84}, 1}, {{20, 72}, 5}, {{8, 46}, 2},  {{20, 20}, 4}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.code);
        int hits = 0;
        for (int code = 0; code < 8; ++code) {
            CCommandButton* b = panel->pad()->button(code);
            ASSERT_NE(nullptr, b);
            EXPECT_EQ(QStringLiteral("PtzButtons"), b->objectName());
            // The point is tried on all eight masks without conversion, which works as long as the
            // buttons share one origin in the pad.
            if (b->mask().contains(p.at)) {
                ++hits;
                EXPECT_EQ(p.code, b->code());
            }
        }
        // Exactly one: 0 would be a gap between the sectors, 2 an overlap in which the upper
        // button takes the click.
        EXPECT_EQ(1, hits);
        EXPECT_FALSE(panel->pad()->button(-1)->mask().contains(p.at));
    }
    EXPECT_TRUE(panel->pad()->button(-1)->mask().contains(QPoint(46, 46)));
    EXPECT_FALSE(panel->pad()->button(-1)->isEnabled());
}

TEST_F(PtzPanel, PresetButtonsSendTheSelectorsNumberAndKeepTheRows)
{
    panel->showForWnd(1, kDevice);
    presets()->goButton()->click();
    // Code 19 with preset 1, the number of index 0. Nothing is stored yet, so the name field shows
    // a name made from the number.
    EXPECT_EQ(SentPtz({1, 19, 5, 1, 5}), sent.back()) << "Go on the first entry";
    EXPECT_EQ(QStringLiteral("Preset(1)"), presets()->nameField()->text());

    AddPresets({{1, "door"}, {3, "yard"}});
    // Code 17 stores a preset, and its number 3 travels in the fourth place. Only the later of the
    // two additions is looked at.
    EXPECT_EQ(SentPtz({1, 17, 5, 3, 5}), sent.back());
    ASSERT_EQ(2, presets()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("3"), presets()->model()->item(1, 0)->text());
    EXPECT_EQ(QStringLiteral("yard"), presets()->model()->item(1, 1)->text());
    // Index 3 is number 4, the one after the preset just added.
    EXPECT_EQ(3, presets()->presetSelector()->currentIndex()) << "moved on to the next number";
    // A name for a stored number replaces it and adds no row.
    AddPresets({{3, "back yard"}});
    ASSERT_EQ(2, presets()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("back yard"), presets()->model()->item(1, 1)->text());
    // The last number stays selected.
    AddPresets({{255, "top"}});
    // Index 254 is number 255; there is no next entry to move to.
    EXPECT_EQ(254, presets()->presetSelector()->currentIndex());
    EXPECT_EQ(SentPtz({1, 17, 5, 255, 5}), sent.back());
    // Selecting a stored number shows its name.
    presets()->presetSelector()->setCurrentIndex(2);
    EXPECT_EQ(QStringLiteral("back yard"), presets()->nameField()->text());

    // The same device again keeps the selector; another one starts at "1".
    panel->tabs()->setCurrentIndex(1);
    // Leaving the tab and returning refreshes the page for the same device, and index 2 must
    // survive that.
    panel->tabs()->setCurrentIndex(0);
    EXPECT_EQ(2, presets()->presetSelector()->currentIndex());
    panel->showForWnd(1, kDevice + 1);
    EXPECT_EQ(0, presets()->presetSelector()->currentIndex());
    // The other device has no presets of its own, although the first one has three.
    EXPECT_EQ(0, presets()->model()->rowCount());
}

TEST_F(PtzPanel, DeletingAPresetRemovesItsTourPointsAndSelectsTheRowAbove)
{
    panel->showForWnd(0, kDevice);
    AddPresets({{1, "a"}, {2, "b"}, {3, "c"}});
    ShowTourTab();
    // One point for each preset, then preset 3 once more: the tour reads 1, 2, 3, 3. The repeated
    // point is there to prove that deleting a preset removes every point that uses it.
    for (int i = 0; i < 3; ++i) {
        tour()->tourSelector()->setCurrentIndex(i);
        tour()->button(CPtzTourWidget::kAdd)->click();
    }
    tour()->tourSelector()->setCurrentIndex(2);
    tour()->button(CPtzTourWidget::kAdd)->click();
    ASSERT_EQ(4, tour()->model()->rowCount());
    panel->tabs()->setCurrentIndex(0);

    // The last row clicked, then "Del": preset 3 leaves the camera and the store.
    QTableView* table = presets()->table();
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the table, whose headers would shift it.
    const QRect last = table->visualRect(presets()->model()->index(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, last.center());
    // Clicking a row also moves the selector to its preset: row 2 holds number 3, which is index
    // 2.
    EXPECT_EQ(2, presets()->presetSelector()->currentIndex());
    presets()->delButton()->click();
    // Code 18 deletes, with the preset's number in the fourth place.
    EXPECT_EQ(SentPtz({0, 18, 5, 3, 5}), sent.back());
    ASSERT_EQ(2, presets()->model()->rowCount());
    ASSERT_EQ(1, table->selectionModel()->selectedRows().size());
    EXPECT_EQ(1, table->selectionModel()->selectedRows().at(0).row()) << "the new last row";
    // The selector follows the new selection: row 1 holds preset 2, index 1.
    EXPECT_EQ(1, presets()->presetSelector()->currentIndex());

    ShowTourTab();
    ASSERT_EQ(2, tour()->model()->rowCount()) << "both points of preset 3 are gone";
    EXPECT_EQ(QStringLiteral("1"), tour()->model()->item(0, 0)->text());
    EXPECT_EQ(QStringLiteral("2"), tour()->model()->item(1, 0)->text());
    EXPECT_EQ(2, tour()->tourSelector()->count());
}

TEST_F(PtzPanel, TourPagePointsIntervalAndButtons)
{
    panel->showForWnd(3, kDevice);
    ShowTourTab();
    // No preset yet: only "Clear".
    EXPECT_EQ((std::array<bool, 5>{true, false, false, false, false}), TourButtons());
    tour()->button(CPtzTourWidget::kAdd)->click();  // disabled, and nothing to add
    EXPECT_TRUE(sent.empty());

    panel->tabs()->setCurrentIndex(0);
    AddPresets({{2, "door"}, {5, "yard"}});
    // Adding the presets has sent commands of its own; from here on only the tour's are counted.
    sent.clear();
    ShowTourTab();
    ASSERT_EQ(2, tour()->tourSelector()->count());
    // Indexes here count stored presets, not numbers: index 0 is preset 2 and index 1 is preset 5.
    EXPECT_EQ(QStringLiteral("2:door"), tour()->tourSelector()->itemText(0));
    EXPECT_EQ((std::array<bool, 5>{true, true, false, false, false}), TourButtons());

    // An interval below three is sent and stored as three.
    tour()->tourSelector()->setCurrentIndex(1);
    tour()->intervalField()->setText(QStringLiteral("1"));
    tour()->button(CPtzTourWidget::kAdd)->click();
    // The raised value is written back to the field, so the operator sees what was really used.
    EXPECT_EQ(QStringLiteral("3"), tour()->intervalField()->text());
    tour()->tourSelector()->setCurrentIndex(0);
    tour()->intervalField()->setText(QStringLiteral("12"));
    tour()->button(CPtzTourWidget::kAdd)->click();
    tour()->button(CPtzTourWidget::kAdd)->click();
    // Code 26 adds a point, with the preset in the fourth place and the interval in the fifth:
    // preset 5 for 3, then preset 2 for 12 twice. A tour may hold the same point more than once.
    const std::vector<SentPtz> adds = {{3, 26, 5, 5, 3}, {3, 26, 5, 2, 12}, {3, 26, 5, 2, 12}};
    EXPECT_EQ(adds, sent);
    ASSERT_EQ(3, tour()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("5"), tour()->model()->item(0, 0)->text());
    EXPECT_EQ(QStringLiteral("yard"), tour()->model()->item(0, 1)->text());
    EXPECT_EQ(QStringLiteral("3"), tour()->model()->item(0, 2)->text());
    // With points in the tour, Delete and Start become available; Stop waits for a running tour.
    EXPECT_EQ((std::array<bool, 5>{true, true, true, true, false}), TourButtons());

    // "Delete" on the last of three rows selects the new last row.
    QTableView* table = tour()->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(tour()->model()->index(2, 0)).center());
    sent.clear();
    tour()->button(CPtzTourWidget::kDelete)->click();
    // Code 27 names the point by preset and interval, here 2 and 12.
    EXPECT_EQ(SentPtz({3, 27, 5, 2, 12}), sent.back());
    // Two equal points were stored and only one of them may go.
    ASSERT_EQ(2, tour()->model()->rowCount());
    EXPECT_EQ(1, table->selectionModel()->selectedRows().at(0).row());

    // Start and stop send without touching the buttons; clear empties the tour.
    tour()->button(CPtzTourWidget::kStart)->click();
    EXPECT_EQ(SentPtz({3, 28, 5, 1, 5}), sent.back());
    EXPECT_EQ((std::array<bool, 5>{true, true, true, true, false}), TourButtons());
    tour()->button(CPtzTourWidget::kClear)->click();
    EXPECT_EQ(SentPtz({3, 30, 5, 1, 5}), sent.back());
    EXPECT_EQ(0, tour()->model()->rowCount());
    // Back to the state before the first point: presets exist, so Add stays on, but there is
    // nothing to delete or start.
    EXPECT_EQ((std::array<bool, 5>{true, true, false, false, false}), TourButtons());
}

TEST_F(PtzPanel, TourButtonsFollowTheConfirmedStartAndStopOfThePanelsDevice)
{
    panel->showForWnd(5, kDevice);
    AddPresets({{1, "a"}});
    ShowTourTab();
    tour()->button(CPtzTourWidget::kAdd)->click();
    const std::array<bool, 5> stopped{true, true, true, true, false};
    const std::array<bool, 5> running{false, false, false, false, true};
    EXPECT_EQ(stopped, TourButtons());

    // Another device's start, and a failed start, change nothing.
    emit client->updatePtzStatus(kDevice + 1, 28, 1);
    emit client->updatePtzStatus(kDevice, 28, 0);
    // Also delivers anything queued, so that "nothing changed" cannot pass merely because an
    // update was still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(stopped, TourButtons());
    emit client->updatePtzStatus(kDevice, 28, 1);
    // No event processing in between: the buttons must have changed by the time the signal
    // returns.
    EXPECT_EQ(running, TourButtons());
    char flags[5];
    ASSERT_EQ(1, client->getWndPtzState(5, flags));
    // Compared as five bytes, because a string comparison would stop at the first zero.
    EXPECT_EQ(0, std::memcmp(flags, "\0\0\0\0\1", 5));

    // Leaving the window and coming back shows the running tour again.
    panel->showForWnd(6, kDevice + 1);
    panel->showForWnd(5, kDevice);
    // The page has shown another window meanwhile, so this state can only come from what was kept
    // for window 5.
    EXPECT_EQ(running, TourButtons());
    tour()->button(CPtzTourWidget::kStop)->click();
    EXPECT_EQ(SentPtz({5, 29, 5, 0, 5}), sent.back());
    EXPECT_EQ(running, TourButtons()) << "until the device confirms";
    emit client->updatePtzStatus(kDevice, 29, 1);
    EXPECT_EQ(stopped, TourButtons());
}

TEST_F(PtzPanel, ATourOfTwoHundredFiftyFivePointsTakesNoMore)
{
    panel->showForWnd(0, kDevice);
    AddPresets({{1, "a"}});
    // Points go straight into the store, which fills the tour to its limit without a click and a
    // command for each one.
    for (int i = 0; i < PtzInfoList::kCapacity; ++i) {
        Tessel_PTZPresetInfo point;
        // Zeroed first, so the fields not set below hold 0 instead of chance values.
        std::memset(&point, 0, sizeof point);
        point.DeviceID = kDevice;
        // Type 1 marks a tour point; the query at the end asks for the same type.
        point.PtzType = 1;
        point.Time = 3;
        CSqlPtzManager::instance()->savePtzInfo(point);
    }
    // As after the operator's own additions.
    const char added[5] = {1, 1, 1, 1, 0};
    client->setWndPtzState(0, added);
    ShowTourTab();
    ASSERT_EQ(PtzInfoList::kCapacity, tour()->model()->rowCount());
    sent.clear();
    // A marker text, so the message found afterwards must come from this click and not from an
    // earlier one.
    showFancyMessage(QStringLiteral("-"));
    tour()->button(CPtzTourWidget::kAdd)->click();
    EXPECT_TRUE(sent.empty()) << "nothing reaches the camera";
    EXPECT_EQ(QStringLiteral("The tour is full: it holds at most 255 points!"), FancyMessageBox::instance()->text());
    PtzInfoList list;
    std::memset(&list, 0, sizeof list);
    // Asks the store itself, since a refused point must not be there either.
    CSqlPtzManager::instance()->queryPtzInfoList(kDevice, 1, &list);
    EXPECT_EQ(PtzInfoList::kCapacity, list.count);
}

TEST_F(PtzPanel, CodesWithoutAControlMapAsTheTableSays)
{
    panel->showForWnd(2, kDevice);
    emit panel->ptzContral(22, 1);
    emit panel->ptzContral(22, 0);
    emit panel->ptzContral(24, 1);  // no such code
    emit panel->ptzContral(23, 2);  // the speed only
    emit panel->ptzContral(0, 1);
    // Five signals give three records: 22 becomes code 24 when on and 25 when off, 24 is dropped,
    // and 23 only sets the speed to 2, which the last record carries. For code 0 the "on" argument
    // goes out as 0, the start value.
    const std::vector<SentPtz> expected = {{2, 24, 5, 1, 5}, {2, 25, 5, 0, 5}, {2, 0, 2, 0, 5}};
    EXPECT_EQ(expected, sent);
    EXPECT_EQ(2, panel->speed());
}

TEST_F(PtzPanel, AnAttachedExtensionFollowsThePanelAndItsButton)
{
    QWidget narrow;
    narrow.resize(100, 40);
    panel->setExtendWidget(&narrow);
    // Only the width is taken over, from 100 to the panel's; the height of 40 stays.
    EXPECT_EQ(panel->width(), narrow.width()) << "as wide as the panel";
    EXPECT_EQ(40, narrow.height());
    EXPECT_TRUE(narrow.isWindow());
    panel->showForWnd(0, kDevice);
    // Showing the panel is not enough: the extension also needs its button on, which
    // onShowExtend(true) stands for below.
    EXPECT_FALSE(narrow.isVisible()) << "the extension button is not checked";
    panel->onShowExtend(true);
    EXPECT_TRUE(narrow.isVisible());
    EXPECT_EQ(panel->frameGeometry().left(), narrow.pos().x());
    // QRect's bottom() is the last row inside, top + height - 1, so one more gives the first row
    // under the panel: top 0 and height 200 give 199, then 200.
    EXPECT_EQ(panel->frameGeometry().bottom() + 1, narrow.pos().y());
    panel->hide();
    EXPECT_FALSE(narrow.isVisible());
    // The extension is a local of this test and is gone before TearDown() deletes the panel, so it
    // is detached while it still exists.
    panel->setExtendWidget(nullptr);

    // The controls go off and on together.
    panel->setControlsEnabled(false);
    EXPECT_FALSE(panel->pad()->isEnabled());
    EXPECT_FALSE(panel->lensButton(CPtzCtrlPanel::kIrisAdd)->isEnabled());
    EXPECT_FALSE(panel->speedSlider()->isEnabled());
    panel->setControlsEnabled(true);
    EXPECT_TRUE(panel->speedSlider()->isEnabled());
}

}  // namespace
