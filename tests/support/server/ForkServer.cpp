#include "tests/support/server/ForkServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/server/ServerWire.h"

extern char** environ;

namespace qx::test {
namespace {

namespace wire = qx::test::wire;

struct Run {
    int conn = -1;  // the launcher's connection; -1 once it went away
    pid_t pid = 0;
    int pidfd = -1;
};

// A request taken apart; its strings live in the buffer it came in.
struct Request {
    std::vector<char*> args;
    std::vector<char*> env;
    mode_t mask = 022;
    int fds[wire::kFdCount] = {-1, -1, -1, -1};
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Forking is only sound while this process has a single thread.
bool SingleThreaded()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    int count = 0;
    while (dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count == 1;
}

// An eventfd is a wake-up of one process (an event loop's); a child shares the server's, so
// that a child reading it would take another child's wake-up. Each child gets one of its own
// under the same number, with the same count and flags.
void RenewEventFds()
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        _exit(127);
    std::vector<int> found;
    while (dirent* entry = readdir(fds)) {
        char link[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        if (entry->d_name[0] != '.' && readlink(path.c_str(), link, sizeof link - 1) > 0 &&
            std::string_view(link) == "anon_inode:[eventfd]")
            found.push_back(std::atoi(entry->d_name));
    }
    closedir(fds);
    for (int fd : found) {
        unsigned long long count = 0;
        if (FILE* info = std::fopen(("/proc/self/fdinfo/" + std::to_string(fd)).c_str(), "re")) {
            char line[128];
            while (std::fgets(line, sizeof line, info))
                if (std::strncmp(line, "eventfd-count:", 14) == 0)
                    count = std::strtoull(line + 14, nullptr, 16);
            std::fclose(info);
        }
        const int status = fcntl(fd, F_GETFL);
        const int descriptor = fcntl(fd, F_GETFD);
        if (status < 0 || descriptor < 0)
            _exit(127);
        const int own = eventfd(unsigned(count), ((status & O_NONBLOCK) ? EFD_NONBLOCK : 0) |
                                                     ((descriptor & FD_CLOEXEC) ? EFD_CLOEXEC : 0));
        if (own < 0 || dup3(own, fd, (descriptor & FD_CLOEXEC) ? O_CLOEXEC : 0) < 0)
            _exit(127);
        close(own);
    }
}

bool SendReply(int conn, std::uint32_t kind, std::int32_t value)
{
    const wire::Reply reply{wire::kMagic, kind, value};
    return send(conn, &reply, sizeof reply, MSG_NOSIGNAL) == ssize_t(sizeof reply);
}

void CloseAll(int (&fds)[wire::kFdCount])
{
    for (int& fd : fds)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

// Reads one request: the header, its strings, and the four descriptors. False for anything
// else (the peer is then dropped, its launcher runs the program itself).
bool ReadRequest(int conn, std::vector<char>& buffer, Request& request)
{
    buffer.resize(wire::kMaxRequest);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof request.fds)] = {};
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    while ((got = recvmsg(conn, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {}
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            int fds[wire::kFdCount + 8];
            std::memcpy(fds, CMSG_DATA(c), std::min(count, std::size(fds)) * sizeof(int));
            for (std::size_t i = 0; i < count && i < std::size(fds); ++i) {
                if (i < wire::kFdCount && count == wire::kFdCount)
                    request.fds[i] = fds[i];
                else
                    close(fds[i]);
            }
        }
    wire::Request header{};
    if (got < ssize_t(sizeof header) || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || request.fds[3] < 0)
        return false;
    std::memcpy(&header, buffer.data(), sizeof header);
    if (header.magic != wire::kMagic || header.argc == 0)
        return false;
    char* at = buffer.data() + sizeof header;
    char* const end = buffer.data() + got;
    const std::uint64_t strings = std::uint64_t(header.argc) + header.envc;
    for (std::uint64_t i = 0; i < strings; ++i) {
        char* nul = static_cast<char*>(std::memchr(at, '\0', std::size_t(end - at)));
        if (!nul)
            return false;
        (i < header.argc ? request.args : request.env).push_back(at);
        at = nul + 1;
    }
    request.args.push_back(nullptr);
    request.env.push_back(nullptr);
    request.mask = header.umask & 0777;
    return true;
}

class Server {
public:
    Server(int listening, std::string socketPath, ino_t socketInode, int idleSeconds, bool boundNow)
        : m_boundNow(boundNow),
          m_listening(listening),
          m_socketPath(std::move(socketPath)),
          m_socketInode(socketInode),
          m_idle(std::chrono::seconds(idleSeconds))
    {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0)
            m_program.assign(self, std::size_t(n));
        stat(m_program.c_str(), &m_programAtStart);
        // The environment this process was started with, before static initialisers changed
        // it, less what the launcher added for the server.
        std::string block = ReadFile("/proc/self/environ");
        for (std::size_t at = 0; at < block.size();) {
            const std::size_t end = std::min(block.find('\0', at), block.size());
            std::string entry = block.substr(at, end - at);
            if (!IsServerEntry(entry))
                m_startEnv.push_back(std::move(entry));
            at = end + 1;
        }
    }

    // Returns only in a child, with its request's arguments.
    void Serve(int& argc, char**& argv)
    {
        auto last = std::chrono::steady_clock::now();
        for (;;) {
            std::vector<pollfd> watched;
            if (m_listening >= 0)
                watched.push_back({m_listening, POLLIN, 0});
            for (const Run& run : m_runs) {
                watched.push_back({run.pidfd, POLLIN, 0});
                watched.push_back({run.conn, POLLIN, 0});  // a negative fd is left out by poll
            }
            if (poll(watched.data(), watched.size(), 1000) < 0 && errno != EINTR)
                _exit(1);
            std::size_t at = 0;
            const bool asked = m_listening >= 0 && (watched[at++].revents & POLLIN);
            std::vector<Run> running;
            for (Run& run : m_runs) {
                const short ended = watched[at++].revents;
                const short peer = watched[at++].revents;
                if (peer && run.conn >= 0) {
                    // The launcher went away (CTest's time-out, a ^C): so does its test.
                    kill(-run.pid, SIGKILL);
                    kill(run.pid, SIGKILL);
                    close(run.conn);
                    run.conn = -1;
                }
                if (ended & POLLIN) {
                    int status = 0;
                    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {}
                    if (run.conn >= 0) {
                        SendReply(run.conn, wire::kEnded, status);
                        close(run.conn);
                    }
                    close(run.pidfd);
                } else {
                    running.push_back(run);
                }
            }
            m_runs.swap(running);
            // After the runs that were watched: a new one joins them here.
            if (asked && Accept(argc, argv))
                return;

            const auto now = std::chrono::steady_clock::now();
            if (!m_runs.empty())
                last = now;
            struct stat program {};
            if (m_listening >= 0 && (stat(m_program.c_str(), &program) != 0 || !SameFile(program, m_programAtStart)))
                StopListening();  // rebuilt: the next launcher starts the new program
            if (m_runs.empty() && (m_listening < 0 || now - last >= m_idle)) {
                StopListening();
                _exit(0);
            }
        }
    }

private:
    static std::string ReadFile(const char* path)
    {
        std::string text;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        ssize_t got;
        while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(got));
        if (fd >= 0)
            close(fd);
        return text;
    }

