#pragma once
#include "core/graphics/shapes/CGraphPrimitive.h"

// A straight segment from (x0, y0) to (x1, y1).
class CGraphVector : public CGraphPrimitive {
public:
    CGraphVector() = default;
    CGraphVector(float x0, float y0, float x1, float y1) : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1) {}
    CGraphVector(const CPointF& a, const CPointF& b) : CGraphVector(a.x, a.y, b.x, b.y) {}

    bool First(CPointF& out, const CTransMatrix& m, float step) override;
    bool GetStart(CPointF& out) const override;
    bool Next(CPointF& out, const CTransMatrix& m) override;
    bool GetEnd(CPointF& out) const override;
    std::int32_t SegmentCount(const CTransMatrix& m, float step) const override { return 1; }
    std::unique_ptr<CGraphPrimitive> Clone() const override;
    char Kind() const override { return 'V'; }
    COStream& Write(COStream& out) const override;
    CIStream& Read(CIStream& in) override;
    void Translate(std::int32_t dx, std::int32_t dy) override;

    // y strictly between the two ends' y.
    bool StraddlesY(float y) const;
    // x of the segment at y; false outside its y range and for a horizontal segment.
    bool XAtY(float y, float& x) const;
    // Crossing point of two segments (parameters within 0 to 1.0001).
    bool Intersect(const CGraphVector& other, CPointF& out) const;
    // False when the box lies wholly beyond both ends in x or in y.
    bool OverlapsBox(const CPointF& min, const CPointF& max) const;
    // Moves both ends towards each other by d, unless 2·d exceeds the length.
    void Shorten(float d);

    float X0() const { return m_x0; }
    float Y0() const { return m_y0; }
    float X1() const { return m_x1; }
    float Y1() const { return m_y1; }

private:
    float m_x0 = 0.0f;
    float m_y0 = 0.0f;
    float m_x1 = 0.0f;
    float m_y1 = 0.0f;
    std::int32_t m_iWalk = 0;
};
