/*
 * Holds a drawing as shapes made of polygons, and copies, measures, draws, stores and restores it.
 * A lone shape can sit directly in m_ShapeOrRare; MakeRare swaps in a Rare record, with the shape
 * moved to its list, once several shapes, an origin, a combining mark or output state need room.
 * Code that walks the shapes therefore goes through GetShapeCount and GetShape. Draw flattens all
 * shapes with CalcShapes, outlines and fills them in turn and drops the temporary points with
 * ResetShapes.
 */
#include "core/graphics/shapes/CGraphObject.h"

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/PointList.h"
#include "core/devices/PDC.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/OwnFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::unique_ptr<PPersistent> MakeGraphObject(CPerDatabase* database)
{
    return std::make_unique<CGraphObject>(database);
}

// Shape copy of the copy constructor: index and pen, both flags set, each
// polygon copied with its primitives.
CGraphShape* CopyShapeForConstruction(const CGraphShape& source)
{
    auto shape = std::make_unique<CGraphShape>();
    shape->m_iIndex = source.m_iIndex;
    shape->m_iPen = source.m_iPen;
    for (int j = 0; j < source.GetPolygonCount(); ++j)
        if (!shape->AddPolygon(new CGraphPolygon(*source.GetPolygon(j)), 4))
            return nullptr;
    shape->SetArea(true);
    shape->SetFill(true);
    return shape.release();
}

// Shape copy of assignment: defaults, then the source's flags, index, pen and
// polygons given by Assign.
CGraphShape* CopyShapeForAssignment(const CGraphShape& source)
{
    auto shape = std::make_unique<CGraphShape>();
    const int n = source.GetPolygonCount();
    for (int j = 0; j < n; ++j) {
        auto polygon = std::make_unique<CGraphPolygon>();
        polygon->Assign(*source.GetPolygon(j));
        if (!shape->AddPolygon(polygon.release(), n))
            return nullptr;
    }
    shape->SetArea(source.IsArea());
    shape->SetFill(source.IsFill());
    shape->m_iIndex = source.m_iIndex;
    shape->m_iPen = source.m_iPen;
    return shape.release();
}

}  // namespace

void qx::RegisterGraphObjectClass()
{
    // A static local is initialized once, so repeated calls register the class a single time.
    static const char* const name = PPersistent::RegisterClass(CGraphObject::kClassName, &MakeGraphObject);
    (void)name;
}

CGraphObject::CGraphObject() : CGraphObject(nullptr) {}

CGraphObject::CGraphObject(CPerDatabase* database) : PLogo(database) {}

// Copies shapes until one fails and keeps those already made. No UUID is set here, unlike in
// operator= and Assign, and each copied shape gets its area and fill flags switched on whatever
// the source has.
CGraphObject::CGraphObject(const CGraphObject& source) : PLogo(source.GetDatabase())
{
    const int n = source.GetShapeCount();
    for (int i = 0; i < n; ++i) {
        CGraphShape* copy = CopyShapeForConstruction(*source.GetShape(i));
        if (!copy || !AddShape(copy, n))
            break;
    }
    CopyBoxFrom(source);
    CopyRareFrom(source);
}

CGraphObject& CGraphObject::operator=(const CGraphObject& source)
{
    // CopyShapesFrom begins by deleting the target's shapes, which in a self-assignment would be
    // the source's.
    if (this == &source)
        return *this;
    CopyBoxFrom(source);
    CopyRareFrom(source);
    CopyShapesFrom(source);
    if (Rare* rare = RareIfMade(); rare && rare->m_pOutput)
        rare->m_pOutput->m_pPolyline.reset();
    SetUuid(source.GetUuid());
    return *this;
}

void CGraphObject::Assign(const PPersistent& source)
{
    if (this == &source)
        return;
    PLogo::Assign(source);
    // A source of another class passes on just the base part and the UUID; the shapes here stay.
    if (const auto* other = dynamic_cast<const CGraphObject*>(&source)) {
        CopyBoxFrom(*other);
        CopyRareFrom(*other);
        CopyShapesFrom(*other);
    }
    if (Rare* rare = RareIfMade(); rare && rare->m_pOutput)
        rare->m_pOutput->m_pPolyline.reset();
    SetUuid(source.GetUuid());
}

