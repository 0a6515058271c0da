#pragma once
#include "core/graphics/shapes/ShapeItems.h"

#include <cstdint>
#include <memory>

class CGraphPolygon;
struct CTransMatrix;
struct CPointF;
class COStream;
class CIStream;

// The polygons of a vector object drawn with one pen.
class CGraphShape {
public:
    CGraphShape() = default;
    CGraphShape(const CGraphShape&) = delete;
    CGraphShape& operator=(const CGraphShape&) = delete;
    ~CGraphShape();

    // Takes ownership. False when the list cannot be made (the polygon is then deleted).
    bool AddPolygon(CGraphPolygon* polygon, int capacity = 4);
    void DeletePolygons();
    int GetPolygonCount() const { return m_Polygons.Count(); }
    CGraphPolygon* GetPolygon(int i) const;

    // Flattens every polygon; non-zero distances make outline and fill offsets.
    bool Flatten(const CTransMatrix& m, float step, float outline, float fill);
    void FreeFlattened();
    bool GetBounds(CPointF& min, CPointF& max) const;

    // "index:pen:count:" and the polygons.
    COStream& Write(COStream& out) const;
    // The same record back; ends with the stream bad on bad input, keeping the
    // polygons read so far.
    CIStream& Read(CIStream& in);

    bool m_bArea = true;
    bool m_bFill = true;
    std::int32_t m_iIndex = -1;
    std::int32_t m_iPen = 7;

private:
    // CGraphPolygon*, owned; made on first use, held in place.
    ShapeItems m_Polygons;
};
