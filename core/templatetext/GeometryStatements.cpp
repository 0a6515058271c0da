// Fixed geometry of a template: lines, polygons, rectangles, arcs, ellipses,
// dots and B-splines. Every statement ends the text block in progress and emits
// its item unattached to any drawing path. An item stays owned here until
// EmitItem takes it, so a statement that fails leaves nothing behind.
#include "core/templatetext/CParser.h"
#include "core/templatetext/internal/NumberRead.h"

#include "core/graphics/shapes/CGraphArc.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphPrimitive.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/polygroups/CPolyPoint.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/AsciiChars.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qx::kTextDegree;
constexpr float kUnits = 10000.0f;  // template millimetres to 0.0001 mm

// Points are at most 65535 steps from the box corner; each becomes a signed
// 16-bit value. The product is clamped so that rounding cannot wrap it.
int EncodeOrdinate(double offset, double factor)
{
    const double steps = std::clamp(std::trunc(offset * factor), 0.0, 65535.0);
    return static_cast<int>(steps) - 32768;
}

// Ends the text block in progress, as every geometry statement does first.
void EndTextBlock(CParseContext& ctx, std::uint8_t& firstItem)
{
    firstItem = 1;
    ctx.EndLineChain();
}

// The uid of LINE, POLYGON, RECT and ARC names the items that follow. Inside
// a matrix component the component's own name stays: the cell switches of the
// template find the records by it.
void NameAfterUid(const CParseContext& ctx, std::optional<std::string>& readerName, const char* uid)
{
    if (!ctx.m_ComponentName && uid != nullptr)
        readerName = uid;
}

// The object, shape and polygon every CGraphObject statement starts with. A
// statement makes one shape of one polygon: their lists get room for exactly
// that (a template holds thousands of these objects).
struct GraphParts {
    std::unique_ptr<CGraphObject> object;
    CGraphPolygon* polygon = nullptr;
};

GraphParts MakeGraphParts(CParser& reader)
{
    GraphParts parts;
    parts.object = std::make_unique<CGraphObject>(reader.GetContext()->m_pDatabase);
    auto* shape = new CGraphShape();
    if (!parts.object->AddShape(shape, 1))
        reader.Error(CParser::kErrArc);
    auto* polygon = new CGraphPolygon();
    if (!shape->AddPolygon(polygon, 1))
        reader.Error(CParser::kErrArc);
    parts.polygon = polygon;
    return parts;
}

// `count`: the primitives the statement makes in all, the room the first one
// makes for them.
void AddPrimitive(CParser& reader, CGraphPolygon& polygon, CGraphPrimitive* primitive, int count)
{
    if (!polygon.AddPrimitive(primitive, count))
        reader.Error(CParser::kErrArc);
}

// The running transform for item coordinates in 0.0001 mm.
CTransMatrix ItemScaled(const CTransMatrix& m)
{
    CTransMatrix t = m;
    t.Scale(1.0f / kUnits, 1.0f / kUnits);
    return t;
}

// ItemScaled, translated so that the item's origin lands on the pen.
CTransMatrix AtPen(const CParseContext& ctx, float scale)
{
    CTransMatrix t = ctx.m_Transform;
    t.Scale(scale, scale);
    float x = ctx.m_fCurrentX, y = ctx.m_fCurrentY;
    ctx.m_Transform.TransformXY(x, y);
    t.tx = x;
    t.ty = y;
    return t;
}

// The range check of ARC and ELLIPSE values: error 10 below, 11 above.
void CheckRange(CParser& reader, float value, float low, float high)
{
    if (value < low)
        reader.Error(CParser::kErrBelowMinimum);
    if (value > high)
        reader.Error(CParser::kErrAboveMaximum);
}

// A LINE or RLINE contour in 16-bit points and the transform that maps them
// back onto the template positions through the running transform.
struct EncodedContour {
    std::unique_ptr<CPolygroup> item;
    CTransMatrix transform;
};

