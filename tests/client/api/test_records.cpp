/*
 * Checks the default contents of client records and the translation of SDK codes into client
 * results. The record tests compare a fresh record byte by byte or field by field, and one calls a
 * function with C linkage that uses the types. The translation tests run SdkErrorToResult inside
 * output captures, so its value and anything it prints are checked together. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "SdkResult.h"
#include "TestSupport.h"
#include "TesselTypes.h"

TEST(Records, NewLanDeviceRecordIsZeroButPort)
{
    Tessel_LanDeviceInfo info;
    unsigned char expected[sizeof(Tessel_LanDeviceInfo)] = {};
    const int32_t port = 34567;
    std::memcpy(expected + offsetof(Tessel_LanDeviceInfo, Port), &port, sizeof(port));
    // The comparison covers the whole object, so padding bytes count as well as fields, and only
    // the four bytes of Port may differ from zero.
    EXPECT_EQ(0, std::memcmp(&info, expected, sizeof(info)));
}

TEST(Records, DefaultAlarmSettingsNumberTheirItems)
{
    AlarmSettings settings;
    EXPECT_EQ(0, settings.DeviceID);
    EXPECT_EQ(0, settings.Channel);
    for (int i = 0; i < kAlarmTypeCount; ++i) {
        EXPECT_EQ(i, settings.Items[i].AlarmType);
        EXPECT_FALSE(settings.Items[i].Enable);
        EXPECT_TRUE(settings.Items[i].Sound);
        EXPECT_FALSE(settings.Items[i].MaxWindow);
        EXPECT_TRUE(settings.Items[i].SoundFile.isEmpty());
    }
    // Copies carry the Qt strings along.
    settings.Items[2].SoundFile = QStringLiteral("motion.wav");
    AlarmSettings copy = settings;
    EXPECT_EQ(QStringLiteral("motion.wav"), copy.Items[2].SoundFile);
}

// One row of the mapping table: the SDK's value, the failed flag passed with it, and the client
// result expected for the pair.
struct SdkCase {
    int32_t sdk;
    bool failed;
    int32_t expected;
};

TEST(SdkErrorToResult, MapsEveryKnownCode)
{
    const SdkCase cases[] = {
        {0, false, 1},        {5, false, 1},        {-10000, false, -25}, {-10001, false, -11},
        {-10002, false, -1},  {-10005, false, -4},  {-10007, false, -2},  {-11000, false, -25},
        {-11001, false, -25}, {-11200, false, -10}, {-11202, false, -10}, {-11201, false, -21},
        {-11300, false, -15}, {-11301, false, -7},  {-11314, false, -7},  {-11315, false, -7},
        {-11302, false, -8},  {-11303, false, -27}, {-11304, false, -28}, {-11307, false, -3},
        {-11400, false, -100}, {-11401, false, -100}, {-11404, false, -40}, {-11405, false, -41},
        {-11613, false, -4},  {-11700, false, -42},
        // The failed flag wins over every value.
        {0, true, 0},         {5, true, 0},         {-11400, true, 0},    {-20000, true, 0},
    };
    for (const SdkCase& c : cases) {
        QByteArray printed;
        int32_t result = 0;
        printed = CaptureStdout([&] { result = SdkErrorToResult(c.sdk, c.failed); });
        EXPECT_EQ(c.expected, result) << "sdk " << c.sdk << " failed " << c.failed;
        EXPECT_TRUE(printed.isEmpty()) << "sdk " << c.sdk;
    }
}

TEST(SdkErrorToResult, UnknownCodeIsTracedAndGivesZero)
{
    // Starts at 1, so the 0 expected below must come from the call.
    int32_t result = 1;
    QStringList traced;
    // The captures nest: the inner one collects debug messages, the outer one shows that nothing
    // reached the terminal meanwhile.
    const QByteArray printed =
        CaptureTerminal([&] { traced = CaptureMessages(QtDebugMsg, [&] { result = SdkErrorToResult(-20000); }); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(QStringList{QStringLiteral("sdk untreased error = -20000")}, traced);
    EXPECT_TRUE(printed.isEmpty()) << "tracing, not for the terminal: " << printed.toStdString();
}

extern "C" int TesselTypesUsableFromC(void);

TEST(Records, HeaderCompilesAsC)
{
    EXPECT_EQ(368 + 34567 + 1, TesselTypesUsableFromC());
}
