/*
 * Starts child programs and sees to it that each is reaped, and answers questions about running
 * programs and paths. Process::Start spawns the child as leader of its own group; Wait and Kill
 * then collect its status once, after which m_bReaped bars further use of the pid. Destroying a
 * Process that is not reaped kills the program, so one that should outlive its object goes through
 * LeaveRunning, as StartDetached does. The lookups at the end read /proc and PATH and share no
 * state with Process.
 */
#include "platform/process/Process.h"

#include "platform/process/internal/ChildExitWaiter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string_view>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qx::platform {

namespace {

// A program that exits with 3 gives 3, one ended by SIGKILL (9) gives 137, as shells report it.
// The -1 for anything else is what Wait takes as Failed.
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
    // Set only after the matching init has succeeded, since destroying an object that was never
    // initialised is undefined.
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

// errorNumber becomes 0 on success, the spawn's own error when the program could not be started,
// and EINVAL for failures before that.
std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, const StartOptions& options,
                                        std::string* error, int* errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    auto fail = [error, errorNumber](const std::string& why, int number = EINVAL) {
        if (error)
            *error = why;
        if (errorNumber)
            *errorNumber = number;
        return std::unique_ptr<Process>();
    };
    if (argv.empty() || argv[0].empty())
        return fail("no program given");

    // Holds pointers into the strings of argv, which must stay unchanged until the spawn call is
    // done; the closing null ends the list.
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
    // A detached program gets a session of its own, which is also a new process group.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Either way the child's pid becomes its group id, which Kill relies on. The group 0 set below
    // means "the child's own pid" and counts only with POSIX_SPAWN_SETPGROUP.
    flags |= options.detached ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&s.attr, 0);
    posix_spawnattr_setsigmask(&s.attr, &none);
    posix_spawnattr_setsigdefault(&s.attr, &defaults);
    posix_spawnattr_setflags(&s.attr, flags);
    // The child reads end of file at once and cannot take input meant for the parent. Its output
    // and error streams stay those of the parent.
    posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.workingDirectory.empty() &&
        posix_spawn_file_actions_addchdir_np(&s.actions, options.workingDirectory.c_str()) != 0)
        return fail("posix_spawn_file_actions_addchdir_np failed");

    pid_t pid = -1;
    // As in a shell, only a name without a slash is looked up in PATH.
    const bool bare = argv[0].find('/') == std::string::npos;
    int rc = bare ? posix_spawnp(&pid, args[0], &s.actions, &s.attr, args.data(), environ)
                  : posix_spawn(&pid, args[0], &s.actions, &s.attr, args.data(), environ);
    // The spawn calls return the error number directly, so errno is not consulted.
    if (rc != 0)
        return fail("cannot start " + argv[0] + ": " + std::strerror(rc), rc);
    return std::unique_ptr<Process>(new Process(pid));
}

Process::Process(pid_t pid) : m_pid(pid), m_pWaiter(internal::ChildExitWaiter::Create(pid)) {}

Process::~Process()
{
    if (!m_bReaped)
        Kill();
}

// Asks once, without blocking, and stores the result for later calls of Wait. Must not be called
// after a successful reap, as the pid may by then belong to another process; Wait checks m_bReaped
// first.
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

// The deadline is fixed once, so waking early does not lengthen the wait. After a time-out the
// program is left as it was, and Wait may be called again; once reaped, the stored result is given
// at once.
Process::WaitResult Process::Wait(std::chrono::milliseconds timeout, int* exitCode)
{
    const auto deadline = internal::DeadlineAfter(timeout);
    while (!m_bReaped && !TryReap()) {
        if (!m_pWaiter->WaitUntil(deadline))
            return WaitResult::TimedOut;
    }
    // exitCode is written only for Exited; the other results leave it untouched.
    if (m_iExitCode < 0)
        return WaitResult::Failed;
    if (exitCode)
        *exitCode = m_iExitCode;
    return WaitResult::Exited;
}

void Process::Kill()
{
    // A reaped pid may have been given to another process, which the signals below would hit.
    if (m_bReaped)
        return;
    // A negative pid addresses the whole group, so programs started by the child end too unless
    // they left it.
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);  // in case the program left its group
    int status = 0;
    // Blocks until the killed child is collected, so no zombie is left.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_bReaped = true;
    m_iExitCode = DecodeStatus(status);
}

void Process::LeaveRunning(std::unique_ptr<Process> process)
{
    if (!process || !process->IsRunning())
        return;
    // One sleeping thread per program left behind; it ends with the program. Should the
    // caller's process end first, the program simply runs on.
    std::thread([p = std::move(process)]() mutable {
        // The wait also reaps the program, so the destructor of p finds nothing left to kill.
        p->Wait(std::chrono::milliseconds::max());
    }).detach();
}

RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    return RunAndWait(argv, timeout, RunOptions{});
}

