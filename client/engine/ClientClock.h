#pragma once
#include <cstdint>
#include <ctime>
#include <functional>


// The client's clocks behind a seam, so that tests can stand them still: the stopwatch's counter
// (CLOCK_MONOTONIC in nanoseconds, 1e9 ticks per second) and the local date and time that the log
// writes. Process-wide; set them only while no other thread uses the client.
namespace qx::client {

constexpr double kCounterFrequency = 1e9;

using CounterSource = std::function<int64_t()>;
using LocalTimeSource = std::function<std::tm()>;

int64_t CounterNow();
// Whole seconds of the steady clock, for time-outs counted in whole seconds.
int64_t SteadySeconds();
std::tm LocalTimeNow();
// An empty function restores the system's clock; each returns the previous source.
CounterSource SetCounterSource(CounterSource source);
LocalTimeSource SetLocalTimeSource(LocalTimeSource source);

}  // namespace qx::client
