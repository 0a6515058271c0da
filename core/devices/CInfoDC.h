#pragma once
#include "core/devices/PDC.h"

#include <array>
#include <cstdint>
#include <span>

// A device that marks nothing: it keeps the extent of everything drawn and, with
// time calculation on, counts polylines and marked vectors, sums jump and mark
// lengths and estimates the marking time from the current parameter's speeds and
// delays (µs), cutting vectors by the same limits as the marking device. It also
// counts how often each parameter index was selected.
class CInfoDC : public PDC {
public:
    static constexpr float kProjectionDistance = 2000000.0f;

    CInfoDC();
    explicit CInfoDC(bool timeCalculation);
    ~CInfoDC() override;
    CInfoDC(const CInfoDC&) = delete;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override;
    // Keeps the sums.
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    // Starts a new run: empty extent, all counts, sums and usage counters 0, no
    // parameter set. The current parameter and the vector limits stay.
    void Begin() override;
    void End() override {}
    void AddPoints(int32_t count) override;
    float GetMinResolution() const override { return 0.0f; }
    float GetMinCurveResolution() const override { return 0.0f; }

    // Polyline starts plus marked vectors.
    int32_t GetMarkCount() const { return Saturate(m_iMarkCount); }
    // Polyline starts.
    int32_t GetJumpCount() const { return Saturate(m_iJumpCount); }
    // Device units; each vector's length truncated.
    int32_t GetMarkLength() const { return Saturate(m_iMarkLength); }
    int32_t GetJumpLength() const { return Saturate(m_iJumpLength); }
    // 2147483647 / -2147483648 while nothing was drawn.
    void GetExtent(int32_t& xMin, int32_t& yMin, int32_t& xMax, int32_t& yMax) const;
    // The extent grown to at least minSize in each direction; (0, 0, minSize,
    // minSize) while nothing was drawn.
    void GetClippedExtent(int32_t& xMin, int32_t& yMin, int32_t& xMax, int32_t& yMax,
                          int32_t minSize) const;
    void GetZRange(int32_t& zMin, int32_t& zMax) const;
    // The first point of the run; (0, 0) while nothing was drawn.
    void GetStartPoint(int32_t& x, int32_t& y) const
    {
        x = m_iStartX;
        y = m_iStartY;
    }
    // Index 0..1024; entry 0 also counts object references.
    std::span<const int32_t> GetParameterUsage() const { return m_usage; }

    // The five time sums together, µs.
    int64_t GetMarkingTime() const;
    int64_t GetJumpTime() const { return m_iJumpTime; }
    int64_t GetJumpDelayTime() const { return m_iJumpDelayTime; }
    int64_t GetMarkTime() const { return m_iMarkTime; }
    int64_t GetMarkDelayTime() const { return m_iMarkDelayTime; }
    int64_t GetStrokeDelayTime() const { return m_iStrokeDelayTime; }

    bool IsTimeCalculation() const { return m_bTimeCalculation; }
    // From here on only the extent is read (without time calculation): a drawing may give
    // only the points that can lie at its edges, so counts, lengths and the start point are
    // no longer those of the whole drawing.
    void MeasureExtentOnly() { m_bExtentOnly = !m_bTimeCalculation; }
    bool KeepsExtentOnly() const override { return m_bExtentOnly; }

    // Pulse count and frequency for a requested render time (µs). Runs only for a
    // simple parameter of a set that is not in manual mode (else false, outputs
    // untouched). A request below the marking time takes the marking time; the
    // frequency is the marked vectors per second of that time, clamped to the
    // given limits. Both corrections print a line on the standard output.
    bool AdjustFrequency(int64_t renderTime, float minFrequency, float maxFrequency,
                         int32_t& pulseCount, float& pulseFrequency) const;

private:
    static int32_t Saturate(int64_t value);
    void Extend(int32_t x, int32_t y);
    void BookMark(int32_t x, int32_t y, const PParameter* parameter);
    void BookJump(int32_t x, int32_t y, bool first, const PParameter* parameter);

    bool m_bTimeCalculation = false;
    bool m_bExtentOnly = false;
    int64_t m_iMarkCount = 0;
    int64_t m_iJumpCount = 0;
    int64_t m_iMarkLength = 0;
    int64_t m_iJumpLength = 0;
    int32_t m_iXMin = 2147483647;
    int32_t m_iYMin = 2147483647;
    int32_t m_iXMax = -2147483647 - 1;
    int32_t m_iYMax = -2147483647 - 1;
    int32_t m_iZMax = -2147483647 - 1;
    int32_t m_iZMin = 2147483647;
    // In the device, not on the heap: a device is made for every measure (one per text
    // component of a template), and a drawing must not allocate.
    std::array<int32_t, ParamRef::kMaxParameterIndex + 1> m_usage{};
    int64_t m_iJumpTime = 0;
    int64_t m_iJumpDelayTime = 0;
    int64_t m_iMarkTime = 0;
    int64_t m_iMarkDelayTime = 0;
    int64_t m_iStrokeDelayTime = 0;
    int32_t m_iLastX = 0;
    int32_t m_iLastY = 0;
    int32_t m_iLastZ = 0;
    bool m_bFirstPointPending = true;
    int32_t m_iStartX = 0;
    int32_t m_iStartY = 0;
    int32_t m_iStartZ = 0;
    int32_t m_iRemainingPoints = 0;
    int32_t m_iMinVector = 0;
    int32_t m_iMaxVector = 999999;
};
