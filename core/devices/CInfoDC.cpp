/*
 * Measures a drawing by listening to its device calls instead of marking it. MoveTo, LineTo and
 * the jump calls widen the extent first, whatever the mode; with time calculation on they then
 * book lengths, times and counts through BookMark and BookJump. Those bookings hang together
 * through the last booked position, the count of points still announced for the polyline and the
 * flag for the first point of a run. Begin puts this state back, so it separates one run from the
 * next, and the getters and AdjustFrequency read the sums afterwards.
 */
#include "core/devices/CInfoDC.h"

#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

using qx::devices::TruncToInt32;
using qx::devices::TruncToInt64;

namespace {

// Neutral starting values: the first point compares below kInitialMin and above kInitialMax, so it
// sets both ends of the extent. GetClippedExtent also reads them as the sign that nothing was
// drawn.
constexpr int32_t kInitialMin = 2147483647;
constexpr int32_t kInitialMax = -2147483647 - 1;

// The differences arrive in 64 bits because two int32 coordinates can lie further apart than an
// int32 holds; a double still represents them exactly.
double Distance(int64_t dx, int64_t dy)
{
    const double x = static_cast<double>(dx);
    const double y = static_cast<double>(dy);
    return std::sqrt(x * x + y * y);
}

// Time in µs for a length in device units at a speed in mm/s; none without speed.
double VectorTime(double length, int32_t speed)
{
    // A device unit is 0.1 µm, which gives the factor 100: 10000 units (1 mm) at 500 mm/s are
    // 10000 / 500 * 100 = 2000 µs.
    return speed > 0 ? length / speed * 100.0 : 0.0;
}

template <class T> std::string NumberText(T value)
{
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // end pointer. 64 characters are ample for the int64_t and float values printed here.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

CInfoDC::CInfoDC() : CInfoDC(false) {}

CInfoDC::CInfoDC(bool timeCalculation)
    : m_bTimeCalculation(timeCalculation)
{
    m_fProjectionDistance = kProjectionDistance;
}

CInfoDC::~CInfoDC() = default;

int32_t CInfoDC::Saturate(int64_t value)
{
    return qx::devices::ClampToInt32(value);
}

void CInfoDC::Extend(int32_t x, int32_t y)
{
    m_iXMax = std::max(m_iXMax, x);
    m_iYMax = std::max(m_iYMax, y);
    m_iXMin = std::min(m_iXMin, x);
    m_iYMin = std::min(m_iYMin, y);
}

void CInfoDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    Extend(x, y);
    // The first point of a run has no known predecessor, since the last position is merely reset
    // to 0. It becomes the start point, and no jump length, time or delay is booked for it.
    const bool first = m_bFirstPointPending;
    if (first) {
        m_bFirstPointPending = false;
        m_iStartX = x;
        m_iStartY = y;
    }
    if (!m_bTimeCalculation)
        return;
    const PParameter* parameter = GetParameter();
    if (parameter != nullptr) {
        // Both limits are in µm. A minimum above 5000 becomes 0, which switches the short-vector
        // filter off; a maximum outside 10..999999 becomes 999999. Without a parameter the
        // previous limits stay in force.
        const uint32_t minVector = parameter->GetMinVector();
        m_iMinVector = minVector > 5000 ? 0 : static_cast<int32_t>(minVector);
        const uint32_t maxVector = parameter->GetMaxVector();
        m_iMaxVector = (maxVector < 10 || maxVector > 999999) ? 999999 : static_cast<int32_t>(maxVector);
        if (!first)
            m_iJumpDelayTime += parameter->GetJumpDelay();
    }
    if (!first) {
        const double d = Distance(int64_t(x) - m_iLastX, int64_t(y) - m_iLastY);
        m_iJumpLength += TruncToInt64(d);
        if (parameter != nullptr)
            m_iJumpTime += TruncToInt64(VectorTime(d, parameter->GetJumpSpeed()));
    }
    // A polyline start raises both counters, so marked vectors alone are the mark count minus the
    // jump count, as AdjustFrequency computes them.
    ++m_iMarkCount;
    ++m_iJumpCount;
    m_iLastX = x;
    m_iLastY = y;
    // The start point itself is already used up: a polyline announced with 3 points leaves 2 for
    // LineTo.
    m_iRemainingPoints = qx::devices::ClampToInt32(int64_t(pointCount) - 1);
}

// Unlike MoveTo, this charges the jump delay even for the first point of a run and leaves the jump
// counter alone. Only length and travel time need a predecessor.
void CInfoDC::BookJump(int32_t x, int32_t y, bool first, const PParameter* parameter)
{
    if (parameter != nullptr)
        m_iJumpDelayTime += parameter->GetJumpDelay();
    if (!first) {
        const double d = Distance(int64_t(x) - m_iLastX, int64_t(y) - m_iLastY);
        m_iJumpLength += TruncToInt64(d);
        if (parameter != nullptr)
            m_iJumpTime += TruncToInt64(VectorTime(d, parameter->GetJumpSpeed()));
    }
    m_iLastX = x;
    m_iLastY = y;
}

void CInfoDC::JumpTo(int32_t x, int32_t y)
{
    Extend(x, y);
    const bool first = m_bFirstPointPending;
    if (first) {
        m_bFirstPointPending = false;
        m_iStartX = x;
        m_iStartY = y;
    }
    if (m_bTimeCalculation)
        BookJump(x, y, first, GetParameter());
}

void CInfoDC::JumpTo3D(int32_t x, int32_t y, int32_t z)
{
    Extend(x, y);
    // The z range is kept without time calculation too. Jump length and time still come from x and
    // y alone.
    m_iZMax = std::max(m_iZMax, z);
    m_iZMin = std::min(m_iZMin, z);
    const bool first = m_bFirstPointPending;
    if (first) {
        m_bFirstPointPending = false;
        m_iStartX = x;
        m_iStartY = y;
        m_iStartZ = z;
    }
    if (m_bTimeCalculation) {
        BookJump(x, y, first, GetParameter());
        m_iLastZ = z;
    }
}

void CInfoDC::LineTo(int32_t x, int32_t y)
{
    Extend(x, y);
    if (!m_bTimeCalculation)
        return;
    const PParameter* parameter = GetParameter();
    // Distance in µm, in single precision.
    const float a = static_cast<float>(int64_t(x) - m_iLastX) / 10.0f;
    const float b = static_cast<float>(int64_t(y) - m_iLastY) / 10.0f;
    // Truncated to whole µm to compare with the limits. With a minimum of 20, vectors up to 18 µm
    // are skipped and 19 µm passes; with a minimum of 0 or 1 nothing is skipped.
    const int64_t d = TruncToInt64(std::sqrt(a * a + b * b));
    if (d < int64_t(m_iMinVector) - 1) {
        // Too short: only the last announced point is kept.
        if (m_iRemainingPoints == 1)
            BookMark(x, y, parameter);
        // The last position stays where it was, so the next vector is measured from the last
        // booked point and a run of tiny steps adds up until it is long enough.
        return;
    }
    if (d > m_iMaxVector) {
        // The limit is turned from µm into device units by the factor 10. Each intermediate point
        // is booked as a vector of its own, and the end point follows below.
        qx::devices::SplitVector(m_iLastX, m_iLastY, x, y, int64_t(m_iMaxVector) * 10,
                                 [this, parameter](int32_t px, int32_t py) { BookMark(px, py, parameter); });
    }
    BookMark(x, y, parameter);
}

void CInfoDC::BookMark(int32_t x, int32_t y, const PParameter* parameter)
{
    const double d = Distance(int64_t(x) - m_iLastX, int64_t(y) - m_iLastY);
    m_iMarkLength += TruncToInt64(d);
    if (parameter != nullptr) {
        m_iMarkTime += TruncToInt32(VectorTime(d, parameter->GetMarkSpeed()));
        // The counter picks the delay: after a MoveTo with 3 points the first vector leaves 1 and
        // takes the mark delay, the second leaves 0 and takes the stroke delay. Without a
        // parameter neither the counter nor the times move.
        --m_iRemainingPoints;
        if (m_iRemainingPoints == 0)
            m_iStrokeDelayTime += parameter->GetStrokeDelay();
        else
            m_iMarkDelayTime += parameter->GetMarkDelay();
    }
    ++m_iMarkCount;
    m_iLastX = x;
    m_iLastY = y;
}

void CInfoDC::SetParameterSet(const CParameterSet* set)
{
    PDC::SetParameterSet(set);
}

void CInfoDC::SetParameter(ParamRef parameter)
{
    PDC::SetParameter(parameter);
    // Objects have no index and share entry 0. Selecting the same parameter again counts again;
    // the index must lie within 0..kMaxParameterIndex, the size of the array.
    ++m_usage[parameter.IsObject() ? 0 : parameter.GetIndex()];
}

// The time-calculation and extent-only modes are not touched, so they carry over into the next
// run.
void CInfoDC::Begin()
{
    m_fProjectionDistance = kProjectionDistance;
    m_iXMin = m_iYMin = kInitialMin;
    m_iXMax = m_iYMax = kInitialMax;
    m_iZMax = kInitialMax;
    m_iZMin = kInitialMin;
    m_iMarkCount = m_iJumpCount = 0;
    m_iMarkLength = m_iJumpLength = 0;
    m_iJumpTime = m_iJumpDelayTime = m_iMarkTime = m_iMarkDelayTime = m_iStrokeDelayTime = 0;
    m_iLastX = m_iLastY = m_iLastZ = 0;
    m_iStartX = m_iStartY = m_iStartZ = 0;
    m_bFirstPointPending = true;
    m_iRemainingPoints = 0;
    m_usage.fill(0);
    m_pParameterSet = nullptr;
}

void CInfoDC::AddPoints(int32_t count)
{
    // Added in 64 bits and then clamped, so a large count cannot wrap the remaining points.
    m_iRemainingPoints = qx::devices::ClampToInt32(int64_t(m_iRemainingPoints) + count);
}

void CInfoDC::GetExtent(int32_t& xMin, int32_t& yMin, int32_t& xMax, int32_t& yMax) const
{
    xMin = m_iXMin;
    yMin = m_iYMin;
    xMax = m_iXMax;
    yMax = m_iYMax;
}

void CInfoDC::GetClippedExtent(int32_t& xMin, int32_t& yMin, int32_t& xMax, int32_t& yMax,
                               int32_t minSize) const
{
    if (m_iXMin == kInitialMin || m_iYMin == kInitialMin || m_iXMax == kInitialMax ||
        m_iYMax == kInitialMax) {
        xMin = 0;
        yMin = 0;
        xMax = minSize;
        yMax = minSize;
        return;
    }
    xMin = m_iXMin;
    yMin = m_iYMin;
    xMax = m_iXMax;
    yMax = m_iYMax;
    // Only the upper edge moves: 100..130 with a minSize of 50 becomes 100..150. The 64-bit sums
    // keep edges near the int32 limits from overflowing.
    if (std::llabs(int64_t(xMin) - xMax) < minSize)
        xMax = qx::devices::ClampToInt32(int64_t(xMin) + minSize);
    if (std::llabs(int64_t(yMin) - yMax) < minSize)
        yMax = qx::devices::ClampToInt32(int64_t(yMin) + minSize);
}

void CInfoDC::GetZRange(int32_t& zMin, int32_t& zMax) const
{
    zMin = m_iZMin;
    zMax = m_iZMax;
}

int64_t CInfoDC::GetMarkingTime() const
{
    return m_iJumpTime + m_iJumpDelayTime + m_iMarkTime + m_iMarkDelayTime + m_iStrokeDelayTime;
}

bool CInfoDC::AdjustFrequency(int64_t renderTime, float minFrequency, float maxFrequency,
                              int32_t& pulseCount, float& pulseFrequency) const
{
    if (m_pParameterSet == nullptr || m_pParameterSet->GetManualMode())
        return false;
    // The cast also yields null when there is no current parameter, so that case ends here as
    // well.
    if (dynamic_cast<const CSimpleParameter*>(GetParameter()) == nullptr)
        return false;
    const int64_t minimal = GetMarkingTime();
    int64_t time = renderTime;
    if (time < minimal) {
        std::cout << "render time too low: instead of " << NumberText(renderTime) << " the minimal time "
                  << NumberText(minimal) << " will be used\n";
        time = minimal;
    }
    // For example, 500 vectors in 250000 µs give 500 * 1e6 / 250000 = 2000 per second. A time of 0
    // gives frequency 0, which is then subject to the limits.
    const int64_t vectors = std::max<int64_t>(m_iMarkCount - m_iJumpCount, 0);
    float frequency = time > 0 ? static_cast<float>(static_cast<double>(vectors) * 1e6 / static_cast<double>(time))
                               : 0.0f;
    if (frequency < minFrequency) {
        std::cout << "fltPulseFrequency " << NumberText(frequency) << "is out of range "
                  << "MinPulseFrequency " << NumberText(minFrequency) << '\n';
        frequency = minFrequency;
    } else if (frequency > maxFrequency) {
        std::cout << "fltPulseFrequency " << NumberText(frequency) << "is out of range "
                  << "MaxPulseFrequency " << NumberText(maxFrequency) << '\n';
        frequency = maxFrequency;
    }
    // The pulse count stays the number of vectors even when the frequency was clamped. Both
    // outputs are written only here, after the last early return.
    pulseCount = Saturate(vectors);
    pulseFrequency = frequency;
    return true;
}