    bool IsServerEntry(std::string_view entry) const
    {
        for (std::string_view name : {wire::kListenFd, wire::kSocketPath, wire::kSocketInode, wire::kBoundNow})
            if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
                return true;
        return entry.substr(0, 2) == "_=" || (m_boundNow && entry.substr(0, 12) == "LD_BIND_NOW=");
    }

    // A request from the environment this server started in (its static initialisers ran in it).
    bool SameEnvironment(const Request& request) const
    {
        std::size_t matched = 0;
        for (const char* entry : request.env) {
            if (!entry || std::strncmp(entry, "_=", 2) == 0)
                continue;
            if (matched == m_startEnv.size() || m_startEnv[matched] != entry)
                return false;
            ++matched;
        }
        return matched == m_startEnv.size();
    }

    void StopListening()
    {
        if (m_listening < 0)
            return;
        struct stat bound {};
        if (stat(m_socketPath.c_str(), &bound) == 0 && bound.st_ino == m_socketInode)
            unlink(m_socketPath.c_str());
        close(m_listening);
        m_listening = -1;
    }

    // Takes one request and forks its child; true in the child.
    bool Accept(int& argc, char**& argv)
    {
        const int conn = accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            return false;
        ucred peer{};
        socklen_t size = sizeof peer;
        const timeval patience{5, 0};
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        Request request;
        if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid() ||
            !ReadRequest(conn, m_buffer, request) || !SameEnvironment(request)) {
            CloseAll(request.fds);
            close(conn);
            return false;
        }
        const pid_t server = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            BecomeChild(server, conn, request, argc, argv);
            return true;
        }
        CloseAll(request.fds);
        if (pid > 0)
            setpgid(pid, pid);  // also here: the launcher may go before the child has done it
        const int pidfd = pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
        if (pid > 0 && pidfd < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (pidfd < 0 || !SendReply(conn, wire::kStarted, pid)) {
            if (pidfd >= 0) {
                // The launcher went before it heard that the case runs (killed, or it runs the
                // case itself): nobody would end this one.
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                m_runs.push_back({-1, pid, pidfd});  // reaped when it ends
            }
            close(conn);
            return false;
        }
        m_runs.push_back({conn, pid, pidfd});
        return false;
    }

