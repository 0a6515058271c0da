#pragma once
// The calling thread's CPU time as a std::chrono clock. Benchmarks that time two
// single-threaded turns against each other use it: on a shared machine the time a
// turn waits for a core is not its own, and wall time counts it.
#include <chrono>
#include <cstdint>
#include <ctime>

namespace qx::bench {

struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept
    {
        timespec ts{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec));
    }
};

}  // namespace qx::bench
