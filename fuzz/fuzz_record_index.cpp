// The indexer of recording files over a file of arbitrary bytes. The first
// byte picks the file name: a "yyyyMMddhhmmsszzz" name (its digits taken
// from the next 17 bytes) gives the frames their times, another name leaves
// them to the file's modification time. Every frame listed must lie inside
// the file, in order and without overlap, and read back whole.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FrameReader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name = "clip.h264";
    if (size > 17 && (data[0] & 1)) {
        name.clear();
        for (size_t i = 1; i <= 17; ++i)
            name += char('0' + data[i] % 10);
        name += ".h264";
        data += 18;
        size -= 18;
    } else if (size > 0) {
        ++data;
        --size;
    }
    const std::string path = fuzzing::TempDir() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        fuzzing::Fail("cannot write the recording");

    tovarin::RecordingIndex index;
    std::string error;
    const bool ok = tovarin::IndexRecording(path, index, &error);
    if (ok == index.frames.empty())
        fuzzing::Fail("success and the frame list disagree");
    if (!ok && error.empty())
        fuzzing::Fail("a failure without a reason");
    if (index.frameRate <= 0 || index.width < 0 || index.height < 0)
        fuzzing::Fail("impossible frame rate or picture size");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t end = 0;
    std::vector<uint8_t> frame;
    for (const tovarin::IndexedFrame& f : index.frames) {
        if (f.size == 0 || f.offset < end || f.offset + f.size > size)
            fuzzing::Fail("a frame outside the file or over another");
        end = f.offset + f.size;
        if (!tovarin::ReadFrame(fd, f, frame, 8) || frame.size() != f.size + 8 ||
            !std::equal(frame.begin(), frame.begin() + f.size, data + f.offset))
            fuzzing::Fail("a frame does not read back");
    }
    ::close(fd);
    ::unlink(path.c_str());
    return 0;
}
