// The frame codec and payload reader of the device protocol.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DeviceProtocol.h"

using devproto::FrameParser;
using devproto::Message;
using devproto::MessageType;

// Three frames with the same payload go into one byte stream, which is then fed in pieces of
// several sizes. The cuts fall at different places each time, yet the messages must come out the
// same.
TEST(ProtocolCodec, FramesSurviveAnySplitOfTheStream)
{
    devproto::PayloadWriter w;
    w.i32(-5).text("admin").blob(std::vector<uint8_t>(1000, 7)).u8(9);
    const std::vector<uint8_t> payload = w.take();
    std::vector<uint8_t> stream;
    for (uint32_t seq = 1; seq <= 3; ++seq) {
        const auto f = devproto::EncodeFrame(MessageType::ConfigSet, seq == 2 ? devproto::kFlagAnswer : 0, seq,
                                             payload);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // One byte at a time cuts each header and payload everywhere; 5000 is more than the whole
    // stream, so a single Feed then delivers all three frames.
    for (size_t chunk : {1u, 7u, 16u, 1017u, 5000u}) {
        FrameParser parser;
        std::vector<Message> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            parser.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
            Message m;
            // One Feed may complete no frame or several, so Next is asked until it stops giving
            // messages.
            while (parser.Next(&m) == FrameParser::Status::Message)
                got.push_back(m);
        }
        // An ASSERT, because the lines below index got[1] and got[2].
        ASSERT_EQ(got.size(), 3u) << chunk;
        EXPECT_EQ(got[1].seq, 2u);
        EXPECT_TRUE(got[1].isAnswer());
        EXPECT_FALSE(got[0].isAnswer());
        // Fields carry no names here, so the reads must follow the order of the writes above: i32,
        // text, blob, u8. Only after the last one may done() be true.
        devproto::PayloadReader r(got[2].payload);
        EXPECT_EQ(r.i32(), -5);
        EXPECT_EQ(r.text(), "admin");
        EXPECT_EQ(r.blob().size(), 1000u);
        EXPECT_EQ(r.u8(), 9);
        EXPECT_TRUE(r.done());
        EXPECT_EQ(parser.buffered(), 0u);
    }
}