    // The child takes the launcher's place: its streams, folder, umask and environment. It
    // dies with the server, and is a process group of its own, which the server kills when
    // the launcher goes away.
    void BecomeChild(pid_t server, int conn, Request& request, int& argc, char**& argv)
    {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != server)
            _exit(1);
        close(m_listening);
        close(conn);
        for (const Run& run : m_runs) {
            close(run.pidfd);
            if (run.conn >= 0)
                close(run.conn);
        }
        for (int i = 0; i < 3; ++i)
            if (dup2(request.fds[i], i) < 0)
                _exit(127);
        if (fchdir(request.fds[3]) != 0)
            _exit(127);
        for (int fd : request.fds)
            if (fd > 2)
                close(fd);
        umask(request.mask);
        RenewEventFds();
        // The strings stay in the buffer, which lives as long as the process (the server is
        // never destroyed).
        auto* args = new std::vector<char*>(std::move(request.args));
        // The environment is the one this process started with (the launcher's, as the socket's
        // name says) as the static initialisers left it, as in a fresh process; only "_" is
        // the shell's own.
        unsetenv("_");
        for (char* entry : request.env)
            if (entry && std::strncmp(entry, "_=", 2) == 0)
                putenv(entry);
        argc = int(args->size() - 1);
        argv = args->data();
    }

    bool m_boundNow;
    int m_listening;
    std::string m_socketPath;
    ino_t m_socketInode;
    std::chrono::steady_clock::duration m_idle;
    std::string m_program;
    struct stat m_programAtStart {};
    std::vector<Run> m_runs;
    std::vector<char> m_buffer;
    std::vector<std::string> m_startEnv;
};

}  // namespace

bool ServeForksWhenAsked(int& argc, char**& argv)
{
    const char* listening = std::getenv(wire::kListenFd);
    if (!listening)
        return false;
    const int fd = std::atoi(listening);
    const std::string socketPath = std::getenv(wire::kSocketPath) ? std::getenv(wire::kSocketPath) : "";
    const char* inode = std::getenv(wire::kSocketInode);
    const ino_t socketInode = inode ? ino_t(std::strtoull(inode, nullptr, 10)) : 0;
    const char* idle = std::getenv(wire::kIdle);
    const int idleSeconds = idle && std::atoi(idle) > 0 ? std::atoi(idle) : wire::kIdleSeconds;
    // The launcher had the loader bind every symbol at the server's start, once for all cases
    // (a child would bind each function it calls again); the cases get the environment without.
    const bool boundNow = std::getenv(wire::kBoundNow) != nullptr;
    unsetenv(wire::kListenFd);
    unsetenv(wire::kSocketPath);
    unsetenv(wire::kSocketInode);
    unsetenv(wire::kBoundNow);
    if (boundNow)
        unsetenv("LD_BIND_NOW");
    if (fd < 3 || !SingleThreaded())
        _exit(0);  // its launchers run the program themselves
    for (ServerHook hook : ServerHooks())
        hook();
    if (!SingleThreaded())
        _exit(0);
    auto* server = new Server(fd, socketPath, socketInode, idleSeconds, boundNow);
    server->Serve(argc, argv);
    MarkServedCase();
    return true;
}

}  // namespace qx::test
