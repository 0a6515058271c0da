/*
 * Measures elapsed time as a difference of counter readings and gives it in a unit or as text.
 * StartTiming first measures what one reading costs, then takes the real start; GetTiming takes
 * that cost and the paused time off the difference. A reading leaves a running stopwatch running
 * but still changes its state, as m_calls counts it. GetFormattedTiming works on whole
 * microseconds from GetTiming.
 */
#include "client/engine/CMicroTiming.h"

#include <charconv>
#include <cmath>

#include "client/engine/ClientClock.h"

namespace qx::client {

namespace {

// Largest n from 1 to 4 for which n copies of `letter` stand in a row in the format, else 0.
int FieldWidth(const std::string& format, char letter) {
    // Tries the longest run first, as HHH also contains HH and H. The search tells m from M.
    for (int n = 4; n >= 1; --n)
        if (format.find(std::string(static_cast<std::size_t>(n), letter)) != std::string::npos) return n;
    return 0;
}

// `value` in decimal, zero-padded to at least `width` digits.
void AppendPadded(std::string& out, int64_t value, int width) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, end);
}

}  // namespace

CMicroTiming::CMicroTiming() { Initialize(); }

// The monotonic counter always exists on this platform, so this cannot fail.
bool CMicroTiming::Initialize() {
    m_dblFrequency = kCounterFrequency;
    m_initialised = true;
    return true;
}

double CMicroTiming::Floor(double value) { return std::floor(value); }

void CMicroTiming::StartTiming() {
    if (m_running) return;
    if (!m_initialised && !Initialize()) return;
    m_calls = -1;
    m_pausedTicks = 0;
    m_running = true;
    m_paused = false;
    m_stopped = false;
    m_startCount = CounterNow();
    // StopTiming does nothing unless m_running is set, so the flag is raised before this trial run
    // and again after it. The gap between the two readings becomes m_dblDelay.
    StopTiming();
    m_dblDelay = CounterToDouble(m_stopCount) - CounterToDouble(m_startCount);
    m_running = true;
    m_startCount = CounterNow();
}

void CMicroTiming::StopTiming() {
    if (!m_running) return;
    m_stopCount = CounterNow();
    m_running = false;
    m_paused = false;
    m_stopped = true;
}

void CMicroTiming::PauseTiming() {
    if (!m_running) return;
    m_pauseCount = CounterNow();
    m_paused = true;
}

void CMicroTiming::ResumeTiming() {
    if (!m_paused) return;
    m_resumeCount = CounterNow();
    m_paused = false;
    // Adds this pause to the earlier ones, less the cost of one reading: a pause from tick 1000 to
    // 1500 with a delay of 2 adds 498.
    m_pausedTicks = (CounterToDouble(m_resumeCount) - CounterToDouble(m_pauseCount)) + m_pausedTicks - m_dblDelay;
    m_calls += 1;
}

double CMicroTiming::GetTiming(int32_t Unit, int32_t iFormat) {
    if (m_running) m_stopCount = CounterNow();
    // While paused, the end stays at the pause and m_calls does not move, so repeated readings
    // give the same value.
    const int64_t end = m_paused ? m_pauseCount : m_stopCount;
    double ticks = CounterToDouble(end) - CounterToDouble(m_startCount) - m_dblDelay * m_calls - m_pausedTicks;
    if (m_running && !m_paused) m_calls += 1;
    if (ticks < 0) ticks = 0;
    const double f = m_dblFrequency;
    double value = 0;
    switch (Unit) {
    case qxcMicroTimingTicks: value = ticks; break;
    case qxcMicroTimingMicroSeconds: value = ticks / (f / 1000000); break;
    case qxcMicroTimingMilliSeconds: value = ticks / (f / 1000); break;
    case qxcMicroTimingSeconds: value = ticks / f; break;
    case qxcMicroTimingMinutes: value = ticks / (f * 60); break;
    case qxcMicroTimingHours: value = ticks / (f * 3600); break;
    default: return 0;
    }
    switch (iFormat) {
    case qxcMicrotimingFix: return Floor(value);
    case qxcMicroTimingRound: return Unit == qxcMicroTimingTicks ? value : std::nearbyint(value);
    case qxcMicroTimingFrac: return value;
    default: return 0;
    }
}

std::string CMicroTiming::GetFormattedTiming(const std::string& strFormat) {
    const int64_t w = static_cast<int64_t>(GetTiming(qxcMicroTimingMicroSeconds, qxcMicrotimingFix));
    int nH = FieldWidth(strFormat, 'H');
    int nM = FieldWidth(strFormat, 'M');
    int nS = FieldWidth(strFormat, 'S');
    int nm = FieldWidth(strFormat, 'm');
    const int nU = FieldWidth(strFormat, 'u');
    // With both S and u in the format, milliseconds are forced in between: SS.uuu comes out as
    // SS.mmm.uuu.
    if (nS > 0 && nU > 0) nm = 3;
    if (nM > 0 && nS > 2) nS = 2;
    if (nH > 0 && nM > 2) nM = 2;

    // Each field is what the larger ones leave over: 3723004005 microseconds give H 1, M 2, S 3,
    // ms 4 and us 5, which the default format shows as 001:02:03.004.005.
    int64_t H = w / 3600000000;
    int64_t M = w / 60000000 - H * 60;
    int64_t S = w / 1000000 - H * 3600 - M * 60;
    int64_t ms = w / 1000 - H * 3600000 - M * 60000 - S * 1000;
    int64_t us = w - H * 3600000000 - M * 60000000 - S * 1000000 - ms * 1000;
    // Hours without a field of their own go into the minutes, and so on down: 3723 seconds show as
    // 62:03 for MM:SS and as 3723 for SS.
    if (nH == 0) {
        M += H * 60;
        if (nM == 0) {
            S += M * 60;
            if (nS == 0) {
                ms += S * 1000;
                if (nm == 0) us += ms * 1000;
            }
        }
    }

    static constexpr int64_t kPowers[] = {1, 10, 100, 1000};
    std::string text;
    if (nH > 0) AppendPadded(text, H, nH);
    if (nM > 0) {
        if (nH > 0) text += ':';
        AppendPadded(text, M, nM);
    }
    if (nS > 0) {
        if (nM > 0) text += ':';
        AppendPadded(text, S, nS);
    }
    if (nm > 0) {
        if (nS > 0) text += '.';
        // Fewer than three digits cut the value without rounding: in SS.m and SS.mm, 456 ms gives
        // 4 and 45. Four digits add a zero, 4560.
        AppendPadded(text, nm <= 3 ? ms / kPowers[3 - nm] : ms * 10, nm);
    }
    if (nU > 0 && nm > 0) {
        text += '.';
        AppendPadded(text, nU <= 3 ? us / kPowers[3 - nU] : us * 10, nU);
    }
    return text;
}

}  // namespace qx::client
