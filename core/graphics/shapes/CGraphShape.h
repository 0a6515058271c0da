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
    CGraphShape();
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

    // Area: a closed polygon that is neither a stroke nor white (hatching
    // needs one). Fill: a closed polygon that is not a stroke. Both set in a
    // new shape and by AddPolygon; Flatten works them out anew.
    bool IsArea() const { return m_Polygons.GetFlag(kAreaFlag); }
    void SetArea(bool on) { m_Polygons.SetFlag(kAreaFlag, on); }
    bool IsFill() const { return m_Polygons.GetFlag(kFillFlag); }
    void SetFill(bool on) { m_Polygons.SetFlag(kFillFlag, on); }

private:
    static constexpr int kAreaFlag = 0;
    static constexpr int kFillFlag = 1;
    // CGraphPolygon*, owned; made on first use, held in place. Carries the
    // area and fill flags.
    ShapeItems m_Polygons;

public:
    std::int32_t m_iIndex = -1;
    std::int32_t m_iPen = 7;
};