TEST(ProtocolCodec, BadHeadersFailTheParserForGood)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each case spoils one header field of an otherwise good frame: the first byte, the type at
    // bytes 4 and 5, the flags at byte 6, the payload length at byte 12.
    const std::vector<Case> cases = {
        {"magic", [](std::vector<uint8_t>& f) { f[0] ^= 0xFF; }},
        {"type", [](std::vector<uint8_t>& f) { f[4] = 0x99; f[5] = 0x99; }},
        {"flags", [](std::vector<uint8_t>& f) { f[6] = 0x04; }},
        {"oversized", [](std::vector<uint8_t>& f) {
             // The smallest length over the limit. No payload follows it, so Failed instead of
             // NeedMore shows that the length is judged from the header, without waiting for the
             // bytes.
             const uint32_t big = devproto::kMaxPayload + 1;
             std::memcpy(f.data() + 12, &big, 4);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = devproto::EncodeFrame(MessageType::KeepAlive, 0, 1, {});
        c.spoil(f);
        FrameParser parser;
        parser.Feed(f.data(), f.size());
        Message m;
        EXPECT_EQ(parser.Next(&m), FrameParser::Status::Failed) << c.what;
        EXPECT_FALSE(parser.error().empty()) << c.what;
        // A good frame after the bad one must not revive the parser: it does not search for the
        // next header, so the stream is lost once it has failed.
        const auto good = devproto::EncodeFrame(MessageType::KeepAlive, 0, 2, {});
        parser.Feed(good.data(), good.size());
        EXPECT_EQ(parser.Next(&m), FrameParser::Status::Failed) << c.what;
    }
}

TEST(ProtocolCodec, TruncatedInputWaitsAndShowsAsBuffered)
{
    const auto f = devproto::EncodeFrame(MessageType::Logout, 0, 1, std::vector<uint8_t>(50, 1));
    FrameParser parser;
    // The header is complete and 49 of the 50 payload bytes are there. That is no error, and the
    // partial frame stays counted in buffered(), header included.
    parser.Feed(f.data(), f.size() - 1);
    Message m;
    EXPECT_EQ(parser.Next(&m), FrameParser::Status::NeedMore);
    EXPECT_EQ(parser.buffered(), f.size() - 1);
}

TEST(ProtocolCodec, ThePayloadReaderNeverReadsPastTheEnd)
{
    devproto::PayloadWriter w;
    w.u16(5000).fixed("ab", 2);  // a text that claims 5000 bytes
    const std::vector<uint8_t> p = w.take();
    devproto::PayloadReader r(p);
    EXPECT_EQ(r.text(), "");
    EXPECT_FALSE(r.ok());
    // Reads after a failure still return, with a zero value, so a caller can read a whole
    // structure and check ok() once at the end.
    EXPECT_EQ(r.u32(), 0u);
    // Limits: a text above its limit, a blob above its limit.
    devproto::PayloadWriter w2;
    w2.text(std::string(100, 'x')).blob(std::vector<uint8_t>(10));
    const std::vector<uint8_t> p2 = w2.take();
    devproto::PayloadReader r2(p2);
    // The text is complete with its 100 characters; the limit of 99 alone makes the read fail.
    EXPECT_EQ(r2.text(99), "");
    EXPECT_FALSE(r2.ok());
    devproto::PayloadReader r3(p2);
    // Exactly at the limit is allowed. This read also has to move past the text, so that the next
    // one meets the 10-byte blob with a limit of 9.
    r3.text(100);
    EXPECT_TRUE(r3.blob(9).empty());
    EXPECT_FALSE(r3.ok());
    // Left-over bytes: ok() but not done().
    devproto::PayloadReader r4(p2);
    r4.text();
    EXPECT_TRUE(r4.ok());
    EXPECT_FALSE(r4.done());

    // The fixed seed gives the same 2000 inputs in each run, 0 to 39 bytes long. Nothing is
    // asserted on the results: the reads only have to return, also when an earlier one has already
    // failed.
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> junk(random() % 40);
        for (uint8_t& b : junk)
            b = uint8_t(random());
        devproto::PayloadReader j(junk);
        j.text();
        j.blob();
        j.u32();
        devproto::ReadSearchAnswer(j);
    }
}

TEST(ProtocolCodec, TheLoginProofBindsPasswordNonceAndUser)
{
    const devproto::Salt salt = devproto::RandomArray<devproto::kSaltSize>();
    const devproto::Nonce a = devproto::RandomArray<devproto::kNonceSize>();
    const devproto::Nonce b = devproto::RandomArray<devproto::kNonceSize>();
    const auto v = devproto::MakeVerifier(salt, "secret");
    const auto proof = devproto::LoginProof(v, a, b, "admin");
    // The verifier is built anew from the same salt and password, so equal inputs must give equal
    // proofs. The three checks after it change one thing each: a letter's case, the order of the
    // nonces, the user.
    EXPECT_TRUE(devproto::EqualProofs(proof, devproto::LoginProof(devproto::MakeVerifier(salt, "secret"), a, b, "admin")));
    EXPECT_FALSE(devproto::EqualProofs(proof, devproto::LoginProof(devproto::MakeVerifier(salt, "secreT"), a, b, "admin")));
    EXPECT_FALSE(devproto::EqualProofs(proof, devproto::LoginProof(v, b, a, "admin")));
    EXPECT_FALSE(devproto::EqualProofs(proof, devproto::LoginProof(v, a, b, "admin2")));
    // The password is nowhere in what travels.
    const std::string travelled(reinterpret_cast<const char*>(proof.data()), proof.size());
    // The string was built with its size, so a zero byte in the proof does not end the search
    // early.
    EXPECT_EQ(travelled.find("secret"), std::string::npos);
}