CGraphObject::~CGraphObject()
{
    DeleteShapes();
    ClearOutputState();
}

void CGraphObject::CopyShapesFrom(const CGraphObject& source)
{
    DeleteShapes();
    const int n = source.GetShapeCount();
    if (n == 0)
        return;
    if (n > 1)
        MakeRare().m_Shapes.Make(n);
    for (int i = 0; i < n; ++i) {
        CGraphShape* copy = CopyShapeForAssignment(*source.GetShape(i));
        if (!copy || !AddShape(copy, n))
            break;
    }
    // The list is made even when no copy could be had.
    if (!IsShapeListMade())
        MakeRare().m_Shapes.Make(n);
}

void CGraphObject::ClearOutputState()
{
    Rare* rare = RareIfMade();
    if (!rare || !rare->m_pOutput)
        return;
    OutputState& out = *rare->m_pOutput;
    out.m_pPolyline.reset();
    out.m_pDevice = nullptr;
    out.m_LastSegment = Segment{};
    out.m_ContourRecords.DeleteAll<ContourRecord>();
}

CGraphObject::OutputState& CGraphObject::Out()
{
    Rare& rare = MakeRare();
    if (!rare.m_pOutput)
        rare.m_pOutput = std::make_unique<OutputState>();
    return *rare.m_pOutput;
}

// Switches to the extended form. The single shape is released from m_ShapeOrRare before the Rare
// takes its place there, and becomes the list's first entry; the shape object does not move, so
// pointers to it stay valid. Once made, the Rare stays even when its shapes are deleted.
CGraphObject::Rare& CGraphObject::MakeRare()
{
    if (Rare* rare = RareIfMade())
        return *rare;
    auto rare = std::make_unique<Rare>();
    if (CGraphShape* only = m_ShapeOrRare.ReleaseFirst()) {
        rare->m_Shapes.Reserve(1);  // held in place: cannot fail
        rare->m_Shapes.Add(only);
    }
    m_ShapeOrRare.SetSecond(rare.release());
    return *RareIfMade();
}

// A shape held in place counts as a made list. With a Rare, the list can be made and still hold no
// shapes, so true does not promise a shape.
bool CGraphObject::IsShapeListMade() const
{
    if (const Rare* rare = RareIfMade())
        return rare->m_Shapes.IsMade();
    return !m_ShapeOrRare.IsEmpty();
}

void CGraphObject::GetOrigin(std::int32_t& x, std::int32_t& y) const
{
    const Rare* rare = RareIfMade();
    x = rare ? rare->m_iOriginX : 0;
    y = rare ? rare->m_iOriginY : 0;
}

void CGraphObject::SetOrigin(std::int32_t x, std::int32_t y)
{
    // Without a Rare the origin already reads as (0, 0), so setting that needs none. Setting (5,
    // 0) makes the Rare and moves a shape held in place into its list.
    if (!RareIfMade() && x == 0 && y == 0)
        return;
    Rare& rare = MakeRare();
    rare.m_iOriginX = x;
    rare.m_iOriginY = y;
}

void CGraphObject::SetCombiningMark(bool on)
{
    if (RareIfMade() || on)
        MakeRare().m_bCombiningMark = on;
}

// Origin and combining mark; the output state stays.
void CGraphObject::CopyRareFrom(const CGraphObject& source)
{
    // Going through the getters and setters keeps a plain target plain when the source has nothing
    // to add, yet clears old values in a target that has a Rare.
    std::int32_t x = 0, y = 0;
    source.GetOrigin(x, y);
    SetOrigin(x, y);
    SetCombiningMark(source.IsCombiningMark());
}

const STLpIntVector& CGraphObject::GetContourRecords() const
{
    static const STLpIntVector none(0);
    const Rare* rare = RareIfMade();
    return rare && rare->m_pOutput ? rare->m_pOutput->m_ContourRecords : none;
}

