#pragma once
// What a step costs: wall time, how far the process's peak memory grew while it ran and the
// peak of the programs it started (getrusage). Each test case runs in a process of its own, so the peak before the step
// is the test's own small start-up. For bounds of the kind "refused within a second and a few megabytes" on hostile
// input; never for timing comparisons.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <utility>

namespace qx::test {

struct StepCost {
    double seconds = 0.0;
    // Processor time the process spent (user and system, all threads): the bound for a step
    // that computes rather than waits, which other programs on a busy machine do not stretch.
    double cpuSeconds = 0.0;
    // Growth of the peak resident size, in bytes.
    std::int64_t peakGrowth = 0;
    // The peak resident size of the largest program the step started and waited for; -1
    // when an earlier child of this process was larger (the kernel keeps only the maximum,
    // so the step's own children cannot be told apart: a whole test program run in one
    // process).
    std::int64_t childPeak = 0;
};

// Of this process (RUSAGE_SELF) or of its largest ended child (RUSAGE_CHILDREN).
inline std::int64_t PeakResidentBytes(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return std::int64_t{usage.ru_maxrss} * 1024;  // kilobytes on Linux
}

inline double ProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <class Step>
StepCost MeasureStep(Step&& step)
{
    const std::int64_t peakBefore = PeakResidentBytes();
    const std::int64_t childPeakBefore = PeakResidentBytes(RUSAGE_CHILDREN);
    const double cpuBefore = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::forward<Step>(step)();
    StepCost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = ProcessorSeconds() - cpuBefore;
    cost.peakGrowth = PeakResidentBytes() - peakBefore;
    const std::int64_t childPeakAfter = PeakResidentBytes(RUSAGE_CHILDREN);
    cost.childPeak = childPeakBefore == 0 || childPeakAfter > childPeakBefore ? childPeakAfter : -1;
    return cost;
}

inline constexpr std::int64_t kMiB = std::int64_t{1} << 20;

}  // namespace qx::test
