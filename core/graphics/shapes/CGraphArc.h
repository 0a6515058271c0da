#pragma once
#include "core/graphics/shapes/CGraphPrimitive.h"

// Elliptical arc from the start angle to the end angle with growing angle; the
// point at angle a is (cos a·rx + cx, sin a·ry + cy).
class CGraphArc : public CGraphPrimitive {
public:
    // Centre (0, 0), no radii; for Read.
    CGraphArc() = default;
    CGraphArc(float rx, float ry, float start, float end, float cx, float cy)
        : m_cx(cx), m_cy(cy), m_ry(ry), m_rx(rx), m_start(start), m_end(end)
    {
    }
    CGraphArc(float rx, float ry, float start, float end, const CPointF& centre)
        : CGraphArc(rx, ry, start, end, centre.x, centre.y)
    {
    }

    bool First(CPointF& out, const CTransMatrix& m, float step) override;
    bool GetStart(CPointF& out) const override;
    bool Next(CPointF& out, const CTransMatrix& m) override;
    bool GetEnd(CPointF& out) const override;
    // From the mapped perimeter estimate; 1 for a zero sweep, else 2 to 201.
    std::int32_t SegmentCount(const CTransMatrix& m, float step) const override;
    std::unique_ptr<CGraphPrimitive> Clone() const override;
    char Kind() const override { return 'A'; }
    // cx, cy, rx, ry, start, end.
    COStream& Write(COStream& out) const override;
    CIStream& Read(CIStream& in) override;
    void Translate(std::int32_t dx, std::int32_t dy) override;

    float Sweep() const;
    float Rx() const { return m_rx; }
    float Ry() const { return m_ry; }
    CPointF Centre() const { return {m_cx, m_cy}; }

private:
    CPointF PointAt(float angle) const;

    float m_cx = 0.0f;
    float m_cy = 0.0f;
    float m_ry = 0.0f;
    float m_rx = 0.0f;
    float m_start = 0.0f;
    float m_end = 0.0f;
    std::int32_t m_iNext = 0;
    std::int32_t m_iCount = 0;
};
