// The process's peak resident memory and its reset. The benchmarks of a program share one
// process: one that reports a peak resets it first, or it would report an earlier one's.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>

namespace qx::bench {

inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Peak resident memory since the start or the last reset, in KiB (VmHWM).
inline long PeakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace qx::bench