std::unique_ptr<PPolygroup> CGraphObject::CopyByKind() const
{
    // Assignment is used instead of the copy constructor because it also carries over the UUID and
    // each shape's own area and fill flags.
    auto copy = std::make_unique<CGraphObject>(GetDatabase());
    *copy = *this;
    return copy;
}

std::unique_ptr<PPolygroup> CGraphObject::NewOfKind() const
{
    return std::make_unique<CGraphObject>(GetDatabase());
}

// Takes ownership in every case: a shape that cannot be added is deleted, so the caller must not
// touch it after false. With nothing held yet and a capacity of 1 or less, the shape goes in
// place; a second shape or a larger capacity leads to the Rare's list. Make runs before each Add,
// so it has to leave an existing list alone.
bool CGraphObject::AddShape(CGraphShape* shape, int capacity)
{
    std::unique_ptr<CGraphShape> owned(shape);  // dropped when the list cannot be made or grown
    if (m_ShapeOrRare.IsEmpty() && shape != nullptr && capacity <= 1) {
        m_ShapeOrRare.SetFirst(owned.release());
        return true;
    }
    ShapeItems& shapes = MakeRare().m_Shapes;
    shapes.Make(std::max(capacity, 1));
    if (!shapes.Add(shape))
        return false;
    owned.release();
    return true;
}

void CGraphObject::DeleteShapes()
{
    // The Rare itself stays, with its origin, combining mark and output state; only its list is
    // emptied and given up.
    if (Rare* rare = RareIfMade()) {
        rare->m_Shapes.DeleteAll<CGraphShape>();
        rare->m_Shapes.Release();
        return;
    }
    m_ShapeOrRare.Reset();
}

CGraphShape* CGraphObject::GetShape(int i) const
{
    if (i < 0 || i >= GetShapeCount())
        return nullptr;
    if (const Rare* rare = RareIfMade())
        return rare->m_Shapes.GetPtrAt<CGraphShape>(i);
    return m_ShapeOrRare.GetFirst();
}

void CGraphObject::Translate(std::int32_t dx, std::int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (int i = 0; i < GetShapeCount(); ++i) {
        const CGraphShape* shape = GetShape(i);
        for (int j = 0; j < shape->GetPolygonCount(); ++j)
            shape->GetPolygon(j)->Translate(dx, dy);
    }
}

// One primitive anywhere makes the object non-empty; shapes without polygons and polygons without
// primitives do not count.
bool CGraphObject::IsEmpty() const
{
    for (int i = 0; i < GetShapeCount(); ++i) {
        const CGraphShape* shape = GetShape(i);
        for (int j = 0; j < shape->GetPolygonCount(); ++j)
            if (shape->GetPolygon(j)->GetPrimitiveCount() > 0)
                return false;
    }
    return true;
}

// Stops at the first shape that cannot be flattened. A made list without shapes gives true.
bool CGraphObject::CalcShapes(const CTransMatrix* transform, float curveStep, float outlineOffset,
                              float fillOffset)
{
    if (!IsShapeListMade())
        return false;
    const CTransMatrix identity;
    const CTransMatrix& m = transform ? *transform : identity;
    for (int i = 0; i < GetShapeCount(); ++i)
        if (!GetShape(i)->Flatten(m, curveStep, outlineOffset, fillOffset))
            return false;
    return true;
}

void CGraphObject::ResetShapes()
{
    for (int i = 0; i < GetShapeCount(); ++i) {
        CGraphShape* shape = GetShape(i);
        shape->FreeFlattened();
        // Contour following leaves point objects and scratch records behind
        // when a pass is cut short; none may outlive the drawing.
        for (int j = 0; j < shape->GetPolygonCount(); ++j) {
            shape->GetPolygon(j)->FreePointList();
            shape->GetPolygon(j)->ClearScratch();
        }
    }
    if (Rare* rare = RareIfMade(); rare && rare->m_pOutput)
        rare->m_pOutput->m_ContourRecords.DeleteAll<ContourRecord>();
}

