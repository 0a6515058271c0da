#pragma once
// What the test launcher and a test program's fork server say to each other over their Unix
// socket (SOCK_SEQPACKET: one message each). Plain C layout: the launcher links no C++ library.
#include <cstdint>

namespace qx::test::wire {

// The launcher hands the server its listening socket and these names when it starts one.
inline constexpr const char kListenFd[] = "QX_TEST_SERVER_LISTEN";
inline constexpr const char kSocketPath[] = "QX_TEST_SERVER_SOCKET";
inline constexpr const char kSocketInode[] = "QX_TEST_SERVER_INODE";
// Set beside LD_BIND_NOW when the launcher added that one for the server only.
inline constexpr const char kBoundNow[] = "QX_TEST_SERVER_BOUND_NOW";
// Seconds a server waits for a request before it ends (default kIdleSeconds).
inline constexpr const char kIdle[] = "QX_TEST_SERVER_IDLE";
inline constexpr int kIdleSeconds = 30;

inline constexpr std::uint32_t kMagic = 0x51585453;  // "QXTS"
// A request: the header, then argc and envc NUL-ended strings; with it, as SCM_RIGHTS, the
// launcher's standard input, output, error and working folder (kFdCount descriptors).
struct Request {
    std::uint32_t magic;
    std::uint32_t argc;
    std::uint32_t envc;
    std::uint32_t umask;
};
inline constexpr int kFdCount = 4;
inline constexpr std::uint32_t kMaxRequest = 256 * 1024;

// Replies: kStarted once the child runs (from then on the launcher must not run the program
// itself), kEnded with the child's wait status.
inline constexpr std::uint32_t kStarted = 1;
inline constexpr std::uint32_t kEnded = 2;
struct Reply {
    std::uint32_t magic;
    std::uint32_t kind;
    std::int32_t value;  // the child's pid, or its wait status
};

}  // namespace qx::test::wire
