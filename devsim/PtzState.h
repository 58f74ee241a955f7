#pragma once
// The pan-tilt-zoom head of a simulated camera, per channel: a position that
// moves while a direction or lens command is held, presets that remember a
// position, and a tour of presets with their dwell times that the head
// visits in turn while it runs. Everything runs on the simulator's loop.

#include <cstdint>
#include <map>
#include <vector>

#include "PollLoop.h"

namespace devsim {

struct PtzCommand;

// Pan in hundredths of a degree (0-35999, turning round), tilt -9000..9000,
// zoom, focus and iris 0..10000.
struct PtzPosition {
    int pan = 0, tilt = 0, zoom = 0, focus = 0, iris = 0;
    bool operator==(const PtzPosition& o) const
    {
        return pan == o.pan && tilt == o.tilt && zoom == o.zoom && focus == o.focus && iris == o.iris;
    }
    bool operator!=(const PtzPosition& o) const { return !(*this == o); }
};

struct PtzTourPoint {
    int preset = 0;
    int dwellSeconds = 0;
};

// A point the running tour arrived at, on the loop's steady clock.
struct PtzTourVisit {
    int preset = 0;
    int64_t atMs = 0;
};

struct PtzChannelView {
    PtzPosition position;
    int moving = -1;  // the direction (0-7) or lens (8-13) command held; -1 none
    int speed = 0;
    std::map<int, PtzPosition> presets;  // by preset number from 1
    std::vector<PtzTourPoint> tour;
    bool touring = false;
    int tourIndex = -1;                  // the point the running tour stands at
    std::vector<PtzTourVisit> visits;    // the latest visits, oldest first
};

class PtzState {
public:
    // Units a held command moves per second and speed step.
    static constexpr int kUnitsPerSpeedSecond = 1000;
    static constexpr size_t kKeptVisits = 64;

    // Carries out a command of the device protocol; the device's answer.
    int32_t Command(const PtzCommand& command, devproto::Clock::time_point now);
    // Moves held commands on and the running tour to its next points.
    void Tick(devproto::Clock::time_point now);
    const std::map<int, PtzChannelView>& View() const { return m_channels; }
    // The head of `channel` as it stands at `now`.
    PtzChannelView ChannelAt(int channel, devproto::Clock::time_point now);
    // Stops what the head of `channel` does and puts it at `position` (kept
    // within the head's range).
    void Place(int channel, const PtzPosition& position, devproto::Clock::time_point now);

private:
    void GoToPoint(PtzChannelView& c, int channel, devproto::Clock::time_point now);

    std::map<int, PtzChannelView> m_channels;
    std::map<int, devproto::Clock::time_point> m_movedUntil;  // channel -> last advance
    std::map<int, devproto::Clock::time_point> m_nextPoint;   // channel -> when the tour moves on
};

}  // namespace devsim