bool CGraphObject::GetShapesBounds(CPointF& min, CPointF& max) const
{
    min.Set(0.0f, 0.0f);
    max.Set(0.0f, 0.0f);
    bool first = true;
    for (int i = 0; i < GetShapeCount(); ++i) {
        const CGraphShape* shape = GetShape(i);
        if (shape->GetPolygonCount() == 0)
            continue;  // an empty shape has no extent to add
        CPointF smin, smax;
        if (!shape->GetBounds(smin, smax))
            return false;
        // The first shape with polygons replaces the zero start values. If they were folded in, a
        // drawing from x = 50 to 80 would report 0 as its minimum.
        if (first) {
            min = smin;
            max = smax;
            first = false;
            continue;
        }
        min.x = std::min(min.x, smin.x);
        min.y = std::min(min.y, smin.y);
        max.x = std::max(max.x, smax.x);
        max.y = std::max(max.y, smax.y);
    }
    return true;
}

void CGraphObject::Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
                        ParamRef secondParameter)
{
    if (!IsShapeListMade() || !device)
        return;
    bool outlines = true;
    bool fills = false;
    float curveStep = 1000.0f;
    float outlineOffset = 0.0f, fillOffset = 0.0f;
    float fillExtStart = 0.0f, fillExtEnd = 0.0f, outlineExtStart = 0.0f, outlineExtEnd = 0.0f;
    // Without draw options the shapes are outlined but not filled, at a step of 1000 and with no
    // offsets.
    if (const CDrawOptions* options = device->GetDrawOptions()) {
        outlines = options->m_bOutline != 0;
        fills = options->m_bFillingActive != 0;
        curveStep = std::max(options->m_fCurveStep, device->GetMinCurveResolution());
        outlineOffset = 10.0f * options->m_fOutlineDist;
        fillOffset = fills ? options->m_fEdgeDist : 0.0f;
        fillExtStart = 10.0f * options->m_fFillExtBegin;
        fillExtEnd = 10.0f * options->m_fFillExtEnd;
        outlineExtStart = 10.0f * options->m_fOutlineExtBegin;
        outlineExtEnd = 10.0f * options->m_fOutlineExtEnd;
    }
    // Two distinct parameters: outlines with the first, fills with the second.
    // Otherwise the path record's parameter stays in force.
    const bool switchParameters =
        !parameter.IsNone() && !secondParameter.IsNone() && !(parameter == secondParameter);

    if (CalcShapes(transform, curveStep, outlineOffset, fillOffset)) {
        for (int i = 0; i < GetShapeCount(); ++i) {
            if (outlines) {
                // Set again for each shape, since the fill of the shape before may have left the
                // second parameter in force.
                if (switchParameters)
                    device->SetParameter(parameter);
                OutlineShape(i, device, outlineExtStart, outlineExtEnd);
            }
            if (fills) {
                if (switchParameters)
                    device->SetParameter(secondParameter);
                FillShape(i, device, lineWidth, fillExtStart, fillExtEnd);
            }
        }
    }
    // Needed after a failed CalcShapes too, because the shapes before the failing one may already
    // hold points.
    ResetShapes();
}

