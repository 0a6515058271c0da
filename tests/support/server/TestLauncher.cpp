// qx_testlauncher PROGRAM ARGS...: runs a GoogleTest program of the build as CTest would,
// but through a fork server of that program, so that a case does not pay for loading and
// relocating the program's libraries again. CTest starts it in front of each test program
// (the program's CROSSCOMPILING_EMULATOR).
//
// The server is the program itself, started once in its server mode (tests/support/server/
// ForkServer.cpp) on a Unix socket named after the program file and the environment; it forks
// a child per request, which takes this process's arguments, environment, working folder and
// standard streams. This process waits and ends as the child did. Whenever the server cannot be
// reached, or QX_TEST_SERVER=off, the program runs here directly, as without the launcher.
//
// Kept to the C library: it starts for every test.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/server/ServerWire.h"

extern char** environ;

namespace {

namespace wire = qx::test::wire;

[[noreturn]] void RunDirectly(char** argv)
{
    execv(argv[0], argv);
    std::fprintf(stderr, "qx_testlauncher: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

struct Hash {
    std::uint64_t value = 14695981039346656037ull;
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const char* text) { Add(text, std::strlen(text) + 1); }
};

// The folder of the sockets: private to the user, or nothing.
bool SocketFolder(char* folder, std::size_t size)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    int n = runtime && *runtime ? std::snprintf(folder, size, "%s/qx-test-servers", runtime)
                                : std::snprintf(folder, size, "/tmp/qx-test-servers-%u", unsigned(getuid()));
    if (n < 0 || std::size_t(n) >= size)
        return false;
    if (mkdir(folder, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return lstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

int Connect(const sockaddr_un& address)
{
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the program in its server mode on a new listening socket at the address, detached
// from this process (its own session, standard streams on /dev/null: CTest waits for the
// test's output pipes to close, and must not wait for the server).
bool StartServer(const char* program, const sockaddr_un& address)
{
    unlink(address.sun_path);  // a socket nobody listens on any more
    int listening = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (listening < 0)
        return false;
    if (bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening, 64) != 0) {
        close(listening);
        return false;
    }
    struct stat bound {};
    if (stat(address.sun_path, &bound) != 0) {
        close(listening);
        return false;
    }
    pid_t first = fork();
    if (first < 0) {
        close(listening);
        return false;
    }
    if (first == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || dup2(listening, 3) < 0)
            _exit(127);
        close_range(4, ~0u, 0);
        char inode[32];
        std::snprintf(inode, sizeof inode, "%llu", static_cast<unsigned long long>(bound.st_ino));
        setenv(wire::kListenFd, "3", 1);
        setenv(wire::kSocketPath, address.sun_path, 1);
        setenv(wire::kSocketInode, inode, 1);
        // Every symbol bound once in the server instead of in each case it forks.
        if (!std::getenv("LD_BIND_NOW")) {
            setenv("LD_BIND_NOW", "1", 1);
            setenv(wire::kBoundNow, "1", 1);
        }
        char* const argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    close(listening);
    int status = 0;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {}
    return true;
}

// The server of this program and environment: connected, started first when none runs.
int ConnectServer(const char* program)
{
    char real[PATH_MAX];
    struct stat file {};
    if (!realpath(program, real) || stat(real, &file) != 0)
        return -1;
    Hash key;
    key.Add(real);
    key.Add(&file.st_dev, sizeof file.st_dev);
    key.Add(&file.st_ino, sizeof file.st_ino);
    key.Add(&file.st_size, sizeof file.st_size);
    key.Add(&file.st_mtim, sizeof file.st_mtim);
    // The server's static initialisers ran in the environment it started in; a server serves
    // only that one (less the shell's "_", the last command it ran).
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "_=", 2) != 0)
            key.Add(*entry);

    char folder[sizeof(sockaddr_un::sun_path)];
    if (!SocketFolder(folder, sizeof folder))
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int n = std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%016llx.sock", folder,
                          static_cast<unsigned long long>(key.value));
    if (n < 0 || std::size_t(n) >= sizeof address.sun_path)
        return -1;
    int fd = Connect(address);
    if (fd >= 0)
        return fd;

    // One launcher starts a server; the others wait for it here (one lock for the folder, held
    // only until the new server's socket listens).
    char lockPath[sizeof folder + 16];
    std::snprintf(lockPath, sizeof lockPath, "%s/start.lock", folder);
    int lock = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return -1;
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
    fd = Connect(address);
    if (fd < 0 && StartServer(real, address))
        fd = Connect(address);
    close(lock);
    return fd;
}

bool SendRequest(int fd, char** argv)
{
    static char buffer[wire::kMaxRequest];
    wire::Request header{wire::kMagic, 0, 0, 0};
    std::size_t used = sizeof header;
    auto append = [&](const char* text) {
        std::size_t size = std::strlen(text) + 1;
        if (used + size > sizeof buffer)
            return false;
        std::memcpy(buffer + used, text, size);
        used += size;
        return true;
    };
    for (char** arg = argv; *arg; ++arg, ++header.argc)
        if (!append(*arg))
            return false;
    for (char** entry = environ; *entry; ++entry, ++header.envc)
        if (!append(*entry))
            return false;
    mode_t mask = umask(0);
    umask(mask);
    header.umask = mask;
    std::memcpy(buffer, &header, sizeof header);

    int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    int fds[wire::kFdCount] = {0, 1, 2, folder};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
    iovec part{buffer, used};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof fds);
    std::memcpy(CMSG_DATA(rights), fds, sizeof fds);
    ssize_t sent;
    while ((sent = sendmsg(fd, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {}
    close(folder);
    return sent == ssize_t(used);
}

bool Receive(int fd, wire::Reply& reply)
{
    ssize_t got;
    while ((got = recv(fd, &reply, sizeof reply, 0)) < 0 && errno == EINTR) {}
    return got == ssize_t(sizeof reply) && reply.magic == wire::kMagic;
}

// Ends this process as the child ended: its exit code, or its signal (CTest tells a crash
// from a failure by the signal).
[[noreturn]] void EndAs(int status)
{
    if (WIFEXITED(status))
        _exit(WEXITSTATUS(status));
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);  // the child dumped its core already, if any
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qx_testlauncher PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    char** program = argv + 1;
    const char* mode = std::getenv("QX_TEST_SERVER");
    if (mode && (std::strcmp(mode, "off") == 0 || std::strcmp(mode, "0") == 0))
        RunDirectly(program);

    int fd = ConnectServer(program[0]);
    if (fd < 0)
        RunDirectly(program);
    wire::Reply reply{};
    // Until the server says the child runs, nothing has run: the program may still run here.
    if (!SendRequest(fd, program) || !Receive(fd, reply) || reply.kind != wire::kStarted) {
        close(fd);
        RunDirectly(program);
    }
    if (!Receive(fd, reply) || reply.kind != wire::kEnded) {
        std::fprintf(stderr, "qx_testlauncher: the test server of %s ended before its test\n", program[0]);
        return 1;
    }
    EndAs(reply.value);
}