// Without a start, started is not set and errorNumber tells why. A time-out and a failed wait both
// give exit code -1, even when Kill has collected a real status; timedOut tells them apart.
RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                     const RunOptions& options)
{
    RunResult result;
    StartOptions start;
    start.workingDirectory = options.workingDirectory;
    std::unique_ptr<Process> p = Process::Start(argv, start, nullptr, &result.errorNumber);
    if (!p)
        return result;
    result.started = true;
    result.pid = p->GetPid();
    switch (p->Wait(timeout, &result.exitCode)) {
    case Process::WaitResult::Exited:
        break;
    case Process::WaitResult::TimedOut:
        result.timedOut = true;
        // The move empties p; otherwise its destructor would kill the program on return.
        if (options.leaveRunningOnTimeout)
            Process::LeaveRunning(std::move(p));
        else
            p->Kill();
        result.exitCode = -1;
        break;
    case Process::WaitResult::Failed:
        result.exitCode = -1;
        break;
    }
    return result;
}

int StartDetached(const std::vector<std::string>& argv, const std::string& workingDirectory, pid_t* pid)
{
    StartOptions options;
    options.workingDirectory = workingDirectory;
    options.detached = true;
    int number = 0;
    std::unique_ptr<Process> p = Process::Start(argv, options, nullptr, &number);
    // Keeps a failure from ever being returned as 0, which means success here.
    if (!p)
        return number != 0 ? number : EINVAL;
    // Read before the move below, which leaves p null.
    if (pid)
        *pid = p->GetPid();
    Process::LeaveRunning(std::move(p));
    return 0;
}

namespace {

// Changes only A to Z, whatever the locale; other bytes, UTF-8 among them, are compared as they
// are.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Files in /proc report size 0, so one read into a fixed buffer is used. Longer content is cut at
// 4096 bytes, and a failure looks like an empty file.
std::string ReadSmallFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text(4096, '\0');
    ssize_t n = read(fd, text.data(), text.size());
    close(fd);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// The file name of the process's executable: /proc/<pid>/exe where we may read it,
// else the first word of its command line, else its short name (comm). Empty for a
// zombie or a process gone meanwhile.
std::string ProcessExecutableName(const std::string& dir)
{
    std::string stat = ReadSmallFile(dir + "/stat");
    size_t close = stat.rfind(')');
    // The state letter stands two places after the bracket: in "7 (sh) Z 1" the ')' is followed by
    // a space and then Z.
    if (close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z'))
        return {};
    std::string name;
    char buf[4096];
    ssize_t n = readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
    if (n > 0) {
        name.assign(buf, static_cast<size_t>(n));
        // Linux adds these 10 characters when the file of a running program was removed or
        // replaced; the name before them still counts.
        if (name.ends_with(" (deleted)"))
            name.resize(name.size() - 10);
    } else {
        std::string cmdline = ReadSmallFile(dir + "/cmdline");
        // The arguments are separated by zero bytes, so the first one ends there. Kernel threads
        // have none, hence the fallback to the name in brackets.
        name = cmdline.substr(0, cmdline.find('\0'));
        if (name.empty()) {
            size_t open = stat.find('(');
            if (open != std::string::npos && close > open)
                name = stat.substr(open + 1, close - open - 1);
        }
    }
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Compares without regard to ASCII case, with and without a trailing ".exe": "Tool.exe" finds both
// "tool.exe" and "tool". An unreadable /proc gives false, just as no match does.
bool IsProgramRunning(std::string_view name)
{
    std::string_view stem = name;
    if (stem.size() > 4 && SameName(stem.substr(stem.size() - 4), ".exe"))
        stem.remove_suffix(4);
    if (name.empty())
        return false;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        const char* d = entry->d_name;
        // Process folders are named by pid, which has no leading zero; the other entries of /proc
        // are passed over.
        if (d[0] < '1' || d[0] > '9')
            continue;
        std::string exe = ProcessExecutableName(std::string("/proc/") + d);
        if (!exe.empty() && (SameName(exe, name) || SameName(exe, stem))) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

std::string GetExecutablePath()
{
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        // readlink cuts a long path without telling, so a full buffer may hold only a part. A path
        // of 300 bytes fills the first 256 and is read again with 512.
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
    // "/opt/app/tool" gives "/opt/app"; for "/tool" the slash itself is kept, as the folder would
    // otherwise be empty.
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

// Gives the first match in PATH order, or an empty string. A name with a slash is a path already
// and is not searched for.
std::string FindInPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* env = std::getenv("PATH");
    std::string_view rest = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = rest.find(':');
        // Without a colon this takes all that is left, the last entry. "/a::/b" gives "/a", then
        // the current folder, then "/b".
        std::string_view dir = rest.substr(0, colon);
        if (dir.empty())
            dir = ".";  // an empty PATH entry means the current folder
        std::string candidate;
        candidate.reserve(dir.size() + 1 + name.size());
        candidate.append(dir).append(1, '/').append(name);
        struct stat st {};
        // Folders usually carry the execute bit too, so access alone would accept one with this
        // name.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace qx::platform
