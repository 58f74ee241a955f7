/*
 * Cuts a pushed byte stream into video and audio units and, on top of that, lists the frames of a
 * recording file. Push queues pieces; Next looks at the bytes in front and passes them to
 * TakeFramed for a private header or to TakeAnnexB for bare H.264. Both take their bytes through
 * Consume, which moves m_offset, clears the scan state and keeps a used-up piece alive in m_last,
 * so that a unit can point into pushed memory. IndexRecording runs this reader over a whole file
 * and stores payload offsets, from which ReadFrame later fetches single frames.
 */
#include "FrameReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace tovarin {

namespace {

constexpr size_t kNotFound = size_t(-1);

uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsPrivateType(uint8_t type)
{
    return type == 0xFC || type == 0xFD || type == 0xFA || type == 0xF0;
}

// Index of the next 00 00 01 at or after `from`, or kNotFound.
size_t FindStartCode(const uint8_t* p, size_t from, size_t n)
{
    // The search is for the 01, the third byte of the code, so it starts two bytes in. In 00 00 00
    // 01 from 0, memchr finds index 3 and the result is 1: the extra zero of a four-byte start
    // code is not included.
    size_t i = from + 2;
    while (i < n) {
        const void* one = std::memchr(p + i, 1, n - i);
        if (!one)
            return kNotFound;
        i = size_t(static_cast<const uint8_t*>(one) - p);
        if (p[i - 1] == 0 && p[i - 2] == 0)
            return i - 2;
        ++i;
    }
    return kNotFound;
}

bool IsPictureNal(int type) { return type == 1 || type == 5; }

// NAL types that open a new access unit once a picture has been seen.
bool StartsAccessUnit(int type) { return type == 9 || type == 7 || type == 8 || type == 6 || (type >= 14 && type <= 18); }

// Start time in ms of a file named "yyyyMMddhhmmsszzz...", or -1.
int64_t TimeFromFileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 17)
        return -1;
    for (int i = 0; i < 17; ++i)
        if (name[size_t(i)] < '0' || name[size_t(i)] > '9')
            return -1;
    auto num = [&](int at, int len) { return std::stoi(name.substr(size_t(at), size_t(len))); };
    const int64_t s = LocalSeconds(num(0, 4), num(4, 2), num(6, 2), num(8, 2), num(10, 2), num(12, 2));
    return s == 0 ? -1 : s * 1000 + num(14, 3);
}

}  // namespace

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const time_t t = std::mktime(&tm);
    return t == time_t(-1) ? 0 : int64_t(t);
}

int64_t UnpackPrivateDateTime(uint32_t w)
{
    // From the top: six bits of year since 2000, four of month, five of day, five of hour, six of
    // minute, six of second. Low 17 bits of 0xA3DE, for example, are 10:15:30.
    return LocalSeconds(int(w >> 26) + 2000, int(w >> 22) & 15, int(w >> 17) & 31, int(w >> 12) & 31,
                        int(w >> 6) & 63, int(w) & 63);
}

bool ContainsIdr(const uint8_t* data, size_t size)
{
    for (size_t i = FindStartCode(data, 0, size); i != kNotFound && i + 3 < size;
         i = FindStartCode(data, i + 3, size)) {
        if ((data[i + 3] & 0x1F) == 5)
            return true;
    }
    return false;
}

