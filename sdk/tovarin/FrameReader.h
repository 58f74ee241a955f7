#pragma once
// Reading side of the recording format: splits a byte stream into frames.
//
// The stream is a sequence of blocks. A block that starts with 00 00 01 FC
// (key frame, 16-byte header), 00 00 01 FD (other video, 8 bytes),
// 00 00 01 FA (audio, 8 bytes) or 00 00 01 F0 (a talk frame: audio with the
// same header) carries one frame whose length its header gives. Anything
// else is bare H.264 Annex B, cut into access units at the usual
// boundaries. The header bytes FC, FD, FA and F0 can never start a NAL unit
// (their forbidden bit is set), so the two kinds mix freely.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

namespace tovarin {

// Frames longer than this are taken for a damaged header.
constexpr uint32_t kMaxFrameBytes = 16u << 20;

struct BufferUnref {
    void operator()(AVBufferRef* b) const { av_buffer_unref(&b); }
};
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;

// A new buffer holding a copy of the bytes, followed by
// AV_INPUT_BUFFER_PADDING_SIZE zero bytes; null when out of memory.
BufferPtr CopyToBuffer(const uint8_t* data, size_t size);

struct Unit {
    enum Kind { Video, Audio } kind = Video;
    const uint8_t* data = nullptr;  // valid until the next Push or Next
    size_t size = 0;
    // Holds data, with AV_INPUT_BUFFER_PADDING_SIZE readable bytes after it
    // (a decoder takes a reference to it instead of a copy); valid as data.
    AVBufferRef* buffer = nullptr;
    uint64_t offset = 0;  // of data, counted from the first byte pushed
    bool key = false;     // holds an IDR picture (or came behind FC)
    bool framed = false;  // came behind a private header
    uint8_t audioCodec = 0;  // of audio: the header's codec byte (PRIVATE_AUDIO_*)
    // From a key-frame header only.
    bool hasHeaderInfo = false;
    int64_t time = 0;  // seconds since 1970, local date and time of the header
    int frameRate = 0;
    int width = 0, height = 0;  // multiples of 8, as the header stores them
};

// Seconds since 1970 of a local date and time; 0 for an impossible date.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second);
// Seconds since 1970 of a packed header date-time word, read as local time.
int64_t UnpackPrivateDateTime(uint32_t word);

// Incremental splitter: push blocks as they arrive, take units as they
// complete. A unit that lies inside one pushed block is a view of it; only
// one that spans blocks is copied, once, into a buffer of its own. Bare
// Annex B units complete when the next one starts, or at Finish().
class FrameReader {
public:
    // Takes the reference: [data, data + size) lies in `buffer`, followed by
    // AV_INPUT_BUFFER_PADDING_SIZE readable bytes that do not change.
    void Push(BufferPtr buffer, const uint8_t* data, size_t size);
    // Copies the bytes.
    void Push(const uint8_t* data, size_t size);
    // The next complete unit; false when more input is needed.
    bool Next(Unit& unit);
    // No more input will come: the rest becomes the last unit.
    void Finish() { m_finished = true; }
    void Reset();
    // Bytes pushed but not yet returned in a unit.
    size_t Pending() const { return m_pending; }

private:
    struct Piece {
        BufferPtr buffer;
        const uint8_t* data;
        size_t size;
    };
    bool TakeFramed(Unit& unit);
    bool TakeAnnexB(Unit& unit, const uint8_t* p, size_t n);
    // Copies n bytes from `from` on, across pieces, without taking them.
    void CopyOut(size_t from, size_t n, uint8_t* out) const;
    // Makes the pending bytes one piece.
    bool Merge();
    void Consume(size_t n);

    std::deque<Piece> m_pieces;
    size_t m_pending = 0;
    BufferPtr m_last;      // the piece the last unit came from, once taken
    BufferPtr m_gathered;  // the last unit's own buffer, when it spanned pieces
    uint64_t m_offset = 0;   // stream offset of the first pending byte
    bool m_finished = false;
    // Resume state of the Annex B scan of the unit at the front.
    size_t m_scanned = 0;
    bool m_sawPicture = false;
    bool m_sawIdr = false;
};

// True when the Annex B bytes hold an IDR slice.
bool ContainsIdr(const uint8_t* data, size_t size);

// The frames of a recording file, without their bytes.
struct IndexedFrame {
    uint64_t offset;
    uint32_t size;
    bool key;
    int64_t timeMs;  // milliseconds since 1970
};

struct RecordingIndex {
    std::vector<IndexedFrame> frames;  // video only
    int frameRate = 25;
    int width = 0, height = 0;  // from the first key-frame header, 0 without
    bool framed = false;        // any private header seen
};

// Reads the file through and lists its video frames. Frames without a
// key-frame header before them take their time from a file name
// "yyyyMMddhhmmsszzz..." or, failing that, the file's modification time
// less the duration, at the header's frame rate (25 without one).
bool IndexRecording(const std::string& path, RecordingIndex& index, std::string* error);

// Reads one indexed frame into out[0, frame.size), followed by `padding`
// zero bytes for the decoder.
bool ReadFrame(int fd, const IndexedFrame& frame, std::vector<uint8_t>& out, size_t padding);

}  // namespace tovarin
