#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

// Starting outside programs. Always an argument vector, never a shell: every
// element of argv reaches the program as exactly one argument.

namespace qx::platform {

namespace internal {
class ChildExitWaiter;
}

// How a program is started.
struct StartOptions {
    std::string workingDirectory;  // empty: the caller's
    bool detached = false;         // a session of its own, apart from the caller's terminal
};

class Process {
public:
    enum class WaitResult { Exited, TimedOut, Failed };

    // Starts argv[0] (a path, or a bare name looked up in PATH) with standard input
    // from /dev/null, in a process group of its own so that Kill also ends what the
    // program started itself. None (and *error set) when it cannot be started.
    static std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                          std::string* error = nullptr);
    // The same with options; *errorNumber gets the errno of a failed start (ENOENT for a
    // missing program or working directory), 0 otherwise.
    static std::unique_ptr<Process> Start(const std::vector<std::string>& argv, const StartOptions& options,
                                          std::string* error, int* errorNumber = nullptr);

    // Lets the program run on; it is reaped in the background once it ends, so that it
    // leaves no zombie. The caller hears no more of it.
    static void LeaveRunning(std::unique_ptr<Process> process);

    ~Process();  // a program still running is killed and reaped
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits until the program ends or the time-out passes, asleep meanwhile (no
    // polling); any time-out is fine, up to milliseconds::max(). On Exited, *exitCode
    // holds the exit status, or 128 + signal number when a signal ended it.
    WaitResult Wait(std::chrono::milliseconds timeout, int* exitCode = nullptr);

    // Kills the program's process group and reaps the program.
    void Kill();

    bool IsRunning() const { return !m_bReaped; }
    pid_t GetPid() const { return m_pid; }

private:
    explicit Process(pid_t pid);
    bool TryReap();  // false while the program runs
    pid_t m_pid;
    std::unique_ptr<internal::ChildExitWaiter> m_pWaiter;
    bool m_bReaped = false;
    int m_iExitCode = -1;
};

// Convenience: start, wait up to the time-out, kill on time-out.
// Exited → the exit code; -1 when the program could not be started or timed out.
struct RunResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    int errorNumber = 0;  // errno of a failed start
    pid_t pid = 0;        // of the program started
};
RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

struct RunOptions {
    std::string workingDirectory;  // empty: the caller's
    // On time-out the program is left running (and reaped once it ends) instead of killed.
    bool leaveRunningOnTimeout = false;
};
RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                     const RunOptions& options);

// Starts a program the caller does not wait for: a session of its own, reaped in the
// background once it ends. 0, or the errno of the failed start (ENOENT, EACCES ...).
// *pid (when given) gets its process id.
int StartDetached(const std::vector<std::string>& argv, const std::string& workingDirectory = {},
                  pid_t* pid = nullptr);

// True while a process runs whose executable file is called name, compared without
// regard to ASCII case ("SLEEP" finds sleep); a trailing ".exe" of name is ignored.
// Ended processes not yet reaped (zombies) do not count.
bool IsProgramRunning(std::string_view name);

// The running program's file, from /proc/self/exe; empty when it cannot be read.
std::string GetExecutablePath();
// Its folder without a trailing '/'.
std::string GetExecutableDirectory();

// The first executable file called name in the folders of PATH; empty when none.
std::string FindInPath(const std::string& name);

}  // namespace qx::platform
