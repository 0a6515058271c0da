#pragma once
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/shapes/ShapeItems.h"
#include "core/geometry/CPointF.h"
#include "core/graphics/logos/PLogo.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/OneOfTwo.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>
#include <istream>
#include <memory>

class CGraphShape;
class CGraphPolygon;
class CIStream;
class COStream;
class PDC;

// A vector drawing: shapes of polygons of primitives. It is a graphic item
// (placed and drawn by a path record) and a persistent logo ("CG") at once.
// Drawing fills computed point lists and output state into the object, so one
// object is drawn by one thread at a time.
class CGraphObject : public PPolygroup, public PLogo {
public:
    static constexpr const char* kClassName = "CG";

    CGraphObject();
    explicit CGraphObject(CPerDatabase* database);
    // Deep copy with a new UUID and the source's database.
    explicit CGraphObject(const CGraphObject& source);
    // Deep copy of shapes, box, origin, mark and UUID; database, name and
    // time stamp stay.
    CGraphObject& operator=(const CGraphObject& source);
    ~CGraphObject() override;

    // --- graphic item ---
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    bool IsEmpty() const override;
    qx::ItemKind GetKind() const override { return qx::ItemKind::GraphObject; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // --- persistent object ---
    void Store(COStream& os) override;
    // Throws PPersistent::Exception 1793 when the own file is asked for and the
    // object has no acceptable name or the file cannot be read.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    void Assign(const PPersistent& source) override;

    // --- shapes ---
    // Takes ownership (also on failure, when the shape is deleted). The list is
    // made for `capacity` shapes on first use and doubles beyond; a list made
    // for one shape holds it in place.
    bool AddShape(CGraphShape* shape, int capacity = 4);
    void DeleteShapes();
    int GetShapeCount() const
    {
        if (const Rare* rare = RareIfMade())
            return rare->m_Shapes.Count();
        return m_ShapeOrRare.IsEmpty() ? 0 : 1;
    }
    CGraphShape* GetShape(int i) const;
    void Translate(std::int32_t dx, std::int32_t dy);
    void GetOrigin(std::int32_t& x, std::int32_t& y) const;
    void SetOrigin(std::int32_t x, std::int32_t y);
    bool IsCombiningMark() const override
    {
        const Rare* rare = RareIfMade();
        return rare && rare->m_bCombiningMark;
    }
    void SetCombiningMark(bool on);

    // --- preparation ---
    // Flattens every shape under the transform (null: identity) with offsets.
    bool CalcShapes(const CTransMatrix* transform, float curveStep, float outlineOffset, float fillOffset);
    void ResetShapes();

    // --- bounds ---
    void GetBoundingBox(float& xMin, float& xMax, float& yMin, float& yMax, float offset, bool wantX,
                        bool wantY, const CTransMatrix* transform);
    void GetXExtent(float& xMin, float& xMax, float offset, const CTransMatrix* transform);
    void GetYExtent(float& yMin, float& yMax, float offset, const CTransMatrix* transform);
    bool GetShapesBounds(CPointF& min, CPointF& max) const;

    // --- Illustrator text ---
    // Replaces the shapes by the paths of simplified Illustrator text (the
    // converters' "ps2ai" output). False only when memory ran out.
    bool ReadIllustratorPaths(std::istream& in);
    // Reads a converted vector file (the converters' Illustrator text) into the
    // object; false when it yields no shape.
    bool ReadPlot(std::istream& in);

    // --- outline and hatch output ---
    // Outside this section the object only resets the output state below
    // (when made): m_pPolyline.reset(), m_pDevice = nullptr, m_LastSegment =
    // Segment{} and m_ContourRecords.DeleteAll<ContourRecord>() (destructor,
    // assignment, ResetShapes).
    // An intersection of a scan line with a contour, remembered as the index of
    // the point inserted there (contour following).
    struct ContourRecord {
        CGraphPolygon* polygon = nullptr;
        int contour = -1;  // -1: the polygon's single point list
        int index = 0;
    };

    void OutlineShape(int shapeIndex, PDC* device, float extStart, float extEnd);
    void FillShape(int shapeIndex, PDC* device, float lineWidth, float extStart, float extEnd);
    void BeginOutput(PDC* device);
    // kind: 0 first of a chain, 1 last, 2 single, other middle.
    CPointF EmitSegment(const CGraphVector& segment, CPointF& endOut, float extStart, float extEnd, int kind);
    void FlushPolyline();
    // points: float pairs (see PointList.h).
    void OutlineContour(int shapeIndex, const STLpIntVector* points, int contourIndex, bool cutting,
                        float extStart, float extEnd);
    // Appends x, y (float entries) per crossing; with contour following also
    // the ContourRecord* of the inserted point.
    void CollectIntersections(int shapeIndex, int skipPolygon, const CGraphVector& scan, STLpIntVector& out,
                              bool contourFollowing);
    void BuildHatchSegments(int shapeIndex, int polygonIndex, const CGraphVector& scan,
                            STLpIntVector& intersections, float inset, float extStart, float extEnd,
                            STLpIntVector* groups, CPointF& currentEnd, bool bidirectional,
                            bool contourFollowing);
    bool IsPointVisible(int shapeIndex, int polygonIndex, const CPointF& p) const;
    // segments: CGraphVector*; the nearest is returned, the others go to rest.
    CGraphVector* TakeNearest(STLpIntVector& segments, const CPointF& p, STLpIntVector& rest);
    int EmitGroups(STLpIntVector& groups, CPointF& currentEnd, int direction, float extStart, float extEnd);

    // Contour following.
    void InsertContourPoint(STLpIntVector& contour, const CPointF& p, int position, CGraphPolygon* polygon,
                            int contourIndex);
    bool CanFollowContour(const ContourRecord* a, const ContourRecord* b);
    void FollowContour(const ContourRecord* a, const ContourRecord* b, CPointF& currentEnd);
    void ChainAlongContours(STLpIntVector& groups, CPointF& currentEnd);

    // Bounds of the contours a fill pass intersects, made once per pass.
    struct HatchIndex;

private:
    // The crossings of the scan segment with one contour of point objects,
    // inserted into it and recorded.
    void CollectContourCrossings(STLpIntVector& contour, CGraphPolygon* polygon, int contourIndex,
                                 const CGraphVector& scan, STLpIntVector& out);
    void EndContourPass(int shapeIndex);

    // The last segment handed to the polyline (primitives are not assignable).
    struct Segment {
        CPointF start;
        CPointF end;
    };

    // Output state, used within one outline call or one fill pass only. Made at
    // the first output and kept: a template holds thousands of objects that
    // are never drawn, or drawn by a copy.
    struct OutputState {
        std::unique_ptr<STLpIntVector> m_pPolyline;  // float pairs of the running output
        PDC* m_pDevice = nullptr;                    // device of the running output, not owned
        Segment m_LastSegment;
        // ContourRecord*, owned; no block until the first (most objects never have one)
        STLpIntVector m_ContourRecords{0};
        const HatchIndex* m_pHatchIndex = nullptr;  // set during a fill pass only, owned by FillShape
    };
    // What most objects never have: a shape list made for more than one shape,
    // the origin (vector logos), the combining mark (glyphs) and the output
    // state. Made when one of them is first needed (a single shape moves in
    // then) and kept: a template holds thousands of objects of one shape.
    struct Rare {
        // CGraphShape*, owned; "made" as a list behind a pointer would be.
        ShapeItems m_Shapes;
        std::int32_t m_iOriginX = 0;
        std::int32_t m_iOriginY = 0;
        bool m_bCombiningMark = false;
        std::unique_ptr<OutputState> m_pOutput;
    };
    OutputState& Out();
    Rare& MakeRare();
    Rare* RareIfMade() const { return m_ShapeOrRare.GetSecond(); }

public:
    // --- end outline and hatch output ---

    // Output state between calls (for tests and checks).
    const STLpIntVector& GetContourRecords() const;
    bool HasOpenPolyline() const
    {
        const Rare* rare = RareIfMade();
        return rare && rare->m_pOutput && rare->m_pOutput->m_pPolyline != nullptr;
    }

private:
    void ReadRecord(CIStream& is);
    void CopyShapesFrom(const CGraphObject& source);
    void ClearOutputState();
    void CopyRareFrom(const CGraphObject& source);
    bool IsShapeListMade() const;

    // One word for the shapes: empty, no list made; the only shape of an
    // object without a Rare block; or the Rare block. Every geometry statement
    // of a template makes an object of one shape.
    qx::OneOfTwo<qx::Owned<CGraphShape>, qx::Owned<Rare>> m_ShapeOrRare;
};

namespace qx {
// Puts "CG" into the class registry (static libraries drop self-registering files).
void RegisterGraphObjectClass();
}  // namespace qx
