#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace qx::client {

// A fresh record identifier: the local seconds since 1970 in upper-case hexadecimal, then
// round(fraction * 2^30) (halves to even) in the same form, no leading zeros, no separator.
std::string NewID();

// Seams for tests: the local seconds since 1970 and a uniform fraction in [0, 1). An empty
// function restores the default (the system clock with the local offset; a generator seeded
// once per process). Each returns the previous source. Process-wide.
using IdClock = std::function<int64_t()>;
using IdRandom = std::function<double()>;
IdClock SetIdClock(IdClock clock);
IdRandom SetIdRandom(IdRandom random);

}  // namespace qx::client