EncodedContour EncodeContour(const CParseContext& ctx, const std::vector<CPointF>& points)
{
    // Bounding box in double so that extents of huge numbers stay finite.
    double minX = 3.4e38, maxX = -3.4e38, minY = 3.4e38, maxY = -3.4e38;
    for (const CPointF& p : points) {
        minX = std::min<double>(minX, p.x);
        maxX = std::max<double>(maxX, p.x);
        minY = std::min<double>(minY, p.y);
        maxY = std::max<double>(maxY, p.y);
    }
    // The larger extent spans the 16-bit range; a zero extent does not count.
    // When every point is the same any factor encodes it: 1 keeps the item
    // transform finite.
    double factor = HUGE_VAL;
    if (maxX > minX)
        factor = std::min(factor, 65535.0 / (maxX - minX));
    if (maxY > minY)
        factor = std::min(factor, 65535.0 / (maxY - minY));
    if (!std::isfinite(factor) || factor <= 0.0)
        factor = 1.0;

    EncodedContour out;
    out.item = std::make_unique<CPolygroup>(ctx.m_pDatabase, 1);
    const int count = static_cast<int>(points.size());
    const int e0x = EncodeOrdinate(points[0].x - minX, factor);
    const int e0y = EncodeOrdinate(points[0].y - minY, factor);
    out.item->BeginContour(e0x, e0y, count);
    for (int i = 1; i < count; ++i)
        out.item->AddPoint(EncodeOrdinate(points[i].x - minX, factor), EncodeOrdinate(points[i].y - minY, factor));

    const CTransMatrix& m = ctx.m_Transform;
    out.transform = m;
    const float inverse = static_cast<float>(1.0 / factor);
    out.transform.Scale(inverse, inverse);
    float px = points[0].x, py = points[0].y;
    m.TransformXY(px, py);
    float ex = static_cast<float>(e0x), ey = static_cast<float>(e0y);
    out.transform.TransformXY(ex, ey);
    out.transform.Translate(px - ex, py - ey);
    return out;
}

}  // namespace

void CParser::ParseLine()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    NameAfterUid(*m_pContext, m_ComponentName, ReadUid(true));
    (void)ReadName();

    std::vector<CPointF> points;
    float x = 0.0f, y = 0.0f;
    if (!ReadNumberPair(x, y))
        Error(kErrArgument);
    points.push_back({x, y});
    while (ReadColon()) {
        if (!ReadNumberPair(x, y))
            Error(kErrArgument);
        points.push_back({x, y});
    }
    if (points.size() == 1) {
        const CParseContext& ctx = *m_pContext;
        points.insert(points.begin(), CPointF{ctx.m_fCurrentX, ctx.m_fCurrentY});
    } else {
        SetPosition(points[0].x, points[0].y);  // closes an open text line
    }
    EncodedContour contour = EncodeContour(*m_pContext, points);
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);
    EmitItem(std::move(contour.item), contour.transform, false);
    SetPosition(points.back().x, points.back().y);
}

void CParser::ParseRLine()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    const CParseContext& ctx = *m_pContext;
    std::vector<CPointF> points{CPointF{ctx.m_fCurrentX, ctx.m_fCurrentY}};
    float dx = 0.0f, dy = 0.0f;
    do {
        if (!ReadNumberPair(dx, dy))
            Error(kErrArgument);
        const CPointF last = points.back();
        points.push_back({last.x + dx, last.y + dy});
    } while (ReadColon());
    EncodedContour contour = EncodeContour(ctx, points);
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);
    EmitItem(std::move(contour.item), contour.transform, false);
    SetPosition(points.back().x, points.back().y);
}

void CParser::ParsePolygon()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    GraphParts parts = MakeGraphParts(*this);
    NameAfterUid(*m_pContext, m_ComponentName, ReadUid(true));
    (void)ReadName();
    float x = 0.0f, y = 0.0f;
    if (!ReadNumberPair(x, y))
        Error(kErrArgument);
    // The points first: the segment list is then made at its size.
    std::vector<CPointF> points{CPointF{x, y}};
    while (ReadColon()) {
        float nx = 0.0f, ny = 0.0f;
        if (!ReadNumberPair(nx, ny))
            continue;  // "::" and a trailing ':' are accepted
        points.push_back({nx, ny});
    }
    const int segments = static_cast<int>(points.size()) - 1;
    for (int i = 1; i <= segments; ++i) {
        const CPointF a = points[i - 1], b = points[i];
        AddPrimitive(*this, *parts.polygon, new CGraphVector(a.x * kUnits, a.y * kUnits, b.x * kUnits, b.y * kUnits),
                     segments);
    }
    parts.polygon->m_bClosed = true;
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);
    if (segments == 0)
        return;  // a single point draws nothing and leaves the pen alone
    EmitItem(std::move(parts.object), ItemScaled(m_pContext->m_Transform), false);
    SetPosition(points.back().x, points.back().y);
}

