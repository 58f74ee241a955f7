#include "CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr size_t kMaxPath = 4096;

// Filled before the handler is installed; the handler only reads it.
char g_reportPath[kMaxPath];

void WriteText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

void WriteNumber(int fd, long value)
{
    char digits[24];
    int i = sizeof digits;
    digits[--i] = 0;
    const bool negative = value < 0;
    unsigned long v = negative ? 0UL - (unsigned long)value : (unsigned long)value;
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 1);
    if (negative && i > 0)
        digits[--i] = '-';
    WriteText(fd, digits + i);
}

// Only async-signal-safe calls from here on (backtrace is loaded beforehand).
void OnFatalSignal(int signal, siginfo_t*, void*)
{
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        WriteText(fd, "Fatal Error\nsignal ");
        WriteNumber(fd, signal);
        WriteText(fd, " in process ");
        WriteNumber(fd, long(::getpid()));
        WriteText(fd, "\nbacktrace:\n");
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    WriteText(STDERR_FILENO, "Fatal Error\n");
    // Back to the default action; the signal is raised again when the
    // handler returns (a fault re-executes its instruction, others are re-raised).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

bool InstallCrashHandler(const QString& reportPath)
{
    const QByteArray path = reportPath.toLocal8Bit();
    if (path.isEmpty() || size_t(path.size()) >= kMaxPath)
        return false;
    std::memcpy(g_reportPath, path.constData(), size_t(path.size()) + 1);

    // The first backtrace loads the unwinder; a handler must not be the first.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    static char* altStack = nullptr;
    if (!altStack) {
        const size_t size = size_t(SIGSTKSZ) * 4;
        altStack = new char[size];
        stack_t stack{};
        stack.ss_sp = altStack;
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) != 0)
            return false;
    }
    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    return true;
}