BufferPtr CopyToBuffer(const uint8_t* data, size_t size)
{
    BufferPtr buffer(av_buffer_alloc(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!buffer)
        return nullptr;
    if (size > 0)
        std::memcpy(buffer->data, data, size);
    std::memset(buffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return buffer;
}

void FrameReader::Reset()
{
    m_pieces.clear();
    m_pending = 0;
    m_last.reset();
    m_gathered.reset();
    m_offset = 0;
    m_finished = false;
    m_scanned = 0;
    m_sawPicture = m_sawIdr = false;
}

// Empty pushes are dropped so that a queued piece has at least one byte and m_pending stays the
// sum of the piece sizes; Next relies on both when it takes m_pieces.front().
void FrameReader::Push(BufferPtr buffer, const uint8_t* data, size_t size)
{
    if (!buffer || size == 0)
        return;
    m_pending += size;
    m_pieces.push_back({std::move(buffer), data, size});
}

void FrameReader::Push(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    BufferPtr buffer = CopyToBuffer(data, size);
    if (!buffer)
        return;  // out of memory: the bytes are lost like a damaged stretch
    const uint8_t* at = buffer->data;
    Push(std::move(buffer), at, size);
}

// `from` counts from the first pending byte. With pieces of 10 and 20 bytes, from 6 and n 8 take 4
// bytes of each. A shortage is not reported, so callers compare n with Pending() first.
void FrameReader::CopyOut(size_t from, size_t n, uint8_t* out) const
{
    for (const Piece& piece : m_pieces) {
        if (n == 0)
            return;
        if (from >= piece.size) {
            from -= piece.size;
            continue;
        }
        const size_t take = std::min(n, piece.size - from);
        std::memcpy(out, piece.data + from, take);
        out += take;
        n -= take;
        from = 0;
    }
}

// Byte positions do not change, so m_offset and m_scanned stay valid across a merge. On failure
// the pieces are left as they were and a later Next can try again.
bool FrameReader::Merge()
{
    if (m_pieces.size() < 2)
        return true;
    BufferPtr merged(av_buffer_alloc(m_pending + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!merged)
        return false;
    CopyOut(0, m_pending, merged->data);
    std::memset(merged->data + m_pending, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_pieces.clear();
    const uint8_t* at = merged->data;
    m_pieces.push_back({std::move(merged), at, m_pending});
    return true;
}

// n must not exceed m_pending, which is unsigned and would wrap. The scan state counts from the
// front of the pending bytes, so it has to restart when they move.
void FrameReader::Consume(size_t n)
{
    m_pending -= n;
    m_offset += n;
    m_scanned = 0;
    m_sawPicture = m_sawIdr = false;
    while (n > 0 && !m_pieces.empty()) {
        Piece& front = m_pieces.front();
        if (n < front.size) {
            front.data += n;
            front.size -= n;
            return;
        }
        n -= front.size;
        m_last = std::move(front.buffer);  // the unit just taken may lie in it
        m_pieces.pop_front();
    }
}

bool FrameReader::Next(Unit& unit)
{
    // The previous unit's memory may be released here, which ends the life of its data.
    m_last.reset();
    m_gathered.reset();
    for (;;) {
        const size_t n = Pending();
        if (n < 4) {
            if (m_finished && n > 0)
                Consume(n);  // a few stray bytes at the end
            return false;
        }
        uint8_t head[4];
        CopyOut(0, 4, head);
        if (head[0] == 0 && head[1] == 0 && head[2] == 1 && IsPrivateType(head[3])) {
            if (TakeFramed(unit))
                return true;
            // TakeFramed returns false for two reasons: an unchanged Pending() means that it waits
            // for bytes, a smaller one that it skipped some and the search can go on.
            if (Pending() == n) {  // incomplete
                if (m_finished)
                    Consume(n);  // a frame cut off at the end is dropped
                return false;
            }
            continue;  // a damaged header was skipped
        }
        // Bare Annex B is cut from one piece: pieces are merged (copied)
        // where a unit or a start code spans them.
        const uint8_t* p = m_pieces.front().data;
        const size_t inFront = m_pieces.front().size;
        const size_t start = FindStartCode(p, 0, inFront);
        // With one piece inFront equals Pending(), at least 4 here, so inFront - 3 is positive.
        // Three bytes are kept because they may be the 00 00 00 of a four-byte start code.
        if (start == kNotFound) {
            if (m_pieces.size() > 1) {
                if (!Merge())
                    return false;
                continue;
            }
            // Nothing decodable; keep what may be the start of a start code.
            Consume(m_finished ? inFront : inFront - 3);
            return false;
        }
        // With 09 00 00 00 01 start is 2 and begin 1, so one byte is dropped and the zero stays
        // with its start code. For start 0 the index stays at 0 instead of reaching before p.
        const size_t begin = p[start - (start > 0)] == 0 && start > 0 ? start - 1 : start;  // 00 00 00 01
        if (begin > 0) {
            Consume(begin);  // bytes before the first start code
            continue;
        }
        if (!TakeAnnexB(unit, p, inFront)) {
            if (m_pieces.size() > 1) {
                if (!Merge())
                    return false;
                continue;  // the scan goes on where it was
            }
            return false;
        }
        if (unit.size > 4)
            return true;
        // only zero bytes in front of a private header: skipped
    }
}

bool FrameReader::TakeFramed(Unit& unit)
{
    const size_t n = Pending();
    uint8_t h[16];
    const Piece& front = m_pieces.front();
    const uint8_t* p = front.data;
    if (front.size < std::min<size_t>(16, n)) {
        CopyOut(0, std::min<size_t>(16, n), h);  // a header split across blocks
        p = h;
    }
    size_t header = 0;
    uint32_t length = 0;
    unit = Unit{};
    switch (p[3]) {
    case 0xFC:
        if (n < 16)
            return false;
        // Dropping one byte breaks up the 00 00 01 in front, so Next looks for another start code
        // right behind it.
        if ((p[4] & 0xFF) != 2) {
            Consume(1);
            return false;
        }
        header = 16;
        length = ReadWord(p + 12);
        unit.key = true;
        unit.hasHeaderInfo = true;
        unit.frameRate = p[5];
        unit.width = int(p[6]) * 8;
        unit.height = int(p[7]) * 8;
        unit.time = UnpackPrivateDateTime(ReadWord(p + 8));
        break;
    case 0xFD:
        if (n < 8)
            return false;
        header = 8;
        length = ReadWord(p + 4);
        break;
    default:  // 0xFA, 0xF0
        if (n < 8)
            return false;
        header = 8;
        length = uint32_t(p[6]) | uint32_t(p[7]) << 8;
        unit.kind = Unit::Audio;
        unit.audioCodec = p[4];
        break;
    }
    // Without the limit of 16777216 bytes a damaged length would have the reader wait for data
    // that may not come, swallowing good frames meanwhile.
    if (length > kMaxFrameBytes) {
        Consume(1);
        return false;
    }
    if (n < header + length)
        return false;
    if (front.size >= header + length) {
        unit.data = front.data + header;  // in place
        unit.buffer = front.buffer.get();
    } else {
        // The frame came in several blocks: its one copy.
        m_gathered.reset(av_buffer_alloc(length + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!m_gathered) {
            Consume(header + length);  // out of memory: the frame is lost
            return false;
        }
        CopyOut(header, length, m_gathered->data);
        std::memset(m_gathered->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        unit.data = m_gathered->data;
        unit.buffer = m_gathered.get();
    }
    unit.framed = true;
    unit.size = length;
    // Computed before Consume moves m_offset, and past the header, so that ReadFrame gets the
    // payload alone.
    unit.offset = m_offset + header;
    if (unit.kind == Unit::Video && !unit.key)
        unit.key = ContainsIdr(unit.data, unit.size);
    Consume(header + length);
    return true;
}

// p is the front piece and begins with a start code, perhaps behind one zero. Parameter sets and
// slices gather until a NAL opens the next access unit. False leaves the bytes pending and
// m_scanned set, so the next call resumes there instead of scanning a long unit again.
bool FrameReader::TakeAnnexB(Unit& unit, const uint8_t* p, size_t n)
{
    size_t end = kNotFound;
    size_t i = m_scanned == 0 ? FindStartCode(p, 0, n) : FindStartCode(p, m_scanned, n);
    while (i != kNotFound) {
        if (i + 4 >= n) {
            m_scanned = i;  // its NAL header has not arrived yet
            break;
        }
        const uint8_t nal = p[i + 3];
        const int type = nal & 0x1F;
        // A slice begins with first_mb_in_slice in Exp-Golomb code, where 0 is a single 1 bit: a
        // set top bit means the first macroblock, hence a new picture, and a clear one a further
        // slice of the same.
        const bool firstSlice = IsPictureNal(type) && (p[i + 4] & 0x80);
        if (i > 0 && (IsPrivateType(nal) || (m_sawPicture && (StartsAccessUnit(type) || firstSlice)))) {
            // The extra zero of a four-byte start code goes to the next unit. Before a private
            // header it stays behind, as Next expects 00 00 01 at the very front there.
            end = (!IsPrivateType(nal) && p[i - 1] == 0) ? i - 1 : i;
            break;
        }
        if (IsPictureNal(type)) {
            m_sawPicture = true;
            m_sawIdr = m_sawIdr || type == 5;
        }
        m_scanned = i + 3;
        i = FindStartCode(p, i + 3, n);
    }
    if (end == kNotFound) {
        if (!m_finished || m_pieces.size() > 1)
            return false;
        end = n;
    }
    const bool key = m_sawIdr;
    unit = Unit{};
    unit.data = p;
    unit.size = end;
    unit.buffer = m_pieces.front().buffer.get();
    unit.offset = m_offset;
    unit.key = key;
    // Parameter sets or SEI without a picture are handed on as well: the
    // decoder keeps them for the next picture.
    Consume(end);
    return true;
}

bool IndexRecording(const std::string& path, RecordingIndex& index, std::string* error)
{
    index = RecordingIndex{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // Times are worked out after the loop, since frames without a key-frame header may need the
    // total frame count.
    struct Pending {
        int64_t keyTime;  // seconds, -1 before the first key-frame header
        uint32_t sinceKey;
    };
    std::vector<Pending> timing;
    FrameReader reader;
    std::vector<uint8_t> chunk(1u << 20);
    int64_t keyTime = -1;
    uint32_t sinceKey = 0;
    bool readFailed = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            readFailed = true;
        if (got <= 0)
            reader.Finish();
        else
            reader.Push(chunk.data(), size_t(got));
        Unit unit;
        while (reader.Next(unit)) {
            if (unit.framed)
                index.framed = true;
            if (unit.kind != Unit::Video || unit.size == 0)
                continue;
            if (unit.hasHeaderInfo) {
                if (index.width == 0) {
                    index.width = unit.width;
                    index.height = unit.height;
                    // A zero rate leaves the default of 25, so the divisions by rate below are
                    // never by zero.
                    if (unit.frameRate > 0)
                        index.frameRate = unit.frameRate;
                }
                keyTime = unit.time;
                sinceKey = 0;
            }
            index.frames.push_back({unit.offset, uint32_t(unit.size), unit.key, 0});
            timing.push_back({keyTime, sinceKey++});
        }
        if (got <= 0)
            break;
    }
    struct stat st {};
    const bool haveStat = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (readFailed) {
        if (error)
            *error = "read error";
        return false;
    }
    const int64_t rate = index.frameRate;
    int64_t start = TimeFromFileName(path);
    // The modification time stands for the end of the recording: 1500 frames at 25 per second put
    // the start 60000 ms before it.
    if (start < 0)
        start = haveStat ? int64_t(st.st_mtime) * 1000 - int64_t(index.frames.size()) * 1000 / rate : 0;
    for (size_t i = 0; i < index.frames.size(); ++i) {
        const Pending& t = timing[i];
        // Multiplying before dividing keeps rounding errors from adding up: at 30 frames per
        // second the frames lie at 0, 33, 66 and 100 ms.
        index.frames[i].timeMs = t.keyTime >= 0 ? t.keyTime * 1000 + int64_t(t.sinceKey) * 1000 / rate
                                                : start + int64_t(i) * 1000 / rate;
    }
    if (index.frames.empty()) {
        if (error)
            *error = "no video frames";
        return false;
    }
    return true;
}

// pread leaves the file position alone and may deliver less than asked, hence the loop. A file
// that ends inside the frame gives false, with out partly filled.
bool ReadFrame(int fd, const IndexedFrame& frame, std::vector<uint8_t>& out, size_t padding)
{
    out.resize(frame.size + padding);
    size_t done = 0;
    while (done < frame.size) {
        const ssize_t got = ::pread(fd, out.data() + done, frame.size - done, off_t(frame.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    std::memset(out.data() + frame.size, 0, padding);
    return true;
}

}  // namespace tovarin
