/*
 * Readings ask the installed source first and use the system clock when that function is empty.
 * The setters swap a source without a lock. SteadySeconds has no source to replace, so time-outs
 * counted with it run on while the other clocks stand still.
 */
#include "client/engine/ClientClock.h"

#include <time.h>

#include <chrono>
#include <utility>

namespace qx::client {

namespace {

CounterSource& Counter() {
    static CounterSource source;
    return source;
}

LocalTimeSource& LocalTime() {
    static LocalTimeSource source;
    return source;
}

}  // namespace

int64_t CounterNow() {
    if (Counter()) return Counter()();
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::tm LocalTimeNow() {
    if (LocalTime()) return LocalTime()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

CounterSource SetCounterSource(CounterSource source) { return std::exchange(Counter(), std::move(source)); }
LocalTimeSource SetLocalTimeSource(LocalTimeSource source) { return std::exchange(LocalTime(), std::move(source)); }

}  // namespace qx::client
