// The PTZ panel steering a simulated camera through the real library
// (offscreen): a held direction or lens button moves the camera's head until
// it is let go, "Go" brings the head back to a preset, and a tour of three
// points started from the panel visits them in turn at their dwell times
// until "Stop", with the tour buttons following the camera's answers.

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <array>

#include "CPTZButtons.h"
#include "CPtzPresetWidget.h"
#include "CPtzTourWidget.h"
#include "PtzTestSupport.h"

namespace {

class PtzCamera : public PtzSite {
protected:
    void SetUp() override
    {
        PtzSite::SetUp();
        if (HasFatalFailure())
            return;
        panel = new CPtzCtrlPanel;
        panel->showForWnd(0, ids[0]);
    }
    void TearDown() override
    {
        delete panel;
        PtzSite::TearDown();
    }
    // Holds a button until the head has moved by at least `distance` on the
    // axis `moved` reads, then lets it go and waits for the head to stop.
    void Hold(QWidget* button, int command, const std::function<int(const devsim::PtzPosition&)>& moved,
              int distance)
    {
        const int from = moved(Head().position);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(WaitUntil([&] { return Head().moving == command; }, 10000)) << "the move did not start";
        ASSERT_TRUE(WaitUntil([&] { return std::abs(moved(Head().position) - from) >= distance; }, 10000))
            << "the head did not move";
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(WaitUntil([&] { return Head().moving == -1; }, 10000)) << "the head did not stop";
    }
    std::array<bool, 5> TourButtons() const
    {
        std::array<bool, 5> on{};
        for (int i = 0; i < 5; ++i)
            on[size_t(i)] = panel->tourPage()->button(CPtzTourWidget::Button(i))->isEnabled();
        return on;
    }
    void SetPresetHere(int number)
    {
        CPtzPresetWidget* page = panel->presetPage();
        page->presetSelector()->setCurrentIndex(number - 1);
        page->addButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return Head().presets.count(number) == 1; }, 10000)) << "preset " << number;
        ASSERT_EQ(Head().position, Head().presets.at(number));
    }

    CPtzCtrlPanel* panel = nullptr;
};

int Pan(const devsim::PtzPosition& p) { return p.pan; }
int Tilt(const devsim::PtzPosition& p) { return p.tilt; }
int Zoom(const devsim::PtzPosition& p) { return p.zoom; }

TEST_F(PtzCamera, AHeldButtonMovesTheHeadAndLettingGoStopsIt)
{
    Hold(panel->pad()->button(3), 3, Pan, 1000);
    const devsim::PtzPosition stopped = Head().position;
    EXPECT_GT(stopped.pan, 0) << "right turns the pan up";
    EXPECT_EQ(0, stopped.tilt);
    // Stopped means stopped.
    QTest::qWait(300);
    EXPECT_EQ(stopped, Head().position);
    EXPECT_EQ(5, Head().speed);

    panel->speedSlider()->setValue(8);
    Hold(panel->pad()->button(1), 1, Tilt, 1000);
    EXPECT_LT(Head().position.tilt, 0) << "down";
    EXPECT_EQ(8, Head().speed);
    Hold(panel->lensButton(CPtzCtrlPanel::kZoomAdd), CPtzCtrlPanel::kZoomAdd, Zoom, 500);
    EXPECT_GT(Head().position.zoom, 0);
}

TEST_F(PtzCamera, GoBringsTheHeadBackToTheStoredPreset)
{
    Hold(panel->pad()->button(6), 6, Pan, 800);  // up-right
    SetPresetHere(1);
    const devsim::PtzPosition stored = Head().presets.at(1);
    EXPECT_GT(stored.tilt, 0);
    Hold(panel->pad()->button(5), 5, Pan, 2000);  // down-left
    ASSERT_NE(stored, Head().position);

    panel->presetPage()->presetSelector()->setCurrentIndex(0);
    panel->presetPage()->goButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return Head().position == stored; }, 10000)) << "back at preset 1";
    // The store lists the preset under the device.
    ASSERT_EQ(1, panel->presetPage()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("1"), panel->presetPage()->model()->item(0, 0)->text());
}

TEST_F(PtzCamera, ATourOfThreePointsVisitsThemInTurnUntilStop)
{
    SetPresetHere(1);
    Hold(panel->pad()->button(3), 3, Pan, 1500);
    SetPresetHere(2);
    Hold(panel->pad()->button(0), 0, Tilt, 1500);
    SetPresetHere(3);
    std::map<int, devsim::PtzPosition> presets = Head().presets;

    panel->tabs()->setCurrentIndex(1);
    CPtzTourWidget* tour = panel->tourPage();
    ASSERT_EQ(3, tour->tourSelector()->count());
    const int dwell[3] = {3, 4, 3};
    for (int i = 0; i < 3; ++i) {
        tour->tourSelector()->setCurrentIndex(i);
        tour->intervalField()->setText(QString::number(dwell[i]));
        tour->button(CPtzTourWidget::kAdd)->click();
    }
    ASSERT_TRUE(WaitUntil([&] { return Head().tour.size() == 3; }, 10000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i + 1, Head().tour[size_t(i)].preset);
        EXPECT_EQ(dwell[i], Head().tour[size_t(i)].dwellSeconds);
    }
    const std::array<bool, 5> stopped{true, true, true, true, false};
    const std::array<bool, 5> running{false, false, false, false, true};
    EXPECT_EQ(stopped, TourButtons());

    tour->button(CPtzTourWidget::kStart)->click();
    EXPECT_TRUE(WaitUntil([&] { return TourButtons() == running; }, 10000)) << "the camera's confirmation";
    EXPECT_TRUE(Head().touring);
    // Points 1, 2, 3 and 1 again, each after the dwell time of the one before.
    ASSERT_TRUE(WaitUntil([&] { return Head().visits.size() >= 4; }, 30000));
    const devsim::PtzChannelView head = Head();
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int(i % 3) + 1, head.visits[i].preset);
        if (i > 0)
            EXPECT_EQ(dwell[(i - 1) % 3] * 1000, head.visits[i].atMs - head.visits[i - 1].atMs);
    }
    EXPECT_EQ(presets.at(head.visits.back().preset), head.position) << "the head stands at the point";

    tour->button(CPtzTourWidget::kStop)->click();
    EXPECT_TRUE(WaitUntil([&] { return TourButtons() == stopped; }, 10000)) << "the camera's confirmation";
    EXPECT_FALSE(Head().touring);
    const size_t visits = Head().visits.size();
    QTest::qWait(300);
    EXPECT_EQ(visits, Head().visits.size());

    // A start the camera refuses (its tour cleared) leaves the buttons.
    tour->button(CPtzTourWidget::kClear)->click();
    ASSERT_TRUE(WaitUntil([&] { return Head().tour.empty(); }, 10000));
    const std::array<bool, 5> cleared = TourButtons();
    EXPECT_EQ((std::array<bool, 5>{true, true, false, false, false}), cleared);
    const size_t before = sim.Observe(0).ptz.size();
    tour->onbtnStart();
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).ptz.size() > before; }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(cleared, TourButtons());
    EXPECT_FALSE(Head().touring);
}

}  // namespace
