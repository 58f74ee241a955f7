// A simulated camera's PTZ head on its own clock: held moves per speed, the
// pan turning round and the tilt and lens stopping at their ends, presets
// that remember a position, and the tour that moves on at its dwell times
// and ends when its points are gone.

#include <gtest/gtest.h>

#include "DeviceProtocol.h"
#include "DeviceSimulator.h"
#include "PtzState.h"
#include "SimDevice.h"

namespace {

using devproto::Clock;
using std::chrono::milliseconds;
using devsim::PtzCommand;
using devsim::PtzState;

PtzCommand Move(int command, bool stop, int speed = 5)
{
    PtzCommand c;
    c.op = 0;
    c.command = command;
    c.a = stop ? 1 : 0;
    c.b = speed;
    return c;
}

PtzCommand Extended(int command, int a, int b = 0, int cc = 0)
{
    PtzCommand c;
    c.op = 1;
    c.command = command;
    c.a = a;
    c.b = b;
    c.c = cc;
    return c;
}

class PtzHead : public ::testing::Test {
protected:
    const devsim::PtzChannelView& Head() { return head.View().at(0); }
    void Run(const PtzCommand& c, int32_t expected = devproto::kOk) { EXPECT_EQ(expected, head.Command(c, now)); }
    void Pass(int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            now += milliseconds(10);
            head.Tick(now);
        }
    }

    PtzState head;
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
};

TEST_F(PtzHead, HeldMovesGoAtTheirSpeedAndStopAtTheEnds)
{
    Run(Move(2, false, 4));  // left from pan 0: turns round
    Pass(500);
    EXPECT_EQ(36000 - 2000, Head().position.pan);
    Run(Move(2, true));
    Pass(500);
    EXPECT_EQ(36000 - 2000, Head().position.pan) << "stopped";
    Run(Move(0, false, 8));  // up: the tilt stops at its end
    Pass(2000);
    EXPECT_EQ(9000, Head().position.tilt);
    Run(Move(0, true));
    Run(Move(8, false));  // zoom out from 0 stays at 0
    Pass(200);
    EXPECT_EQ(0, Head().position.zoom);
    Run(Move(9, false, 20));  // speeds above 8 count as 8
    Pass(100);
    EXPECT_EQ(800, Head().position.zoom);
    EXPECT_EQ(8, Head().speed);
    Run(Move(14, false), devproto::kErrBadArgument);
}

TEST_F(PtzHead, PresetsRememberAPositionAndATourVisitsThemUntilItsPointsAreGone)
{
    Run(Extended(19, 1), devproto::kErrBadArgument);  // no preset 1 yet
    Run(Extended(17, 1));
    Run(Move(3, false));
    Pass(200);
    Run(Move(3, true));
    Run(Extended(17, 2));
    const devsim::PtzPosition second = Head().position;
    Run(Extended(19, 1));
    EXPECT_EQ(devsim::PtzPosition(), Head().position);

    Run(Extended(28, 1), devproto::kErrBadArgument);  // an empty tour does not start
    Run(Extended(26, 0, 3, 10), devproto::kErrBadArgument);  // no preset 3
    Run(Extended(26, 0, 2, 5));
    Run(Extended(26, 0, 1, 3));
    Run(Extended(28, 1));
    EXPECT_TRUE(Head().touring);
    EXPECT_EQ(second, Head().position) << "at the first point at once";
    Pass(4990);
    EXPECT_EQ(1u, Head().visits.size());
    Pass(10);
    ASSERT_EQ(2u, Head().visits.size());
    EXPECT_EQ(1, Head().visits[1].preset);
    EXPECT_EQ(5000, Head().visits[1].atMs - Head().visits[0].atMs);
    Pass(3000);
    ASSERT_EQ(3u, Head().visits.size());
    EXPECT_EQ(2, Head().visits[2].preset) << "round again";

    // Clearing a preset takes its points; the last point gone ends the tour.
    Run(Extended(18, 2));
    EXPECT_EQ(1u, Head().tour.size());
    EXPECT_TRUE(Head().touring);
    Run(Extended(27, 0, 1));
    EXPECT_TRUE(Head().tour.empty());
    EXPECT_FALSE(Head().touring);
}

TEST(PtzHeadControl, TheControlCommandDescribesEachSteeredChannel)
{
    devsim::DeviceObservations o;
    devsim::PtzChannelView c;
    c.position.pan = 1200;
    c.presets[1] = c.position;
    c.tour.push_back({1, 10});
    c.touring = true;
    c.tourIndex = 0;
    o.ptzChannels[0] = c;
    EXPECT_EQ("channel 0: pan 1200 tilt 0 zoom 0 focus 0 iris 0, presets 1, tour 1/10s, running at point 1\n",
              devsim::DeviceSimulator::DescribePtz(o));
}

}  // namespace
