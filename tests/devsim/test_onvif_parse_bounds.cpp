// The SOAP reader keeps inside the text it is given. Its own binary: the
// text under test is placed right before an unreadable page (a replacement
// operator new), so a read past the end stops the test at once.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "OnvifWire.h"

namespace {

// While set, an allocation of exactly this many bytes ends at a page that
// cannot be read.
size_t g_guardedSize = 0;

struct Guarded {
    void* base = nullptr;
    size_t length = 0;
    void* block = nullptr;
} g_guarded;

void* GuardedBlock(size_t size)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t pages = (size + page - 1) / page + 1;
    void* base = ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    char* guard = static_cast<char*>(base) + (pages - 1) * page;
    ::mprotect(guard, page, PROT_NONE);
    g_guarded = Guarded{base, pages * page, guard - size};
    return g_guarded.block;
}

}  // namespace

void* operator new(size_t size)
{
    if (g_guardedSize != 0 && size == g_guardedSize) {
        g_guardedSize = 0;
        return GuardedBlock(size);
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    if (p && p == g_guarded.block) {
        ::munmap(g_guarded.base, g_guarded.length);
        g_guarded = Guarded{};
        return;
    }
    std::free(p);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

onvif::Message ParseAtPageEnd(const std::string& text)
{
    g_guardedSize = text.size() + 1;  // the copy's characters and terminator
    const std::string copy(text);
    EXPECT_EQ(0u, g_guardedSize) << "the copy did not come from the guarded block";
    g_guardedSize = 0;
    return onvif::Parse(copy);
}

TEST(OnvifParseBounds, TextThatEndsInsideAMultiByteCharacterIsRefusedWithinItsBytes)
{
    const std::string envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<s:Body><a:To>http://host/";
    for (const char* tail : {"\xe5", "\xe5\xe5", "\xf0", "\xf0\x9f\x98", "x\xe5\xe5\xe5", "8/\xe5\xe5"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(tail)));
        const std::string declaration = "<?xml version=\"1.0\"?>";  // past the short-string buffer
        for (const std::string& text : {envelope + tail, declaration + "<a>" + tail, declaration + "<" + tail,
                                        declaration + "<a b=\"" + tail, declaration + "<a " + tail}) {
            const onvif::Message m = ParseAtPageEnd(text);
            EXPECT_FALSE(m.ok);
            EXPECT_FALSE(m.error.empty());
        }
    }
}

TEST(OnvifParseBounds, WholeEnvelopeAtThePageEndStillReads)
{
    const onvif::Message m = ParseAtPageEnd(onvif::Envelope("<tds:GetDeviceInformationResponse><tds:Model>M\xc3\xa9</tds:Model>"
                                                            "</tds:GetDeviceInformationResponse>"));
    ASSERT_TRUE(m.ok) << m.error;
    EXPECT_EQ("M\xc3\xa9", onvif::TextOf(m.operation, "Model"));
}

}  // namespace
