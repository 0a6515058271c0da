#pragma once
#include "core/graphics/shapes/CGraphPrimitive.h"
#include "core/persist/STLpIntVector.h"

// Cubic Bézier curve P0..P3, flattened by adaptive subdivision in integer device
// units during a walk. An elevated quadratic curve (3·P1 − P0 = 3·P2 − P3) is
// flattened as the quadratic with Q = (3·P1 − P0) / 2.
class CGraphSpline : public CGraphPrimitive {
public:
    CGraphSpline() = default;
    CGraphSpline(const CPointF& p0, const CPointF& p1, const CPointF& p2, const CPointF& p3);
    ~CGraphSpline() override;

    bool First(CPointF& out, const CTransMatrix& m, float step) override;
    bool GetStart(CPointF& out) const override;
    bool Next(CPointF& out, const CTransMatrix& m) override;
    bool GetEnd(CPointF& out) const override;
    // One more than the mapped control polygon's length over the step, at most 101.
    std::int32_t SegmentCount(const CTransMatrix& m, float step) const override;
    std::unique_ptr<CGraphPrimitive> Clone() const override;
    char Kind() const override { return 'S'; }
    COStream& Write(COStream& out) const override;
    CIStream& Read(CIStream& in) override;
    void Translate(std::int32_t dx, std::int32_t dy) override;

    bool IsQuadratic() const { return m_bQuadratic; }
    const CPointF& GetPoint(int i) const { return m_p[i]; }

private:
    void SubdivideCubic(const std::int64_t* p, int level);
    void SubdivideQuadratic(const std::int64_t* p, int level);
    void Append(std::int64_t x, std::int64_t y);

    CPointF m_p[4];
    bool m_bQuadratic = false;
    std::int32_t m_iNext = 0;
    std::int32_t m_iLast = 0;
    std::unique_ptr<STLpIntVector> m_pPoints;
    CPointF m_mappedEnd;
    float m_fTol2 = 0.0f;
    float m_fManhattan = 0.0f;
};
