#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

// Starting outside programs. Always an argument vector, never a shell: every
// element of argv reaches the program as exactly one argument.

namespace qx::platform {

namespace internal {
class ChildExitWaiter;
}

class Process {
public:
    enum class WaitResult { Exited, TimedOut, Failed };

    // Starts argv[0] (a path, or a bare name looked up in PATH) with standard input
    // from /dev/null, in a process group of its own so that Kill also ends what the
    // program started itself. None (and *error set) when it cannot be started.
    static std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                          std::string* error = nullptr);

    // Where the program's output goes and whether it leaves our process group.
    struct StartOptions {
        std::string stdoutFile;  // created or truncated; empty: our own output
        std::string stderrFile;
        // false: the program stays in our group, so a kill of our group reaches it
        bool ownProcessGroup = true;
    };
    static std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                          const StartOptions& options,
                                          std::string* error = nullptr);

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
};
RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);
RunResult RunAndWait(const std::vector<std::string>& argv, const Process::StartOptions& options,
                     std::chrono::milliseconds timeout);

// The running program's file, from /proc/self/exe; empty when it cannot be read.
std::string GetExecutablePath();
// Its folder without a trailing '/'.
std::string GetExecutableDirectory();

// The first executable file called name in the folders of PATH; empty when none.
std::string FindInPath(const std::string& name);

}  // namespace qx::platform