// Polygons without points are flattened under the identity at step 10, and the transform is
// applied to each point as it is taken. Outputs of an axis that is not wanted are left alone;
// wanted ones start at 0 and stay there when no point is found. Without a shape list nothing is
// written.
void CGraphObject::GetBoundingBox(float& xMin, float& xMax, float& yMin, float& yMax, float offset, bool wantX,
                                  bool wantY, const CTransMatrix* transform)
{
    if ((!wantX && !wantY) || !IsShapeListMade())
        return;
    if (wantX)
        xMin = xMax = 0.0f;
    if (wantY)
        yMin = yMax = 0.0f;
    // Shared by all point lists, so only the first point of the whole object overwrites the zeros;
    // later points widen the extremes.
    bool first = true;
    auto take = [&](const STLpIntVector& list) {
        for (int k = 0; k < qx::PointCount(list); ++k) {
            CPointF p = qx::PointAt(list, k);
            if (transform)
                transform->Transform(p);
            if (wantX) {
                xMin = first ? p.x : std::min(xMin, p.x);
                xMax = first ? p.x : std::max(xMax, p.x);
            }
            if (wantY) {
                yMin = first ? p.y : std::min(yMin, p.y);
                yMax = first ? p.y : std::max(yMax, p.y);
            }
            first = false;
        }
    };
    const CTransMatrix identity;
    for (int i = 0; i < GetShapeCount(); ++i) {
        const CGraphShape* shape = GetShape(i);
        // The widest polygon decides which way the shape's offsets go.
        bool positive = true;
        // The comparison below is strict, so among equally wide polygons the first one decides.
        // With an outline 300 wide around a hole 100 wide, the outline's direction is used for
        // both.
        float widest = 0.0f;
        for (int j = 0; j < shape->GetPolygonCount(); ++j) {
            const CGraphPolygon* polygon = shape->GetPolygon(j);
            CPointF min, max;
            if (polygon->GetBounds(min, max) && max.x - min.x > widest) {
                widest = max.x - min.x;
                positive = polygon->IsPositive();
            }
        }
        for (int j = 0; j < shape->GetPolygonCount(); ++j) {
            CGraphPolygon* polygon = shape->GetPolygon(j);
            if (!polygon->m_bDrawn)
                continue;
            if (offset != 0.0f)
                polygon->MakeOutlineOffset(offset, positive);
            // A polygon that has neither yet is flattened, and the offset is then tried again on
            // the new points. Points already there are reused.
            if (!polygon->GetOutlineOffset() && !polygon->GetPoints()) {
                polygon->Flatten(identity, 10.0f);
                if (offset != 0.0f)
                    polygon->MakeOutlineOffset(offset, positive);
            }
            const STLpIntVector* list = polygon->GetOutlineOffset();
            // The offset outline may be a list of polygons instead of points; each part then gives
            // its own offset outline if it has one, else its points.
            if (list && polygon->OutlineIsPolygons()) {
                for (int k = 0; k < list->Count(); ++k) {
                    const CGraphPolygon* part = list->GetPtrAt<CGraphPolygon>(k);
                    const STLpIntVector* partList = part->GetOutlineOffset() ? part->GetOutlineOffset()
                                                                             : part->GetPoints();
                    if (partList)
                        take(*partList);
                }
                continue;
            }
            if (!list)
                list = polygon->GetPoints();
            if (list)
                take(*list);
        }
    }
}

void CGraphObject::GetXExtent(float& xMin, float& xMax, float offset, const CTransMatrix* transform)
{
    float unused = 0.0f;
    GetBoundingBox(xMin, xMax, unused, unused, offset, true, false, transform);
}

void CGraphObject::GetYExtent(float& yMin, float& yMax, float offset, const CTransMatrix* transform)
{
    float unused = 0.0f;
    GetBoundingBox(unused, unused, yMin, yMax, offset, false, true, transform);
}

void CGraphObject::Store(COStream& os)
{
    if (IsWriteNothing()) {
        PPersistent::Store(os);
        return;
    }
    // The field order must match ReadRecord. Reference (0, 10), size 500 by 700, origin (0, 0) and
    // two shapes give "V3:", the UUID and ":0:10:500:700:0:0:2:", followed by the shapes.
    os.WriteString("V3:");
    os.WriteString(GetUuid()).WriteChar(':');
    os.WriteInt(m_sRefX).WriteChar(':');
    os.WriteInt(m_sRefY).WriteChar(':');
    // Sizes travel as unsigned: -1 is written as 4294967295 and becomes -1 again through the cast
    // in ReadRecord.
    os.WriteUInt(static_cast<std::uint32_t>(m_iWidth)).WriteChar(':');
    os.WriteUInt(static_cast<std::uint32_t>(m_iHeight)).WriteChar(':');
    std::int32_t originX = 0, originY = 0;
    GetOrigin(originX, originY);
    os.WriteInt(originX).WriteChar(':');
    os.WriteInt(originY).WriteChar(':');
    const int n = GetShapeCount();
    os.WriteInt(n).WriteChar(':');
    for (int i = 0; i < n; ++i)
        GetShape(i)->Write(os);
    PPersistent::Store(os);
}

