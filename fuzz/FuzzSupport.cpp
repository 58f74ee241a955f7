/*
 * Gives fuzz targets a private place to run: a temporary folder, a network namespace with its own
 * loopback, and listening sockets in it. EnterOwnNetwork has to run before sockets are made, as a
 * socket stays in the namespace it was created in. The remaining helpers cut one input into
 * pieces.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fuzzing {

namespace {

void WriteProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;  // setgroups is missing on old kernels
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        std::fprintf(stderr, "fuzz: writing %s: %s\n", path, std::strerror(errno));
        std::abort();
    }
    ::close(fd);
}

// Lives as a static in TempDir, so the folder is removed at a normal exit but not after abort or
// _Exit.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvex-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("cannot make a temp folder");
        path = pattern;
    }
    ~TempFolder()
    {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& TempDir()
{
    static TempFolder folder;
    return folder.path;
}

void EnterOwnNetwork()
{
    // Read before unshare, because inside the new user namespace the ids show as unmapped until
    // the maps are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "fuzz: skipped: no network namespace of its own (%s)\n", std::strerror(errno));
        std::_Exit(kSkipped);
    }
    // The kernel lets an unprivileged process write gid_map only once setgroups is denied, so this
    // comes first. For user 1000 the uid map reads "0 1000 1": one id, root inside and 1000
    // outside.
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        std::fprintf(stderr, "fuzz: no loopback interface: %s\n", std::strerror(errno));
        std::abort();
    }
    // A new network namespace starts with its loopback down; the other flags are kept.
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
        std::fprintf(stderr, "fuzz: cannot bring the loopback interface up: %s\n", std::strerror(errno));
        std::abort();
    }
    ::close(fd);
}

int ListenOnLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a new run bind the port while old connections still linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0)
        Fail(("cannot listen on 127.0.0.1:" + std::to_string(port)).c_str());
    return fd;
}

// Splitting "a|b|" at "|" gives "a", "b" and an empty piece, and an empty input gives one empty
// piece. The separator must not be empty, or the position would never advance.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, const std::string& separator)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(separator, at);
        if (next == std::string::npos) {
            pieces.push_back(text.substr(at));
            return pieces;
        }
        pieces.push_back(text.substr(at, next - at));
        at = next + separator.size();
    }
}

// A missing piece reads as empty, so short inputs need no special case.
std::string Piece(const std::vector<std::string>& pieces, size_t i)
{
    return i < pieces.size() ? pieces[i] : std::string();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