void CParser::ParseRect()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    GraphParts parts = MakeGraphParts(*this);
    NameAfterUid(*m_pContext, m_ComponentName, ReadUid(true));
    (void)ReadName();
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, r = 0.0f;
    if (!ReadNumberPair(x, y) || !ReadColon() || !ReadNumber(w) || !ReadColon() || !ReadNumber(h))
        Error(kErrArgument);
    const bool rounded = ReadColon() && ReadNumber(r) && r != 0.0f;

    CGraphPolygon& polygon = *parts.polygon;
    const float W = w * kUnits, H = h * kUnits;
    if (!rounded) {
        AddPrimitive(*this, polygon, new CGraphVector(0.0f, 0.0f, 0.0f, H), 3);
        AddPrimitive(*this, polygon, new CGraphVector(0.0f, H, W, H), 3);
        AddPrimitive(*this, polygon, new CGraphVector(W, H, W, 0.0f), 3);
    } else {
        const float t = r / 100.0f * ((h >= w ? w : h) / 2.0f) * kUnits;
        auto side = [&](float x0, float y0, float x1, float y1) {
            AddPrimitive(*this, polygon, new CGraphVector(x0, y0, x1, y1), 8);
        };
        auto corner = [&](float cx, float cy, float from, float to) {
            AddPrimitive(*this, polygon, new CGraphArc(t, t, from * kTextDegree, to * kTextDegree, cx, cy), 8);
        };
        side(t, 0.0f, W - t, 0.0f);
        corner(W - t, t, 270.0f, 0.0f);
        side(W, t, W, H - t);
        corner(W - t, H - t, 0.0f, 90.0f);
        side(W - t, H, t, H);
        corner(t, H - t, 90.0f, 180.0f);
        side(0.0f, H - t, 0.0f, t);
        corner(t, t, 180.0f, 270.0f);
    }
    polygon.m_bClosed = true;
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);

    const CTransMatrix& m = m_pContext->m_Transform;
    CTransMatrix transform = ItemScaled(m);
    float cx = x, cy = y;
    m.TransformXY(cx, cy);
    transform.tx = cx;
    transform.ty = cy;
    EmitItem(std::move(parts.object), transform, false);
    // The pen goes to the corner in template millimetres, the point the
    // statement gives, as the other closed shapes leave it at theirs. (The
    // mapped corner is in units of 0.0001 mm: a text after the rectangle
    // would land 10000 times as far out.)
    SetPosition(x, y);
}

void CParser::ParseArc()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    NameAfterUid(*m_pContext, m_ComponentName, ReadUid(true));
    (void)ReadName();
    float values[4] = {};  // rx, ry, a1, a2
    for (float& value : values) {
        if (!ReadNumber(value))
            Error(kErrArgument);
        if (!ReadComma())
            Error(kErrComma);
    }
    CheckRange(*this, values[0], 0.0f, 5000.0f);
    CheckRange(*this, values[1], 0.0f, 5000.0f);
    CheckRange(*this, values[2], 0.0f, 360.0f);
    CheckRange(*this, values[3], 0.0f, 360.0f);

    enum class Mode { Close, MidClose, Open } mode = Mode::Open;
    if (ReadIdentifier("ARC_CLOSE"))
        mode = Mode::Close;
    else if (ReadIdentifier("ARC_MID_CLOSE"))
        mode = Mode::MidClose;
    else if (!ReadIdentifier("ARC_OPEN"))
        Error(kErrStray);
    float cx = 0.0f, cy = 0.0f;
    bool centred = false;
    if (ReadComma()) {
        // Once the comma is there both numbers are required.
        if (!ReadNumber(cx))
            Error(kErrArgument);
        if (!ReadComma())
            Error(kErrComma);
        if (!ReadNumber(cy))
            Error(kErrArgument);
        centred = true;
    }
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);

    GraphParts parts = MakeGraphParts(*this);
    const int primitives = mode == Mode::MidClose ? 2 : 1;
    AddPrimitive(*this, *parts.polygon,
                 new CGraphArc(values[0] * kUnits, values[1] * kUnits, values[2] * kTextDegree, values[3] * kTextDegree,
                               0.0f, 0.0f),
                 primitives);
    if (mode == Mode::MidClose)
        AddPrimitive(*this, *parts.polygon, new CGraphDot(0.0f, 0.0f), primitives);
    parts.polygon->m_bClosed = mode != Mode::Open;
    if (centred) {
        // The centre moves the pen only: the drawing path and start stay.
        m_pContext->m_fCurrentX = cx;
        m_pContext->m_fCurrentY = cy;
    }
    EmitItem(std::move(parts.object), AtPen(*m_pContext, 1.0f / kUnits), false);
}

