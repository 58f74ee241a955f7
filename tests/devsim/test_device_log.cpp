// The log of a simulated device answers queries whose bounds come from the
// client as they stand.
#include <gtest/gtest.h>

#include <climits>

#include "DeviceLog.h"

namespace {

using devproto::WireTime;

TEST(DeviceLogQuery, BoundsBeyondAnyDateOrderLikeTheDatesTheyName)
{
    const time_t now = 1798000000;  // 2026-12-22
    const devsim::DeviceLog log(now, 50, 600);
    const WireTime lowest{INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    const WireTime highest{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    const WireTime farFuture{1000000000, 1, 1, 0, 0, 0};  // its digits alone fill 63 bits
    const WireTime longAgo{-1000000000, 12, 31, 23, 59, 59};
    struct Case {
        WireTime start, end;
        size_t expected;
    };
    for (const Case& c : {Case{lowest, highest, log.size()}, Case{longAgo, farFuture, log.size()},
                          Case{farFuture, highest, 0}, Case{lowest, longAgo, 0}, Case{highest, lowest, 0}}) {
        SCOPED_TRACE(testing::Message() << c.start.year << " .. " << c.end.year);
        EXPECT_EQ(c.expected, log.Query(0, c.start, c.end, 0, 1000).size());
    }
}

}  // namespace
