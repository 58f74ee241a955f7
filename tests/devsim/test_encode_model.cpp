// The encoding capability of a simulated device: its factory encode record
// says what it encodes, and a written record is what its streams become,
// at about the saved bit rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ClipEncoder.h"
#include "ConfigStore.h"
#include "EncodeModel.h"
#include "RecordDefaults.h"
#include "SiteFile.h"
#include "setwerk_records.h"

namespace {

using namespace devsim;

// Checks the encode record in both directions: the default record has to describe the factory
// clips, and a record written to the store has to come back as the shape the encoder is given. The
// tests work on raw record bytes: FormatOf copies one stream's format of channel 0 out of a block,
// and a changed format is copied back at the same ENC_STREAM_BLOCK offset before the store gets
// the whole block. The last test follows the channel counts of a site text into the record's total
// capacity.
SDK_VIDEO_FORMAT FormatOf(const std::vector<uint8_t>& block, int stream)
{
    SDK_VIDEO_FORMAT f{};
    std::memcpy(&f, block.data() + ENC_STREAM_BLOCK(0, stream), sizeof f);
    return f;
}

TEST(EncodeModel, TheFactoryRecordDescribesTheFactoryStreams)
{
    DeviceSpec device;
    std::vector<uint8_t> block;
    ASSERT_TRUE(RecordDefault(device, SETWERK_CMD_ENCODE, 0, &block));
    ASSERT_EQ(sizeof(ENCODE_CONFIG_INFO), block.size());
    int width = 0, height = 0;
    const SDK_VIDEO_FORMAT main = FormatOf(block, 0), extra = FormatOf(block, 1);
    ASSERT_TRUE(encode_model::PictureSize(main.resolution, &width, &height));
    EXPECT_EQ(kMainWidth, width);
    EXPECT_EQ(kMainHeight, height);
    EXPECT_EQ(kFps, main.frameRate);
    ASSERT_TRUE(encode_model::PictureSize(extra.resolution, &width, &height));
    EXPECT_EQ(kSubWidth, width);
    EXPECT_EQ(kSubHeight, height);
    // The flags are 32-bit values indexed by resolution, so flag r lies 4 * r bytes in. A flag
    // without a table entry fails just as a table entry without a flag does.
    for (int r = 0; r < ENC_RESOLUTIONS; ++r) {
        int32_t flag = 0;
        std::memcpy(&flag, block.data() + ENC_MAIN_RES_FLAGS + 4 * r, 4);
        const bool encoded = std::find(std::begin(encode_model::kMainResolutions),
                                       std::end(encode_model::kMainResolutions), r) !=
                             std::end(encode_model::kMainResolutions);
        EXPECT_EQ(flag != 0, encoded) << "main resolution " << r;
        if (encoded)
            EXPECT_TRUE(encode_model::PictureSize(r, &width, &height)) << "main resolution " << r;
    }
}

TEST(EncodeModel, AWrittenRecordIsTheNextStreamAtAboutItsBitRate)
{
    DeviceSpec device;
    ConfigStore store(device, std::string());
    StreamShape shape;
    // The default record exists even now, so WrittenShape must tell a written record from a
    // default one.
    EXPECT_FALSE(encode_model::WrittenShape(store, 0, 0, &shape)) << "nothing written: the factory clip";

    std::vector<uint8_t> block;
    ASSERT_TRUE(RecordDefault(device, SETWERK_CMD_ENCODE, 0, &block));
    SDK_VIDEO_FORMAT main = FormatOf(block, 0);
    main.resolution = encode_model::kCif;
    main.frameRate = 12;
    main.bitRate = 256;
    std::memcpy(block.data() + ENC_STREAM_BLOCK(0, 0), &main, sizeof main);
    ASSERT_GT(store.Write(SETWERK_CMD_ENCODE, 0, block.data(), block.size()), 0);
    ASSERT_TRUE(encode_model::WrittenShape(store, 0, 0, &shape));
    EXPECT_EQ(352, shape.width);
    EXPECT_EQ(288, shape.height);
    EXPECT_EQ(12, shape.fps);
    EXPECT_EQ(256, shape.kbps);

    std::string error;
    // 4 * 12 asks for 48 frames, which is the four seconds that the bit rate below is divided by.
    const auto clip = EncodeClip("CIF 12", shape.width, shape.height, shape.fps, 4 * shape.fps, &error, shape.kbps);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(12, clip->fps);
    size_t bytes = 0;
    for (const ClipFrame& f : clip->frames)
        bytes += f.data.size();
    // A clip exactly on target holds 128000 bytes: times 8, over 4 seconds, over 1000 gives 256.
    // The wide bounds, 102.4 to 409.6, leave room for the encoder's rate control on so short a
    // clip.
    const double kbps = double(bytes) * 8 / 4 / 1000;
    EXPECT_GT(kbps, 256 * 0.4);
    EXPECT_LT(kbps, 256 * 1.6);

    // A size the device does not encode, or a frame rate above its maximum, leaves the factory stream.
    for (auto bad : {SDK_VIDEO_FORMAT{7, 30, 0, 4, 12, 256, 2}, SDK_VIDEO_FORMAT{7, 3, 0, 4, 60, 256, 2},
                     SDK_VIDEO_FORMAT{7, 3, 0, 4, 0, 256, 2}}) {
        // The three formats carry resolution 30, frame rate 60 and frame rate 0. The store still
        // accepts each write; it is WrittenShape that turns them down.
        std::memcpy(block.data() + ENC_STREAM_BLOCK(0, 0), &bad, sizeof bad);
        ASSERT_GT(store.Write(SETWERK_CMD_ENCODE, 0, block.data(), block.size()), 0);
        EXPECT_FALSE(encode_model::WrittenShape(store, 0, 0, &shape));
    }
}

TEST(EncodeModel, TheEncodingPowerCarriesTheChannelsTheSiteNames)
{
    // The lambda returns a value, so it can't use ASSERT_TRUE, which returns from a void function.
    const auto power = [](const DeviceSpec& d) {
        std::vector<uint8_t> block;
        EXPECT_TRUE(RecordDefault(d, SETWERK_CMD_ENCODE, 0, &block));
        uint32_t value = 0;
        std::memcpy(&value, block.data() + ENC_TOTAL_CAPACITY, sizeof value);
        return value;
    };
    DeviceSpec d;
    d.channels = 4;
    EXPECT_EQ(4 * encode_model::ChannelCapacity(), power(d)) << "every channel at full size";
    SiteSpec site;
    std::string error;
    ASSERT_TRUE(ParseSite("[device]\nchannels = 4\nencode_channels = 1\n", ".", &site, &error)) << error;
    ASSERT_EQ(1u, site.devices.size());
    EXPECT_EQ(1, site.devices[0].encodeChannels);
    // Four channels but one encode channel: the capacity follows encode_channels, a quarter of the
    // value above.
    EXPECT_EQ(encode_model::ChannelCapacity(), power(site.devices[0]));
    EXPECT_FALSE(ParseSite("[device]\nencode_channels = -2\n", ".", &site, &error));
}

}  // namespace
