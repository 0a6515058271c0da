/*
 * Replaces the client's two time sources with values the test controls, and puts the former
 * sources back on destruction. The sources share ownership of the values, so a copy of a source
 * stays valid after the clock is gone. Nested clocks must end in reverse order.
 */
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>

#include "client/engine/ClientClock.h"

namespace qx::client::test {

// Stands the client's counter and local time still while it lives; the test moves them.
class ManualClock {
public:
    ManualClock() : m_now(std::make_shared<int64_t>(1000000000)), m_local(std::make_shared<std::tm>()) {
        m_oldCounter = SetCounterSource([now = m_now] { return *now; });
        m_oldLocal = SetLocalTimeSource([local = m_local] { return *local; });
    }
    ~ManualClock() {
        SetCounterSource(m_oldCounter);
        SetLocalTimeSource(m_oldLocal);
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // The half added away from zero turns truncation into rounding: 1.6 ns becomes 2 and -1.6
    // becomes -2.
    void Advance(double seconds) { *m_now += static_cast<int64_t>(seconds * 1e9 + (seconds < 0 ? -0.5 : 0.5)); }
    void AdvanceNs(int64_t ns) { *m_now += ns; }
    void SetLocal(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        *m_local = t;
    }

private:
    std::shared_ptr<int64_t> m_now;
    std::shared_ptr<std::tm> m_local;
    CounterSource m_oldCounter;
    LocalTimeSource m_oldLocal;
};

}  // namespace qx::client::test
