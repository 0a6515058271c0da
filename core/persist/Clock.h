#pragma once
#include <cstdint>
#include <ctime>
#include <atomic>
#include <functional>
#include <memory>

// Seconds since the epoch, all bits set when no time is available.
constexpr int64_t kNoTime = -1;

// The current local time into `out`; returns its seconds since the epoch, or kNoTime
// (out untouched) when no time is available. Reads the clock through the seam below.
int64_t GetCurrentLocalTime(struct tm& out);

// Normalises a broken-down local time in place and returns its seconds since the
// epoch (kNoTime on failure). Daylight saving follows tm_isdst as given: -1 lets
// the library decide, which is what stored stamps should use.
int64_t MakeTime(struct tm& time);

// The program-wide lock around local-time conversions (recursive: the functions
// above take it too, so a holder may call them).
void LockTimeConversion();
void UnlockTimeConversion();

namespace qx {

// The clock seam: the source of "now" in seconds since the epoch. Date, shift and
// expiry fields read the time only through GetCurrentLocalTime / NowSeconds.
using TimeSource = std::function<int64_t()>;

// Sets the source (an empty function restores the system clock); returns the old one.
TimeSource SetTimeSource(TimeSource source);
// Now according to the current source; kNoTime when unavailable.
int64_t NowSeconds();

// Local broken-down time of `seconds` under the conversion lock; false on failure.
bool ToLocalTime(int64_t seconds, struct tm& out);

// Test helper: the clock stands still at `seconds` while the object lives.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(int64_t seconds);
    ~ScopedFixedClock();
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
    void Set(int64_t seconds);

private:
    TimeSource m_previous;
    std::shared_ptr<std::atomic<int64_t>> m_now;
};

}  // namespace qx
