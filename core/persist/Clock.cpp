/*
 * Supplies the current time from a replaceable source and converts between seconds and local
 * broken-down time. NowSeconds asks the installed source or, when there is none, the system clock;
 * GetCurrentLocalTime hands the result to ToLocalTime. One mutex guards the source, and a separate
 * recursive one guards the conversions.
 */
#include "core/persist/Clock.h"

#include <limits>
#include <mutex>

namespace {

// Function-local statics: usable from other statics' constructors whatever the order.
std::recursive_mutex& ConversionMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::mutex& SourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

qx::TimeSource& Source()
{
    static qx::TimeSource source;
    return source;
}

int64_t SystemNow()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return kNoTime;
    return static_cast<int64_t>(now.tv_sec);
}

}  // namespace

void LockTimeConversion() { ConversionMutex().lock(); }
void UnlockTimeConversion() { ConversionMutex().unlock(); }

qx::TimeSource qx::SetTimeSource(TimeSource source)
{
    std::lock_guard<std::mutex> guard(SourceMutex());
    TimeSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

int64_t qx::NowSeconds()
{
    TimeSource source;
    {
        std::lock_guard<std::mutex> guard(SourceMutex());
        // Copied so that the call below runs without the lock: a source may then call
        // SetTimeSource, and a replacement cannot destroy the function while it runs.
        source = Source();
    }
    return source ? source() : SystemNow();
}

bool qx::ToLocalTime(int64_t seconds, struct tm& out)
{
    if (seconds == kNoTime)
        return false;
    // Where time_t is narrower than 64 bits, the cast below would turn such a value into a wrong
    // date.
    if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max())
        return false;
    const time_t t = static_cast<time_t>(seconds);
    struct tm result {};
    std::lock_guard<std::recursive_mutex> guard(ConversionMutex());
    if (!localtime_r(&t, &result))
        return false;
    out = result;
    return true;
}

int64_t GetCurrentLocalTime(struct tm& out)
{
    const int64_t now = qx::NowSeconds();
    if (!qx::ToLocalTime(now, out))
        return kNoTime;
    return now;
}

int64_t MakeTime(struct tm& time)
{
    // Works on a copy, so a failure leaves the caller's fields as they were.
    struct tm work = time;
    work.tm_wday = -1;  // mktime sets it on success; -1 is also a valid result, so test this
    time_t result;
    {
        std::lock_guard<std::recursive_mutex> guard(ConversionMutex());
        result = mktime(&work);
    }
    if (result == static_cast<time_t>(-1) && work.tm_wday == -1)
        return kNoTime;
    time = work;
    return static_cast<int64_t>(result);
}

qx::ScopedFixedClock::ScopedFixedClock(int64_t seconds)
    : m_now(std::make_shared<std::atomic<int64_t>>(seconds))
{
    // The lambda shares ownership of the value, so a source copied by NowSeconds can still read it
    // after this object is gone.
    auto now = m_now;
    m_previous = SetTimeSource([now] { return now->load(); });
}

// Nested clocks must end in reverse order, since each puts back the source it found.
qx::ScopedFixedClock::~ScopedFixedClock() { SetTimeSource(std::move(m_previous)); }

void qx::ScopedFixedClock::Set(int64_t seconds) { m_now->store(seconds); }