void CParser::ParseEllipse()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    float rx = 0.0f, ry = 0.0f;
    if (!ReadParenthesis(0) || !ReadNumber(rx))
        Error(kErrArgument);
    CheckRange(*this, rx, 0.0f, 500.0f);
    if (!ReadComma())
        Error(kErrComma);
    if (!ReadNumber(ry))
        Error(kErrArgument);
    CheckRange(*this, ry, 0.0f, 500.0f);
    float cx = 0.0f, cy = 0.0f;
    bool centred = false;
    if (ReadComma()) {
        if (!ReadNumber(cx))
            Error(kErrArgument);
        CheckRange(*this, cx, -500.0f, 500.0f);
        if (!ReadComma())
            Error(kErrComma);
        if (!ReadNumber(cy))
            Error(kErrArgument);
        CheckRange(*this, cy, -500.0f, 500.0f);
        centred = true;
    }
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);

    GraphParts parts = MakeGraphParts(*this);
    AddPrimitive(*this, *parts.polygon, new CGraphArc(rx * kUnits, ry * kUnits, 0.0f, 6.2831855f, 0.0f, 0.0f), 1);
    parts.polygon->m_bClosed = true;
    if (centred) {
        m_pContext->m_fCurrentX = cx;
        m_pContext->m_fCurrentY = cy;
        RebuildTransform();
    }
    EmitItem(std::move(parts.object), AtPen(*m_pContext, 1.0f / kUnits), false);
}

void CParser::ParseDot()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    auto item = std::make_unique<CPolyPoint>();
    float size = 0.0f;
    (void)ReadNumber(size);
    // Emitted before the layer number: that layer applies to the items after it.
    EmitItem(std::move(item), AtPen(*m_pContext, size), false);
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);
    CloseDrawingPath();
}

void CParser::ParseBbSpline()
{
    EndTextBlock(*m_pContext, m_bFirstItem);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    GraphParts parts = MakeGraphParts(*this);
    SkipBlanks();
    bool closed = false;
    if (m_pCurrent < m_pEnd && !qx::IsDigit(*m_pCurrent) && *m_pCurrent != '-') {
        const char letter = *m_pCurrent;
        if (letter == 'C' || letter == 'c')
            closed = true;
        else if (letter != 'O' && letter != 'o')
            Error(kErrArgument);
        // The letter and the separator behind it ("BBSpline(C:").
        m_pCurrent = std::min(m_pCurrent + 2, m_pEnd);
    }
    float x = 0.0f, y = 0.0f;
    if (!ReadNumberPair(x, y) || !ReadColon())
        Error(kErrArgument);
    CPointF control[4] = {{x * kUnits, y * kUnits}};
    int collected = 0;
    int segments = 0;
    do {
        if (!ReadNumberPair(x, y))
            continue;  // an element that is not a pair is skipped
        control[++collected] = CPointF{x * kUnits, y * kUnits};
        if (collected == 3) {
            AddPrimitive(*this, *parts.polygon, new CGraphSpline(control[0], control[1], control[2], control[3]), 4);
            ++segments;
            control[0] = control[3];
            collected = 0;
        }
    } while (ReadColon());
    if (segments == 0)
        Error(kErrArgument);
    parts.polygon->m_bClosed = closed;
    if (!ReadLayerReference(true, false) || !ReadParenthesis(1))
        Error(kErrParenthesis);
    EmitItem(std::move(parts.object), ItemScaled(m_pContext->m_Transform), false);
    SetPosition(x, y);  // the last pair read, used by a segment or not
}
