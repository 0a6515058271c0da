#pragma once
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/ShapeItems.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>
#include <memory>

class CGraphPrimitive;
class COStream;
class CIStream;

// Crossing of two segments as ClassifySegments reports it: '0' no contact (or a
// zero-length segment), 'P' parallel, 'C' on one common line, 'S' crossing within
// both segments, 'L' the lines cross outside at least one of them.
struct SegmentClass {
    char code = '0';
    CPointF point;
};
SegmentClass ClassifySegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                              float y4);

// Splits a closed outline at its self-crossings into simple loops; appends to
// result every loop whose Orientation is +1 (keepPositive) or -1 (otherwise) and
// deletes the others and the input list.
void SplitLoops(STLpIntVector* list, STLpIntVector& result, bool keepPositive);

// One contour: an ordered list of primitives, open or closed, flattened under a
// transform into device points (float pairs) with bounds and optional offsets.
class CGraphPolygon {
public:
    CGraphPolygon();
    // Flags and pen of the template; takes the point list (owned) and its bounds.
    CGraphPolygon(const CGraphPolygon& templ, STLpIntVector* points);
    // Flags, pen and a clone of every primitive; no points.
    explicit CGraphPolygon(const CGraphPolygon& source);
    CGraphPolygon& operator=(const CGraphPolygon&) = delete;
    virtual ~CGraphPolygon();

    void Assign(const CGraphPolygon& source);

    // Four flag bytes (white, stroke, closed, drawn), "pen:", "count:", then each
    // primitive's kind letter and record.
    virtual COStream& Write(COStream& out) const;
    // Ends with the stream bad at an unknown kind, a short record or the end of input.
    virtual CIStream& Read(CIStream& in);

    // Takes ownership; clears closed and frees the points. False when the list
    // cannot be made (the primitive is then deleted).
    bool AddPrimitive(CGraphPrimitive* primitive, int capacity = 4);
    void DeletePrimitives();
    int GetPrimitiveCount() const { return m_Primitives.Count(); }
    CGraphPrimitive* GetPrimitive(int i) const;
    void UpdateClosed();
    void Translate(std::int32_t dx, std::int32_t dy);
    // The polygon's place in its shape, set for each flattening.
    void SetIndex(int index)
    {
        if (m_pFlat || index != 0)
            Flat().index = index;
    }
    int GetIndex() const { return m_pFlat ? m_pFlat->index : 0; }
    STLpIntVector& GetScratchList() { return Flat().scratch; }
    void ClearScratch()
    {
        if (m_pFlat)
            m_pFlat->scratch.RemoveAll();
    }

    bool Flatten(const CTransMatrix& m, float step);
    void FreePoints();
    void FreeOffsets();
    bool GetBounds(CPointF& min, CPointF& max) const;
    bool IsPositive() const;
    // Point objects (CPointF*) on request; otherwise the float-pair list of the
    // fill offset, the outline offset or the points (see the flags for polygon form).
    STLpIntVector* GetPointList(bool asObjects);
    void FreePointList();
    int Contains(const CPointF& p) const;

    void MakeOutlineOffset(float b, bool positive);
    void MakeFillOffset(float c, bool positive);
    // Offset of a closed point list by d: a point list (flag clear), a list of new
    // polygons (flag set), or null when there is nothing to offset.
    STLpIntVector* OffsetPointList(const STLpIntVector* points, float d, bool& polygons);

    bool m_bClosed = false;
    bool m_bDrawn = true;
    bool m_bStroke = false;
    bool m_bWhite = false;
    std::int32_t m_iPen = 7;

    const STLpIntVector* GetPoints() const { return m_pFlat ? m_pFlat->points.get() : nullptr; }
    const STLpIntVector* GetOutlineOffset() const { return m_pFlat ? m_pFlat->outline.get() : nullptr; }
    const STLpIntVector* GetFillOffset() const { return m_pFlat ? m_pFlat->fill.get() : nullptr; }
    bool OutlineIsPolygons() const { return m_pFlat && m_pFlat->outlinePolygons; }
    bool FillIsPolygons() const { return m_pFlat && m_pFlat->fillPolygons; }
    // The transform of the last Flatten (identity before the first); freeing
    // the points keeps it.
    const CTransMatrix& GetTransform() const;

private:
    // What flattening makes: used while drawing only, so made at the first
    // flattening (or the first use of the scratch list) and kept from then on.
    // A template holds thousands of polygons that are never drawn.
    struct Flattened {
        CPointF min;
        CPointF max;
        std::unique_ptr<STLpIntVector> points;
        std::unique_ptr<STLpIntVector> outline;
        std::unique_ptr<STLpIntVector> fill;
        std::unique_ptr<STLpIntVector> pointObjects;  // CPointF*, owned
        // No block until first used (only outline work uses it).
        STLpIntVector scratch{0};
        CTransMatrix transform;
        int index = 0;
        bool outlinePolygons = false;
        bool fillPolygons = false;
    };
    Flattened& Flat();

    static void DeleteOffset(std::unique_ptr<STLpIntVector>& list, bool& polygons);
    STLpIntVector* MakePointObjects(const STLpIntVector& pairs);
    // The point list Contains tests of a polygon in an offset's polygon list.
    const STLpIntVector* ContainsList() const;

    // CGraphPrimitive*, owned; made on first use, held in place.
    ShapeItems m_Primitives;
    std::unique_ptr<Flattened> m_pFlat;
};
