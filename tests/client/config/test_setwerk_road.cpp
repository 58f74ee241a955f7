// The configuration library's road to its devices: the transports that
// Setwerk_init registers per device carry every command, each to its own device.
#include <gtest/gtest.h>

#include <vector>

#include "SetwerkRoad.h"

namespace {

// One call as a transport received it. The context pointer shows whose registration was used, and
// write tells the two recording transports apart.
struct Seen {
    int command, channel, size;
    void* context;
    bool write;
};
std::vector<Seen> g_seen;

// The results 40 here and -11401 in WriteFn are distinct, so the test can see that they come back
// unchanged, negative ones included.
int ReadFn(int command, int channel, void*, int size, void* context, int)
{
    g_seen.push_back({command, channel, size, context, false});
    return 40;
}

int WriteFn(int command, int channel, void*, int size, void* context, int)
{
    g_seen.push_back({command, channel, size, context, true});
    return -11401;
}

// Records nothing, which is why g_seen holds two entries after three answered calls.
int OtherRead(int, int, void*, int, void*, int) { return 7; }

TEST(SetwerkRoad, CommandsTakeTheirDevicesTransports)
{
    g_seen.clear();
    int contextA = 0, contextB = 0;
    // A registration without a read transport is refused and must leave nothing behind, as the
    // read on the next line shows.
    EXPECT_FALSE(setwerk::Register(nullptr, &WriteFn, &contextA, 1));
    EXPECT_EQ(setwerk::Read(1, 3, 0, nullptr, 4), SETWERK_ERR_NO_TRANSPORT) << "nothing registered";

    ASSERT_TRUE(setwerk::Register(&ReadFn, &WriteFn, &contextA, 1));
    ASSERT_TRUE(setwerk::Register(&OtherRead, &WriteFn, &contextB, 2));
    char block[16] = {};
    EXPECT_EQ(setwerk::Read(1, 22, 3, block, sizeof block), 40);
    EXPECT_EQ(setwerk::Write(1, 29, -1, block, 8), -11401);
    EXPECT_EQ(setwerk::Read(2, 22, 0, block, sizeof block), 7);
    EXPECT_EQ(setwerk::Read(3, 22, 0, block, sizeof block), SETWERK_ERR_NO_TRANSPORT);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].command, 22);
    EXPECT_EQ(g_seen[0].channel, 3);
    EXPECT_EQ(g_seen[0].size, 16);
    EXPECT_EQ(g_seen[0].context, &contextA);
    EXPECT_TRUE(g_seen[1].write);
    EXPECT_EQ(g_seen[1].command, 29);

    // A second registration replaces the first.
    ASSERT_TRUE(setwerk::Register(&OtherRead, &WriteFn, &contextB, 1));
    // Device 1 answered 40 before; 7 proves that OtherRead has taken over.
    EXPECT_EQ(setwerk::Read(1, 22, 0, block, sizeof block), 7);
}

}  // namespace
