#pragma once
#include "core/geometry/CPointF.h"

#include <cstdint>
#include <memory>

struct CTransMatrix;
class COStream;
class CIStream;

// One piece of a contour, walked as a polyline under a transform: First, then
// Next until false. Walk points are device coordinates.
class CGraphPrimitive {
public:
    CGraphPrimitive() = default;
    CGraphPrimitive(const CGraphPrimitive&) = delete;
    CGraphPrimitive& operator=(const CGraphPrimitive&) = delete;
    virtual ~CGraphPrimitive() = default;

    virtual bool First(CPointF& out, const CTransMatrix& m, float step) = 0;
    virtual bool GetStart(CPointF& out) const = 0;
    // False when the walk is over; out is then untouched.
    virtual bool Next(CPointF& out, const CTransMatrix& m) = 0;
    virtual bool GetEnd(CPointF& out) const = 0;
    virtual std::int32_t SegmentCount(const CTransMatrix& m, float step) const = 0;
    // Same class and geometry, walk state reset.
    virtual std::unique_ptr<CGraphPrimitive> Clone() const = 0;
    // 'D', 'V', 'S' or 'A'.
    virtual char Kind() const = 0;
    // Big-endian IEEE singles, without the kind letter.
    virtual COStream& Write(COStream& out) const = 0;
    // A short record sets fail and leaves the geometry unchanged.
    virtual CIStream& Read(CIStream& in) = 0;
    virtual void Translate(std::int32_t dx, std::int32_t dy) = 0;
};

// Fast arctangent of y/x (y first), within about 0.005 rad.
float FastAtan2(float y, float x);

// A dot: one point, walked as one point.
class CGraphDot : public CGraphPrimitive {
public:
    CGraphDot() = default;
    explicit CGraphDot(const CPointF& p) : m_x(p.x), m_y(p.y) {}
    CGraphDot(float x, float y) : m_x(x), m_y(y) {}

    bool First(CPointF& out, const CTransMatrix& m, float step) override;
    bool GetStart(CPointF& out) const override;
    bool Next(CPointF& out, const CTransMatrix& m) override { return false; }
    bool GetEnd(CPointF& out) const override { return false; }
    std::int32_t SegmentCount(const CTransMatrix& m, float step) const override { return 1; }
    std::unique_ptr<CGraphPrimitive> Clone() const override;
    char Kind() const override { return 'D'; }
    COStream& Write(COStream& out) const override;
    CIStream& Read(CIStream& in) override;
    void Translate(std::int32_t dx, std::int32_t dy) override;

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
};

namespace qx {

// Record values: four bytes each, most significant first.
void WriteFloats(COStream& out, const float* values, int count);
// All or nothing: a short read sets fail and changes no value.
bool ReadFloats(CIStream& in, float* values, int count);
// Float to int32, truncated toward zero, saturated; NaN gives 0.
std::int32_t SaturateInt(float v);

}  // namespace qx
