#include "platform/process/internal/ChildExitWaiter.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qx::platform::internal {

namespace {

using std::chrono::milliseconds;

// Milliseconds left until the deadline, rounded up (a poll of 0 ms before the
// deadline would spin) and at most what poll takes.
int PollMillisecondsUntil(ChildExitWaiter::Clock::time_point deadline)
{
    const auto now = ChildExitWaiter::Clock::now();
    if (now >= deadline)
        return 0;
    const auto left = std::chrono::ceil<milliseconds>(deadline - now);
    return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

class PidFdWaiter final : public ChildExitWaiter {
public:
    explicit PidFdWaiter(int fd) : m_iFd(fd) {}
    ~PidFdWaiter() override { close(m_iFd); }

    bool WaitUntil(Clock::time_point deadline) override
    {
        for (;;) {
            pollfd p{m_iFd, POLLIN, 0};
            const int ms = PollMillisecondsUntil(deadline);
            const int r = poll(&p, 1, ms);
            if (r > 0)
                return true;  // readable once the process has ended
            if (r < 0 && errno != EINTR)
                return true;  // nothing to watch: let the owner's waitpid tell
            if (r == 0 && Clock::now() >= deadline)
                return false;
        }
    }

private:
    int m_iFd;
};

// Without pidfds: a thread sits in waitid (WNOWAIT keeps the child for its owner's
// waitpid) and wakes the waiting caller through a condition variable.
class ThreadWaiter final : public ChildExitWaiter {
public:
    explicit ThreadWaiter(pid_t pid) : m_pid(pid) {}
    ~ThreadWaiter() override
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    bool WaitUntil(Clock::time_point deadline) override
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Watch(); });
        return m_cv.wait_until(lock, deadline, [this] { return m_bEnded; });
    }

private:
    void Watch()
    {
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        {
            std::lock_guard lock(m_mutex);
            m_bEnded = true;
        }
        m_cv.notify_all();
    }

    pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bEnded = false;
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<ChildExitWaiter> ChildExitWaiter::CreatePidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);  // close-on-exec by default
    if (fd >= 0)
        return std::make_unique<PidFdWaiter>(static_cast<int>(fd));
#else
    (void)pid;
#endif
    return nullptr;
}

std::unique_ptr<ChildExitWaiter> ChildExitWaiter::CreateThread(pid_t pid)
{
    return std::make_unique<ThreadWaiter>(pid);
}

std::unique_ptr<ChildExitWaiter> ChildExitWaiter::Create(pid_t pid)
{
    if (auto w = CreatePidFd(pid))
        return w;
    return CreateThread(pid);
}

ChildExitWaiter::Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout)
{
    const auto now = ChildExitWaiter::Clock::now();
    if (timeout <= milliseconds::zero())
        return now;
    const auto never = ChildExitWaiter::Clock::time_point::max();
    if (timeout >= std::chrono::duration_cast<milliseconds>(never - now))
        return never;
    return now + timeout;
}

}  // namespace qx::platform::internal
