#include "platform/process/Process.h"

#include "platform/process/internal/ChildExitWaiter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace qx::platform {

namespace {

int DecodeStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// posix_spawn's attributes and file actions, released whatever happens.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    bool attrOk = false;
    bool actionsOk = false;
    ~SpawnSetup()
    {
        if (attrOk)
            posix_spawnattr_destroy(&attr);
        if (actionsOk)
            posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, std::string* error)
{
    return Start(argv, StartOptions{}, error);
}

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv,
                                        const StartOptions& options, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return std::unique_ptr<Process>();
    };
    if (argv.empty() || argv[0].empty())
        return fail("no program given");

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnSetup s;
    if (posix_spawnattr_init(&s.attr) != 0)
        return fail("posix_spawnattr_init failed");
    s.attrOk = true;
    if (posix_spawn_file_actions_init(&s.actions) != 0)
        return fail("posix_spawn_file_actions_init failed");
    s.actionsOk = true;

    // Own process group (so a time-out can end the whole tree), default signal
    // handling and an empty signal mask whatever the parent set up.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP})
        sigaddset(&defaults, sig);
    posix_spawnattr_setpgroup(&s.attr, 0);
    posix_spawnattr_setsigmask(&s.attr, &none);
    posix_spawnattr_setsigdefault(&s.attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownProcessGroup)
        flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&s.attr, flags);
    posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Opened here, not in the child, so that a file we cannot create is reported as such.
    struct Fd {
        int fd = -1;
        ~Fd()
        {
            if (fd >= 0)
                close(fd);
        }
    } out, err;
    auto redirect = [&](const std::string& file, Fd& f, int target) {
        if (file.empty())
            return true;
        f.fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return f.fd >= 0 && posix_spawn_file_actions_adddup2(&s.actions, f.fd, target) == 0;
    };
    if (!redirect(options.stdoutFile, out, STDOUT_FILENO))
        return fail("cannot create " + options.stdoutFile + ": " + std::strerror(errno));
    if (!redirect(options.stderrFile, err, STDERR_FILENO))
        return fail("cannot create " + options.stderrFile + ": " + std::strerror(errno));

    pid_t pid = -1;
    const bool bare = argv[0].find('/') == std::string::npos;
    int rc = bare ? posix_spawnp(&pid, args[0], &s.actions, &s.attr, args.data(), environ)
                  : posix_spawn(&pid, args[0], &s.actions, &s.attr, args.data(), environ);
    if (rc != 0)
        return fail("cannot start " + argv[0] + ": " + std::strerror(rc));
    return std::unique_ptr<Process>(new Process(pid));
}

Process::Process(pid_t pid) : m_pid(pid), m_pWaiter(internal::ChildExitWaiter::Create(pid)) {}

Process::~Process()
{
    if (!m_bReaped)
        Kill();
}

bool Process::TryReap()
{
    int status = 0;
    pid_t r;
    while ((r = waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0)
        return false;
    m_bReaped = true;  // on an error it is not our child any more: nothing left to wait for
    m_iExitCode = r == m_pid ? DecodeStatus(status) : -1;
    return true;
}

Process::WaitResult Process::Wait(std::chrono::milliseconds timeout, int* exitCode)
{
    const auto deadline = internal::DeadlineAfter(timeout);
    while (!m_bReaped && !TryReap()) {
        if (!m_pWaiter->WaitUntil(deadline))
            return WaitResult::TimedOut;
    }
    if (m_iExitCode < 0)
        return WaitResult::Failed;
    if (exitCode)
        *exitCode = m_iExitCode;
    return WaitResult::Exited;
}

void Process::Kill()
{
    if (m_bReaped)
        return;
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);  // in case the program left its group
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_bReaped = true;
    m_iExitCode = DecodeStatus(status);
}

RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    return RunAndWait(argv, Process::StartOptions{}, timeout);
}

RunResult RunAndWait(const std::vector<std::string>& argv, const Process::StartOptions& options,
                     std::chrono::milliseconds timeout)
{
    RunResult result;
    std::unique_ptr<Process> p = Process::Start(argv, options);
    if (!p)
        return result;
    result.started = true;
    switch (p->Wait(timeout, &result.exitCode)) {
    case Process::WaitResult::Exited:
        break;
    case Process::WaitResult::TimedOut:
        result.timedOut = true;
        p->Kill();
        result.exitCode = -1;
        break;
    case Process::WaitResult::Failed:
        result.exitCode = -1;
        break;
    }
    return result;
}

std::string GetExecutablePath()
{
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string GetExecutableDirectory()
{
    std::string path = GetExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

std::string FindInPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* env = std::getenv("PATH");
    std::string_view rest = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (dir.empty())
            dir = ".";  // an empty PATH entry means the current folder
        std::string candidate;
        candidate.reserve(dir.size() + 1 + name.size());
        candidate.append(dir).append(1, '/').append(name);
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace qx::platform