void CGraphObject::Restore(CIStream& is)
{
    if (!IsOwnFile()) {
        ReadRecord(is);
        PPersistent::Restore(is);
        return;
    }
    // The record lives in "<name>.lgo.gz" in the database's folder; a name that
    // could leave that folder is refused before any file is opened.
    std::string bytes;
    if (qx::ReadOwnFile(*this, qx::OwnFileKind::Logo, bytes) != qx::OwnFileRead::Ok)
        throw PPersistent::Exception(PPersistent::Exception::kNoNameOrUnreadable, "PPersistent");
    // The record and its trailer come from the file, while the base part is still read from the
    // caller's stream below. Failures inside the file are passed on to that stream, so that its
    // owner sees them.
    CIStream file(bytes);
    ReadRecord(file);
    if (!file.bad() && !file.AtEnd())
        ReadTrailer(file);
    if (file.GetFailures() != 0)
        is.setstate(qx::StreamState::failbit);
    PPersistent::Restore(is);
}

// Versions are compared as text: "V3" has a UUID and an origin, "V2" an origin but no UUID, "V1"
// neither. A box or origin number that cannot be read leaves its field as it was.
void CGraphObject::ReadRecord(CIStream& is)
{
    // Not part of the record: whoever loads a glyph sets it from the character.
    SetCombiningMark(false);
    char version[10] = {};
    is.ReadToken(version, sizeof version, ':');
    if (std::strcmp(version, "V3") >= 0)
        ReadUuid(is);

    std::int32_t value = 0;
    auto skipSeparator = [&is] { is.ReadChar(); };
    // A value outside 16 bits, such as 40000, is read but not stored. The separator is skipped in
    // either case to keep the following fields in step.
    if (is.ReadInt(value) && value >= std::numeric_limits<std::int16_t>::min() &&
        value <= std::numeric_limits<std::int16_t>::max())
        m_sRefX = static_cast<std::int16_t>(value);
    skipSeparator();
    if (is.ReadInt(value) && value >= std::numeric_limits<std::int16_t>::min() &&
        value <= std::numeric_limits<std::int16_t>::max())
        m_sRefY = static_cast<std::int16_t>(value);
    skipSeparator();
    std::uint32_t size = 0;
    if (is.ReadUInt(size))
        m_iWidth = static_cast<std::int32_t>(size);
    skipSeparator();
    if (is.ReadUInt(size))
        m_iHeight = static_cast<std::int32_t>(size);
    skipSeparator();
    if (std::strcmp(version, "V2") >= 0) {
        std::int32_t originX = 0, originY = 0;
        GetOrigin(originX, originY);
        if (is.ReadInt(value))
            originX = value;
        skipSeparator();
        if (is.ReadInt(value))
            originY = value;
        skipSeparator();
        SetOrigin(originX, originY);
    }

    std::int32_t count = 0;
    if (!is.ReadInt(count) || count < 0)
        count = 0;
    skipSeparator();
    // The record replaces the shapes. The count only bounds the loop: the end of
    // the input ends it too, and nothing is reserved from it beyond the room
    // for one shape of a record of one (held in place).
    DeleteShapes();
    // With 1 the shape is held in place; 4 sends the first shape straight to the list.
    const int capacity = count == 1 ? 1 : 4;
    for (std::int32_t i = 0; i < count && !is.bad(); ++i) {
        if (is.AtEnd()) {
            is.setstate(qx::StreamState::failbit);
            break;
        }
        // Added before it is read, so the object already owns the shape while Read runs, and a
        // shape cut short stays with the object. When AddShape fails it has already deleted the
        // shape, so leaving the loop is enough.
        auto* shape = new CGraphShape();
        if (!AddShape(shape, capacity))
            break;
        shape->Read(is);
    }
}
