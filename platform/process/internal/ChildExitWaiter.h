#pragma once
#include <chrono>
#include <memory>
#include <sys/types.h>

// Blocking wait for one child's end, with a deadline, that leaves the child to be
// reaped by its owner (waitpid), so that the exit status is read in one place.

namespace qx::platform::internal {

class ChildExitWaiter {
public:
    using Clock = std::chrono::steady_clock;

    // A pidfd watched with poll where the kernel offers pidfd_open, otherwise a
    // thread blocked in waitid. pid must be an unreaped child of this process.
    static std::unique_ptr<ChildExitWaiter> Create(pid_t pid);
    // Each kind on its own; None when the kernel refuses a pidfd.
    static std::unique_ptr<ChildExitWaiter> CreatePidFd(pid_t pid);
    static std::unique_ptr<ChildExitWaiter> CreateThread(pid_t pid);

    // Destroy only once the child has ended (killed or reaped): a waiting thread is joined.
    virtual ~ChildExitWaiter() = default;

    // True as soon as the child has ended (it then waits to be reaped); false when the
    // deadline passed first. Sleeps in the kernel meanwhile.
    virtual bool WaitUntil(Clock::time_point deadline) = 0;
};

// now + timeout without overflow: a time-out too long for the clock means never.
ChildExitWaiter::Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout);

}  // namespace qx::platform::internal
