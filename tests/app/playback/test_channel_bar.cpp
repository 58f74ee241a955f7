// The channel bar: the channels proposed and kept across showings, the
// selection reported in ascending order as the operator clicks, and the
// fifth check refused with a toast.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QToolButton>

#include "CChannelBar.h"
#include "FancyMessageBox.h"
#include "TileTestSupport.h"

namespace {

using Tuple = std::array<int, 4>;

Tuple Args(const QList<QVariant>& call)
{
    return {call[0].toInt(), call[1].toInt(), call[2].toInt(), call[3].toInt()};
}

class ChannelBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FancyMessageBox::instance()->setText(QString());
        bar.show();
    }
    // A click on channel `channel`'s button as the operator makes it.
    void Click(int channel) { bar.buttons()[channel]->click(); }
    QList<int> Checked() const
    {
        QList<int> on;
        for (int i = 0; i < CChannelBar::kButtons; ++i)
            if (bar.buttons()[i]->isChecked())
                on << i;
        return on;
    }

    CChannelBar bar{nullptr, 36};
    QSignalSpy first{&bar, &CChannelBar::emitPlaybackFirstChannel};
    QSignalSpy changed{&bar, &CChannelBar::emitPlaybackChannel};
};

TEST_F(ChannelBarTest, ThirtySixButtonsInSixRows)
{
    ASSERT_EQ(36, bar.buttons().size());
    for (int i = 0; i < 36; ++i) {
        const QToolButton* b = bar.buttons()[i];
        EXPECT_EQ(QString::number(i + 1), b->text());
        EXPECT_EQ(QStringLiteral("Channel%1").arg(i + 1), b->toolTip());
        EXPECT_EQ(QSize(30, 24), b->size());
        EXPECT_TRUE(b->isCheckable());
        EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(b->styleSheet().contains(QStringLiteral("/button/playback_channel.png")));
    }
    // Six to a row: button 7 starts the second row under button 1.
    EXPECT_EQ(bar.buttons()[0]->x(), bar.buttons()[6]->x());
    EXPECT_GT(bar.buttons()[6]->y(), bar.buttons()[5]->y());
    EXPECT_EQ(bar.buttons()[0]->y(), bar.buttons()[5]->y());
}

TEST_F(ChannelBarTest, FirstShowingProposesTheFirstFourChannelsOfTheDevices)
{
    struct Case {
        int devices;
        Tuple proposed;
    };
    for (const Case& c : {Case{6, {0, 1, 2, 3}}, Case{2, {0, 1, -1, -1}}}) {
        CChannelBar fresh(nullptr, 36);
        QSignalSpy spy(&fresh, &CChannelBar::emitPlaybackFirstChannel);
        fresh.setDeviceCount(c.devices, true);
        ASSERT_EQ(1, spy.count());
        EXPECT_EQ(c.proposed, Args(spy[0])) << c.devices << " devices";
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(i < c.devices, fresh.buttons()[i]->isEnabled()) << i;
    }
}

TEST_F(ChannelBarTest, ClicksReportTheCheckedChannelsInAscendingOrder)
{
    bar.setDeviceCount(8, true);
    // Unchecking channel 2 of 0-3: the channels behind it move up one window.
    Click(1);
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ((Tuple{0, 2, 3, -1}), Args(changed.last()));
    // Checking channel 6 with three checked: the four in ascending order.
    Click(5);
    EXPECT_EQ((Tuple{0, 2, 3, 5}), Args(changed.last()));
    // A lower channel goes before higher ones.
    Click(3);
    Click(1);
    EXPECT_EQ((Tuple{0, 1, 2, 5}), Args(changed.last()));
    EXPECT_EQ((CChannelBar::Selection{0, 1, 2, 5}), bar.keptSelection());
    EXPECT_EQ(4, changed.count());
    EXPECT_TRUE(FancyMessageBox::instance()->text().isEmpty());
}

TEST_F(ChannelBarTest, AFifthCheckIsRefusedWithAToast)
{
    bar.setDeviceCount(8, true);
    Click(6);
    EXPECT_EQ(0, changed.count()) << "the playback window hears nothing";
    EXPECT_EQ(QStringLiteral("The number of Playback Channel is 4!"), FancyMessageBox::instance()->text());
    EXPECT_FALSE(bar.buttons()[6]->isChecked());
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), Checked());
    // The refused click leaves no trace: the next change is counted right.
    Click(0);
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ((Tuple{1, 2, 3, -1}), Args(changed.last()));
    Click(6);
    EXPECT_EQ((Tuple{1, 2, 3, 6}), Args(changed.last()));
}

TEST_F(ChannelBarTest, TheKeptSelectionSurvivesLaterShowings)
{
    bar.setDeviceCount(6, true);
    Click(0);
    Click(4);
    EXPECT_EQ((Tuple{1, 2, 3, 4}), Args(changed.last()));
    // Shown again (no preset): the kept selection is proposed.
    bar.setDeviceCount(6, false);
    EXPECT_EQ((Tuple{1, 2, 3, 4}), Args(first.last()));
    EXPECT_EQ((QList<int>{1, 2, 3, 4}), Checked());

    // A device removed in between: its button is disabled, the kept
    // selection that names it is still proposed.
    bar.setDeviceCount(4, false);
    EXPECT_EQ((Tuple{1, 2, 3, 4}), Args(first.last()));
    EXPECT_FALSE(bar.buttons()[4]->isEnabled());
    EXPECT_TRUE(bar.buttons()[4]->isChecked());
    EXPECT_TRUE(bar.buttons()[3]->isEnabled());

    // Without devices every button is disabled and the selection stays.
    bar.setDeviceCount(0, true);
    EXPECT_EQ((Tuple{1, 2, 3, 4}), Args(first.last()));
    for (const QToolButton* b : bar.buttons())
        EXPECT_FALSE(b->isEnabled());
}

}  // namespace