TEST(ProtocolCodec, DatagramsAreOneWholeFrame)
{
    const auto f = devproto::EncodeFrame(MessageType::Search, 0, 77, {1, 2, 3});
    Message m;
    std::string error;
    EXPECT_TRUE(devproto::DecodeDatagram(f.data(), f.size(), &m, &error));
    EXPECT_EQ(m.seq, 77u);
    EXPECT_FALSE(devproto::DecodeDatagram(f.data(), f.size() - 1, &m, &error));
    std::vector<uint8_t> longer = f;
    longer.push_back(0);
    EXPECT_FALSE(devproto::DecodeDatagram(longer.data(), longer.size(), &m, &error));
    // Five bytes end inside the header, before the length field at byte 12 can be read.
    EXPECT_FALSE(devproto::DecodeDatagram(f.data(), 5, &m, &error));
}

// Stream data handed on by reference: views of the blocks the link reads,
// intact however the reads cut the stream, and never written to - nor the
// padding bytes after them - while later reads fill the block.
TEST(ProtocolCodec, HandedOnMessagesAreViewsThatLaterReadsLeaveAlone)
{
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<uint8_t> stream;
    // Small, odd and larger-than-a-block payloads, with other messages between.
    for (size_t size : {size_t(5), size_t(63), size_t(64), size_t(1500), FrameParser::kBlockSize + 10,
                        size_t(1), size_t(40000), size_t(3)}) {
        std::vector<uint8_t> payload(size);
        // The bytes depend on position and size, for example 5, 12, 19, 26, 33 for size 5, so a
        // view that starts at the wrong place does not match.
        for (size_t i = 0; i < size; ++i)
            payload[i] = uint8_t(i * 7 + size);
        payloads.push_back(payload);
        auto f = devproto::EncodeFrame(MessageType::StreamData, 0, 0, payload);
        stream.insert(stream.end(), f.begin(), f.end());
        f = devproto::EncodeFrame(MessageType::Status, 0, 0, std::vector<uint8_t>(20, 9));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    for (size_t chunk : {size_t(1), size_t(17), size_t(4096), size_t(65536), stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameParser parser;
        // Set before the first bytes arrive. It covers StreamData only; the Status frames between
        // must still come with their own payload and no block.
        parser.HandByReference(MessageType::StreamData);
        struct Seen {
            Message message;
            std::vector<uint8_t> after;  // the padding bytes when it came
        };
        std::vector<Seen> views;
        int others = 0;
        for (size_t at = 0; at < stream.size();) {
            size_t room = 0;
            uint8_t* into = parser.WriteSpace(std::min(chunk, stream.size() - at), &room);
            ASSERT_NE(into, nullptr);
            // The parser may offer less room than asked for, so the copy is cut to room and the
            // loop moves on by n, not by chunk.
            const size_t n = std::min({room, chunk, stream.size() - at});
            std::memcpy(into, stream.data() + at, n);
            // Commit comes after the copy and before Next, since it tells the parser how many of
            // the offered bytes are now filled.
            parser.Commit(n);
            at += n;
            Message m;
            while (parser.Next(&m) == FrameParser::Status::Message) {
                if (m.type != MessageType::StreamData) {
                    EXPECT_FALSE(m.block);
                    EXPECT_EQ(m.payload, std::vector<uint8_t>(20, 9));
                    ++others;
                    continue;
                }
                ASSERT_TRUE(m.block);
                EXPECT_TRUE(m.payload.empty());
                EXPECT_TRUE(m.block->Holds(m.view, m.viewSize));
                const uint8_t* end = m.view + m.viewSize;
                // The message is kept and its padding copied at this moment. The comparison waits
                // until the whole stream is in, when a later write into either would show.
                views.push_back({m, std::vector<uint8_t>(end, end + devproto::kBlockPadding)});
            }
        }
        EXPECT_EQ(others, int(payloads.size()));
        ASSERT_EQ(views.size(), payloads.size());
        for (size_t i = 0; i < views.size(); ++i) {
            const Message& m = views[i].message;
            EXPECT_EQ(std::vector<uint8_t>(m.body(), m.body() + m.bodySize()), payloads[i]) << i;
            const uint8_t* end = m.view + m.viewSize;
            // The payload was compared with what was sent; the padding can only be compared with
            // its own earlier copy.
            EXPECT_EQ(std::vector<uint8_t>(end, end + devproto::kBlockPadding), views[i].after) << i;
        }
        EXPECT_EQ(parser.buffered(), 0u);
    }
}
