// The player's input splitter over arbitrary stream bytes: private frame
// headers and bare Annex B, pushed in pieces of varying size as a network
// delivers them. Every unit it returns must lie inside what was pushed,
// and no byte may be returned twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovarin::FrameReader reader;
    tovarin::Unit unit;
    size_t pos = 0;
    size_t returned = 0;
    uint64_t end = 0;  // stream offset just past the last unit returned
    auto check = [&] {
        if (unit.size && unit.data == nullptr)
            abort();
        if (unit.offset < end || unit.offset + unit.size > pos)
            abort();
        end = unit.offset + unit.size;
        returned += unit.size;
    };
    // The first byte picks the piece size, so the fuzzer also explores how
    // headers split across pushes.
    const size_t piece = size ? size_t(data[0] % 64) + 1 : 1;
    while (pos < size) {
        const size_t n = size - pos < piece ? size - pos : piece;
        reader.Push(data + pos, n);
        pos += n;
        while (reader.Next(unit))
            check();
    }
    reader.Finish();
    while (reader.Next(unit))
        check();
    if (returned > size)
        abort();
    return 0;
}
