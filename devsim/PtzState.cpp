/*
 * Keeps the head of each channel as plain numbers and works out where it stands whenever it is
 * asked, instead of moving it in the background. Command, ChannelAt and Place first call Tick,
 * which books the movement and tour steps due up to now, and then change or read the state. The
 * three maps share the channel number as key: the view itself, the time movement is booked up to,
 * and the time the tour moves on. Presets and tour points are reached in one jump; a held command
 * moves the head gradually.
 */
#include "PtzState.h"

#include <algorithm>

#include "DeviceProtocol.h"
#include "SimDevice.h"

namespace devsim {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr int kFullTurn = 36000;
constexpr int kTiltLimit = 9000;
constexpr int kLensLimit = 10000;
constexpr int kSlowest = 1;
constexpr int kFastest = 8;
// Protocol commands (the client library's numbering).
constexpr int kSetPreset = 17, kClearPreset = 18, kGotoPreset = 19;
constexpr int kAddPoint = 26, kDeletePoint = 27, kStartTour = 28, kStopTour = 29, kClearTour = 30;
constexpr int kTheTour = 1;  // the one tour of a channel

// (pan, tilt) steps of the direction commands 0-7.
constexpr int kDirection[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};

int64_t MsOf(devproto::Clock::time_point t)
{
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

// Takes 64 bits so that a long held movement is cut to the range before it is narrowed to int.
int Clamp(int64_t value, int low, int high)
{
    return int(std::min<int64_t>(high, std::max<int64_t>(low, value)));
}

}  // namespace

int32_t PtzState::Command(const PtzCommand& cmd, devproto::Clock::time_point now)
{
    // Creates the channel on first use, so Tick below already covers it and sets its start time.
    PtzChannelView& c = m_channels[cmd.channel];
    // What a held command moved up to now.
    Tick(now);
    if (cmd.op == 0) {
        // The range is tested before the stop flag, so a stop with an unknown command number is
        // refused too.
        if (cmd.command < 0 || cmd.command > 13)
            return devproto::kErrBadArgument;
        if (cmd.a != 0) {  // stop
            c.moving = -1;
        } else {
            c.moving = cmd.command;
            c.speed = Clamp(cmd.b, kSlowest, kFastest);
        }
        return devproto::kOk;
    }
    if (cmd.op != 1)
        return devproto::kOk;
    switch (cmd.command) {
    case kSetPreset:
        c.presets[cmd.a] = c.position;
        return devproto::kOk;
    case kClearPreset:
    case kGotoPreset: {
        const auto preset = c.presets.find(cmd.a);
        if (preset == c.presets.end())
            return devproto::kErrBadArgument;
        if (cmd.command == kGotoPreset) {
            c.moving = -1;
            c.position = preset->second;
            return devproto::kOk;
        }
        c.presets.erase(preset);
        // Points of a cleared preset leave the tour with it, which keeps each remaining point tied
        // to a stored preset. tourIndex stays as it is; the modulo in Tick brings it back into
        // range.
        c.tour.erase(std::remove_if(c.tour.begin(), c.tour.end(),
                                    [&](const PtzTourPoint& p) { return p.preset == cmd.a; }),
                     c.tour.end());
        if (c.tour.empty())
            c.touring = false;
        return devproto::kOk;
    }
    case kAddPoint:  // (tour, preset, dwell seconds)
        if (!c.presets.count(cmd.b))
            return devproto::kErrBadArgument;
        // At least one second of dwell, because the catch-up loop in Tick ends only if each visit
        // pushes the next due time forward.
        c.tour.push_back({cmd.b, std::max(1, cmd.c)});
        return devproto::kOk;
    case kDeletePoint:
        c.tour.erase(std::remove_if(c.tour.begin(), c.tour.end(),
                                    [&](const PtzTourPoint& p) { return p.preset == cmd.b; }),
                     c.tour.end());
        if (c.tour.empty())
            c.touring = false;
        return devproto::kOk;
    case kStartTour:
        if (cmd.a != kTheTour || c.tour.empty())
            return devproto::kErrBadArgument;
        c.touring = true;
        c.tourIndex = 0;
        GoToPoint(c, cmd.channel, now);
        return devproto::kOk;
    case kStopTour:
        c.touring = false;
        c.tourIndex = -1;
        return devproto::kOk;
    case kClearTour:
        if (cmd.a != kTheTour)
            return devproto::kOk;  // another tour: there is nothing in it
        c.tour.clear();
        c.touring = false;
        c.tourIndex = -1;
        return devproto::kOk;
    default:
        return devproto::kOk;
    }
}

PtzChannelView PtzState::ChannelAt(int channel, devproto::Clock::time_point now)
{
    m_channels[channel];
    Tick(now);
    return m_channels[channel];
}

void PtzState::Place(int channel, const PtzPosition& position, devproto::Clock::time_point now)
{
    PtzChannelView& c = m_channels[channel];
    Tick(now);
    c.moving = -1;
    // The second modulo handles negative input: -100 becomes 35900, where a single % would leave
    // -100.
    c.position.pan = ((position.pan % kFullTurn) + kFullTurn) % kFullTurn;
    c.position.tilt = Clamp(position.tilt, -kTiltLimit, kTiltLimit);
    c.position.zoom = Clamp(position.zoom, 0, kLensLimit);
    c.position.focus = Clamp(position.focus, 0, kLensLimit);
    c.position.iris = Clamp(position.iris, 0, kLensLimit);
}

void PtzState::GoToPoint(PtzChannelView& c, int channel, devproto::Clock::time_point now)
{
    // Needs a tour that isn't empty and tourIndex within it; both callers see to that.
    const PtzTourPoint& point = c.tour[size_t(c.tourIndex)];
    const auto preset = c.presets.find(point.preset);
    if (preset != c.presets.end())
        c.position = preset->second;
    c.moving = -1;
    c.visits.push_back({point.preset, MsOf(now)});
    if (c.visits.size() > kKeptVisits)
        c.visits.erase(c.visits.begin());
    // Counts from the arrival time passed in, which during catch-up is the due time and not the
    // present.
    m_nextPoint[channel] = now + seconds(point.dwellSeconds);
}

void PtzState::Tick(devproto::Clock::time_point now)
{
    for (auto& entry : m_channels) {
        const int channel = entry.first;
        PtzChannelView& c = entry.second;
        auto& since = m_movedUntil[channel];
        // An idle or new channel just moves its start time along, so a later command isn't
        // credited with the time before it began.
        if (c.moving < 0 || since.time_since_epoch().count() == 0) {
            since = now;
        } else {
            // Whole milliseconds; the rest counts towards the next tick.
            const int64_t ms = duration_cast<milliseconds>(now - since).count();
            since += milliseconds(ms);
            // Speed 4 held for 250 ms gives 1000 units, which is 10 degrees of pan.
            const int64_t step = int64_t(c.speed) * kUnitsPerSpeedSecond * ms / 1000;
            PtzPosition& p = c.position;
            if (c.moving < 8) {
                // Pan wraps while tilt stops at its limit: from 35900, a step of 500 to the right
                // ends at 400.
                p.pan = int(((p.pan + kDirection[c.moving][0] * step) % kFullTurn + kFullTurn) % kFullTurn);
                p.tilt = Clamp(p.tilt + kDirection[c.moving][1] * step, -kTiltLimit, kTiltLimit);
            } else {
                // 8/9 zoom, 10/11 focus, 12/13 iris; 9, 11 and 12 open up.
                const int sign = (c.moving == 9 || c.moving == 11 || c.moving == 12) ? 1 : -1;
                int& value = c.moving <= 9 ? p.zoom : c.moving <= 11 ? p.focus : p.iris;
                value = Clamp(value + sign * step, 0, kLensLimit);
            }
        }
        // A late tick makes up each missed visit at its due time. With dwells of 5 seconds and a
        // tick 12 seconds overdue, three visits are logged, at 0, 5 and 10 seconds after the due
        // time, and the next is due at 15.
        while (c.touring && !c.tour.empty() && now >= m_nextPoint[channel]) {
            c.tourIndex = int((size_t(c.tourIndex) + 1) % c.tour.size());
            GoToPoint(c, channel, m_nextPoint[channel]);
        }
    }
}

}  // namespace devsim
