#pragma once
#include <cstdint>
#include <string>

#include "client/engine/ClientApi.h"

namespace qx::client {

enum qxcMicroTimingType : int32_t {
    qxcMicroTimingTicks = 0,
    qxcMicroTimingMicroSeconds = 1,
    qxcMicroTimingMilliSeconds = 2,
    qxcMicroTimingSeconds = 3,
    qxcMicroTimingMinutes = 4,
    qxcMicroTimingHours = 5,
    qxcMicroTimingFormat = 6,
};

enum qxcMicroFormatType : int32_t {
    qxcMicrotimingFix = 0,
    qxcMicroTimingRound = 1,
    qxcMicroTimingFrac = 2,
};

// A stopwatch over the monotonic counter (ClientClock.h) that can be paused and resumed and
// takes the measured cost of one reading off the elapsed time.
class QXC_API CMicroTiming {
public:
    CMicroTiming();

    void StartTiming();
    void StopTiming();
    void PauseTiming();
    void ResumeTiming();
    // Elapsed time in the unit, cut, rounded (halves to even) or as it is; 0 for a unit or
    // format outside the enumerations.
    double GetTiming(int32_t Unit = qxcMicroTimingMicroSeconds, int32_t iFormat = qxcMicrotimingFix);
    // Elapsed time as text; the runs of H, M, S, m and u in the format give the fields and their
    // widths, the largest field present takes what the absent larger ones would hold.
    std::string GetFormattedTiming(const std::string& strFormat = "HHH:MM:SS.mmm.uuu");

    double get_m_dblFrequency() const { return m_dblFrequency; }
    double get_m_dblDelay() const { return m_dblDelay; }

private:
    bool Initialize();
    static double Floor(double value);
    static double CounterToDouble(int64_t counter) { return static_cast<double>(counter); }

    double m_calls = 0;
    double m_pausedTicks = 0;
    bool m_initialised = false;
    double m_dblFrequency = 0;
    double m_dblDelay = 0;
    int64_t m_startCount = 0;
    int64_t m_stopCount = 0;
    int64_t m_pauseCount = 0;
    int64_t m_resumeCount = 0;
    bool m_running = false;
    bool m_paused = false;
    bool m_stopped = false;
};

}  // namespace qx::client
