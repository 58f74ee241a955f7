/*
 * Builds one line of JSON by hand from a BenchFigure and sends it to standard output or to the end
 * of a file. Small formatters turn texts, numbers and flags into JSON values and map what is
 * empty, unset or not finite to null, so a line has the same keys whatever the figure lacks. The
 * environment is read anew at each call, and nothing is kept between calls.
 */
#include "BenchReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string JsonText(const std::string& text)
{
    if (text.empty())
        return "null";
    std::string out = "\"";
    // Unsigned, so that the bytes of UTF-8 letters stay above 0x1f and are copied as they are; as
    // negative chars they would pass the test for control characters below.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// JSON has no NaN or infinity: such a number is written as null.
std::string JsonNumber(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return "null";
    char text[64];
    // Six significant digits: 0.12345678 becomes 0.123457 and 1234567 becomes 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", *value);
    return text;
}

std::string JsonBool(std::optional<bool> value)
{
    return value ? (*value ? "true" : "false") : "null";
}

}  // namespace

void ReportFigure(const BenchFigure& f)
{
    const std::string line = "{\"benchmark\": " + JsonText(f.benchmark) + ", \"figure\": " + JsonText(f.figure) +
                             ", \"value\": " + JsonNumber(f.value) + ", \"unit\": " + JsonText(f.unit) +
                             ", \"reference\": " + JsonNumber(f.reference) +
                             ", \"reference_what\": " + JsonText(f.referenceWhat) +
                             ", \"ratio\": " + JsonNumber(f.ratio) + ", \"target\": " + JsonText(f.target) +
                             ", \"met\": " + JsonBool(f.met) + "}\n";
    const char* path = std::getenv("HALVEX_BENCH_OUT");
    // An empty variable counts as unset.
    if (!path || !*path) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        return;
    }
    // One write of the whole line with O_APPEND: lines of several programs
    // never interleave.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A file that cannot be opened costs a message, not the figure: the line goes to standard
    // output instead.
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
        std::fwrite(line.data(), 1, line.size(), stdout);
        return;
    }
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
        std::fprintf(stderr, "cannot write to %s: %s\n", path, std::strerror(errno));
    ::close(fd);
}

bool BenchSmoke()
{
    const char* smoke = std::getenv("HALVEX_BENCH_SMOKE");
    return smoke && std::strcmp(smoke, "1") == 0;
}
