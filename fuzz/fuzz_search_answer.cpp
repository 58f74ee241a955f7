// Search answers as they arrive by UDP: one datagram decoded, its payload
// read the way the search road reads it (result word, device information,
// addresses, ports). An answer that reads whole must write back to the very
// same bytes, and its texts keep within the lengths the reader allows.
#include <cstdlib>
#include <string>

#include "DeviceProtocol.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    devproto::Message m;
    std::string error;
    if (!devproto::DecodeDatagram(data, size, &m, &error)) {
        if (error.empty())
            fuzzing::Fail("a refused datagram without a reason");
        return 0;
    }
    if (m.payload.size() + devproto::kHeaderSize != size)
        fuzzing::Fail("the payload is not what follows the header");
    devproto::PayloadReader r(m.payload);
    const int32_t result = r.i32();
    const devproto::WireSearchAnswer a = devproto::ReadSearchAnswer(r);
    if (!r.done())
        return 0;
    for (const std::string* text : {&a.info.name, &a.info.serial, &a.info.mac, &a.info.version})
        if (text->size() > 255)
            fuzzing::Fail("a device text above its limit");
    devproto::PayloadWriter w;
    w.i32(result);
    devproto::WriteSearchAnswer(w, a);
    if (w.bytes() != m.payload)
        fuzzing::Fail("a search answer does not write back to its bytes");
    const std::vector<uint8_t> frame = devproto::EncodeFrame(m.type, m.flags, m.seq, m.payload);
    if (frame != std::vector<uint8_t>(data, data + size))
        fuzzing::Fail("a datagram does not encode back to its bytes");
    return 0;
}
