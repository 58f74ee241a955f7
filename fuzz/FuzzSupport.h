#pragma once
// Shared pieces of the fuzz targets: a private temp folder per process, a
// network namespace of the process's own for targets that talk over
// sockets, and the cutting of one input into the pieces a peer sends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

// A folder of this process, removed with everything in it at exit.
const std::string& TempDir();

// Moves the process into a user and network namespace of its own with only
// the loopback interface up, so nothing a fuzzed answer names (an address,
// a host to resolve) can reach another machine. Call before any thread
// starts (LLVMFuzzerInitialize). When the kernel refuses, the program ends
// with kSkipped (CTest reports the test skipped): a target that talks over
// sockets never runs unconfined.
void EnterOwnNetwork();
constexpr int kSkipped = 77;

// A listening TCP socket on 127.0.0.1:port (a fixed port is free in the
// process's own network namespace); fails the run when it cannot listen.
int ListenOnLoopback(int port);

// Splits an input at every occurrence of `separator`; there is always at
// least one piece (maybe empty).
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, const std::string& separator);

// Piece `i` of a split input, empty when the input has fewer.
std::string Piece(const std::vector<std::string>& pieces, size_t i);

// Fails the run with a message (libFuzzer keeps the input).
[[noreturn]] void Fail(const char* what);

}  // namespace fuzzing
