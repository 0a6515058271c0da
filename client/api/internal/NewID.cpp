/*
 * Joins two upper-case hexadecimal numbers, one from a clock and one from a random source, into an
 * identifier. NewID prefers a replacement source when one is set; a single mutex guards both
 * replacements and the default generator, so drawing and swapping can happen on different threads.
 */
#include "client/api/internal/NewID.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <mutex>
#include <random>

namespace qx::client {

namespace {

std::mutex g_mutex;
IdClock g_clock;
IdRandom g_random;

int64_t LocalSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int64_t>(now) + local.tm_gmtoff;
}

// Seeded once per process, so that two processes do not draw the same identifiers.
double DefaultFraction() {
    static std::mt19937_64 generator{std::random_device{}()};
    return std::generate_canonical<double, 53>(generator);
}

std::string Hex(uint64_t value) {
    char digits[20];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::string text(digits, end);
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string NewID() {
    // The sources run while this non-recursive mutex is held, so a replacement must not call NewID
    // or either setter.
    std::lock_guard lock(g_mutex);
    const int64_t seconds = g_clock ? g_clock() : LocalSeconds();
    double fraction = g_random ? g_random() : DefaultFraction();
    // The negated comparison also catches NaN, which must not reach the integer cast below.
    if (!(fraction >= 0.0) || fraction >= 1.0) fraction = 0.0;
    // A fraction of 0.5 gives 536870912, written as 20000000.
    const double scaled = std::nearbyint(fraction * 1073741824.0);  // halves to even
    return Hex(static_cast<uint64_t>(seconds < 0 ? 0 : seconds)) + Hex(static_cast<uint64_t>(scaled));
}

IdClock SetIdClock(IdClock clock) {
    std::lock_guard lock(g_mutex);
    IdClock previous = std::move(g_clock);
    g_clock = std::move(clock);
    return previous;
}

IdRandom SetIdRandom(IdRandom random) {
    std::lock_guard lock(g_mutex);
    IdRandom previous = std::move(g_random);
    g_random = std::move(random);
    return previous;
}

}  // namespace qx::client
