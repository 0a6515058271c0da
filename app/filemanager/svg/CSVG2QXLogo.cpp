/*
 * Turns SVG elements into polygons of vectors, splines and arcs, all in one shape of one graph
 * object, and stores that object in the database. OnElement keeps the element's transform on the
 * stack around its handler; the handler maps its points into micrometres with y up, widens the box
 * by them and passes a polygon to AddPolygon. Paths go through a parser that owns the contour it
 * is building until it hands it over. Finish comes last: it writes the box into the object,
 * serializes it, inserts it and puts a copy of the record into the temporary folder.
 */
#include "app/filemanager/svg/CSVG2QXLogo.h"

#include <stdexcept>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "app/filemanager/svg/internal/SvgNumbers.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "core/graphics/shapes/CGraphArc.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/CCountDevice.h"
#include "core/persist/DbStreams.h"
#include "core/persist/GzFile.h"
#include "core/persist/PPersistent.h"
#include "core/persist/PathHelpers.h"
#include "server/dbobject/CActiveDbObject.h"

namespace {

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t Clamp16(std::int32_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

// Subtracting in 64 bits avoids an overflow: -2000000000 to 2000000000 spans 4000000000, cut to
// 2147483647. low must not exceed high; WriteRecord does not call this for an empty box.
std::int32_t Span(std::int32_t low, std::int32_t high)
{
    const std::int64_t span = static_cast<std::int64_t>(high) - low;
    return static_cast<std::int32_t>(std::min<std::int64_t>(span, INT32_MAX));
}

CPerDatabase* ClientDatabase(CDatabaseClient* client)
{
    return client ? client->GetDatabase() : nullptr;
}

}  // namespace

// --- path parser ----------------------------------------------------------------------------

CSVGLogoPathParser::CSVGLogoPathParser(CSVG2QXLogo& logo) : m_logo(logo) {}

CSVGLogoPathParser::~CSVGLogoPathParser() = default;

// Makes a polygon only when none is open, which is so at the first segment and after HandOver,
// whose move leaves m_pPolygon empty.
void CSVGLogoPathParser::OpenPolygon()
{
    if (m_pPolygon)
        return;
    m_pPolygon.reset(new (std::nothrow) CGraphPolygon);
    if (!m_pPolygon)
        Fail(kMemory);
}

void CSVGLogoPathParser::HandOver()
{
    m_logo.AddPolygon(std::move(m_pPolygon));
}

// Adds one vector to the open polygon, or hands the polygon over first when the segment starts
// elsewhere. The polygon opened after that has no primitives, so the repeated call goes no deeper.
void CSVGLogoPathParser::LineTo(float x0, float y0, float x1, float y1, bool draw)
{
    OpenPolygon();
    if (m_pPolygon->GetPrimitiveCount() > 0 && (x0 != GetCurrentX() || y0 != GetCurrentY())) {
        // Not a continuation: the contour ends here.
        HandOver();
        SetClosable(false);
        if (draw)
            LineTo(x0, y0, x1, y1, draw);
        return;
    }
    // Set before the mapping, which overwrites x1 and y1 with micrometres.
    SetCurrentPoint(x1, y1);
    m_logo.TransformPoint(x0, y0);
    m_logo.TransformPoint(x1, y1);
    if (draw)
        m_pPolygon->AddPrimitive(new CGraphVector(x0, y0, x1, y1));
    m_logo.Widen(x0, y0);
    m_logo.Widen(x1, y1);
}

// The curve stays a spline, because an affine mapping of its four control points maps the whole
// curve. It starts at the current point and so continues the open polygon.
void CSVGLogoPathParser::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw)
{
    OpenPolygon();
    float x0 = GetCurrentX();
    float y0 = GetCurrentY();
    SetCurrentPoint(x3, y3);
    m_logo.TransformPoint(x0, y0);
    m_logo.TransformPoint(x1, y1);
    m_logo.TransformPoint(x2, y2);
    m_logo.TransformPoint(x3, y3);
    m_pPolygon->AddPrimitive(new CGraphSpline({x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}));
    // The curve lies within the hull of its control points, so the box covers it but may be
    // larger: heights 0, 10, 10, 0 take in 10 although the curve reaches only 7.5.
    m_logo.Widen(x0, y0);
    m_logo.Widen(x1, y1);
    m_logo.Widen(x2, y2);
    m_logo.Widen(x3, y3);
}

// Only sets the flag, without adding a closing segment. The polygon stays with the parser until
// LineTo meets a break or EndPath comes.
void CSVGLogoPathParser::ClosePolygon()
{
    if (m_pPolygon && m_pPolygon->GetPrimitiveCount() > 0)
        m_pPolygon->m_bClosed = true;
}

// Without this call the last contour would be deleted together with the parser. A polygon that got
// no primitives is discarded.
void CSVGLogoPathParser::EndPath()
{
    if (m_pPolygon && m_pPolygon->GetPrimitiveCount() > 0)
        HandOver();
    m_pPolygon.reset();
}

// --- converter ------------------------------------------------------------------------------

CSVG2QXLogo::CSVG2QXLogo(CDatabaseClient* database, std::string targetName)
    : CSVG2QXDBItem(std::move(targetName)),
      m_pDatabase(database),
      m_pGraphObject(std::make_unique<CGraphObject>(ClientDatabase(database)))
{
    // The graph object takes the shape over; m_pShape only points to it, for AddPolygon and
    // HasContent. It is null when the shape was not accepted, and both test for that.
    auto shape = std::make_unique<CGraphShape>();
    m_pShape = shape.get();
    if (!m_pGraphObject->AddShape(shape.release()))
        m_pShape = nullptr;
    RegisterHandlers();
}

CSVG2QXLogo::~CSVG2QXLogo() = default;

void CSVG2QXLogo::RegisterHandlers()
{
    AddHandler("polyline", &CSVG2QXDBItem::OnPolyline);
    AddHandler("polygon", &CSVG2QXDBItem::OnPolyline);
    AddHandler("g", &CSVG2QXDBItem::OnGroup);
    AddHandler("path", &CSVG2QXDBItem::OnPath);
    AddHandler("ellipse", &CSVG2QXDBItem::OnEllipse);
    AddHandler("circle", &CSVG2QXDBItem::OnCircle);
    AddHandler("line", &CSVG2QXDBItem::OnLine);
}

// A group's transform is pushed by OnGroup and stays for its children until OnElementEnd. Any
// other element's is pushed and popped here, so its handler must not push it again.
bool CSVG2QXLogo::OnElement(const std::string& name, const AttributeMap& attributes)
{
    if (name == "g") {
        // A group alone never counts as converted content.
        CSVG2QXDBItem::OnElement(name, attributes);
        return false;
    }
    ResetElementTransform();
    ParseTransform(attributes, m_elementTransform);
    PushTransform();
    try {
        CSVG2QXDBItem::OnElement(name, attributes);
    } catch (const std::bad_alloc&) {
        // The element converts nothing more.
    }
    // Outside the try, so that it also runs after a bad_alloc; otherwise the elements that follow
    // would be mapped by this transform too.
    PopTransform();
    return true;
}

void CSVG2QXLogo::OnElementEnd(const std::string& name)
{
    if (name == "g")
        PopTransform();
}

// The offset is in whole millimetres and goes in before the scale: x = 2 with offset 5 and scale 2
// is (2 + 5) · 2 = 14 mm, returned as 14000.
void CSVG2QXLogo::TransformPoint(float& x, float& y)
{
    qx::diagram::PointF p = m_transformStack.Top().Map(x, -static_cast<double>(y));
    if (m_bPlacement) {
        p.x = (p.x + m_iPlaceX) * m_fScale;
        p.y = (p.y + m_iPlaceY) * m_fScale;
    }
    x = static_cast<float>(p.x * kMicrometresPerMillimetre);
    y = static_cast<float>(p.y * kMicrometresPerMillimetre);
}

bool CSVG2QXLogo::HasContent() const
{
    return m_pShape && m_pShape->GetPolygonCount() > 0;
}

void CSVG2QXLogo::SetPlacement(std::int32_t tx, std::int32_t ty, float scale)
{
    m_iPlaceX = tx;
    m_iPlaceY = ty;
    m_fScale = scale;
    m_bPlacement = true;
}

void CSVG2QXLogo::Widen(float x, float y)
{
    // A plain cast of a float outside the 32-bit range would be undefined.
    const std::int32_t ix = qx::SaturateInt(x);
    const std::int32_t iy = qx::SaturateInt(y);
    m_iMinX = std::min(m_iMinX, ix);
    m_iMinY = std::min(m_iMinY, iy);
    m_iMaxX = std::max(m_iMaxX, ix);
    m_iMaxY = std::max(m_iMaxY, iy);
}

// Takes ownership; without a shape the polygon is deleted when the parameter goes.
void CSVG2QXLogo::AddPolygon(std::unique_ptr<CGraphPolygon> polygon)
{
    if (polygon && m_pShape)
        m_pShape->AddPolygon(polygon.release());
}

void CSVG2QXLogo::OnPolyline(const std::string& name, const AttributeMap& attributes)
{
    const std::string* points = FindAttribute(attributes, "points");
    if (!points)
        return;
    const std::vector<std::string_view> tokens = qx::svg::PointTokens(*points);
    if (tokens.size() < 2)
        return;
    auto polygon = std::make_unique<CGraphPolygon>();
    float px = static_cast<float>(ConvertLength(tokens[0]));
    float py = static_cast<float>(ConvertLength(tokens[1]));
    TransformPoint(px, py);
    Widen(px, py);
    // Each further pair makes one vector from the previous mapped point, so 3 points give 2
    // vectors; a single value left over is dropped.
    for (std::size_t i = 2; i + 1 < tokens.size(); i += 2) {
        float x = static_cast<float>(ConvertLength(tokens[i]));
        float y = static_cast<float>(ConvertLength(tokens[i + 1]));
        TransformPoint(x, y);
        Widen(x, y);
        polygon->AddPrimitive(new CGraphVector(px, py, x, y));
        px = x;
        py = y;
    }
    if (name == "polygon")
        polygon->m_bClosed = true;  // closed without a closing segment
    AddPolygon(std::move(polygon));
}

void CSVG2QXLogo::OnLine(const std::string& name, const AttributeMap& attributes)
{
    // All four coordinates are required, and an empty one counts as missing: the line is then left
    // out rather than drawn from 0.
    for (const char* coordinate : {"x1", "y1", "x2", "y2"}) {
        if (!FindAttribute(attributes, coordinate))
            return;
    }
    float x1 = static_cast<float>(ConvertLength(attributes, "x1"));
    float y1 = static_cast<float>(ConvertLength(attributes, "y1"));
    float x2 = static_cast<float>(ConvertLength(attributes, "x2"));
    float y2 = static_cast<float>(ConvertLength(attributes, "y2"));
    TransformPoint(x1, y1);
    TransformPoint(x2, y2);
    Widen(x1, y1);
    Widen(x2, y2);
    auto polygon = std::make_unique<CGraphPolygon>();
    polygon->AddPrimitive(new CGraphVector(x1, y1, x2, y2));
    AddPolygon(std::move(polygon));
}

void CSVG2QXLogo::OnCircle(const std::string& name, const AttributeMap& attributes)
{
    OnEllipseOrCircle(attributes, true);
}

void CSVG2QXLogo::OnEllipse(const std::string& name, const AttributeMap& attributes)
{
    OnEllipseOrCircle(attributes, false);
}

void CSVG2QXLogo::OnEllipseOrCircle(const AttributeMap& attributes, bool circle)
{
    float cx = static_cast<float>(ConvertLength(attributes, "cx"));
    float cy = static_cast<float>(ConvertLength(attributes, "cy"));
    const float rx = static_cast<float>(ConvertLength(attributes, circle ? "r" : "rx"));
    const float ry = static_cast<float>(ConvertLength(attributes, circle ? "r" : "ry"));
    TransformPoint(cx, cy);
    // The radii measured through the mapping: only its axis-parallel parts are kept, and
    // ry' comes out negative where the mapping does not mirror (y is flipped).
    float ox = 0.0f;
    float oy = 0.0f;
    // The image of the origin is the shift of the mapping, and subtracting it leaves the radius.
    // With translate(10,0) and rx 5, ax is 15000 and ox 10000, so rxMapped is 5000.
    TransformPoint(ox, oy);
    float ax = rx;
    float ay = 0.0f;
    TransformPoint(ax, ay);
    const float rxMapped = ax - ox;
    float bx = 0.0f;
    float by = ry;
    TransformPoint(bx, by);
    const float ryMapped = circle ? rxMapped : by - oy;

    Widen(cx - std::fabs(rxMapped), cy - std::fabs(ryMapped));
    Widen(cx + std::fabs(rxMapped), cy + std::fabs(ryMapped));
    auto polygon = std::make_unique<CGraphPolygon>();
    polygon->AddPrimitive(new CGraphArc(rxMapped, ryMapped, 0.0f, kFullSweep, cx, cy));
    polygon->m_bClosed = true;
    AddPolygon(std::move(polygon));
}

void CSVG2QXLogo::OnPath(const std::string& name, const AttributeMap& attributes)
{
    const std::string* data = FindAttribute(attributes, "d");
    if (!data)
        return;
    CSVGLogoPathParser parser(*this);
    // Polygons handed over before the error stay in the shape.
    if (!parser.Parse(*data))
        NoteUnread("<path> d");
}

bool CSVG2QXLogo::WriteRecord(std::string& record)
{
    // Until the first Widen the minimum is greater than the maximum; such a box is written as all
    // zeros.
    const bool empty = m_iMinX > m_iMaxX || m_iMinY > m_iMaxY;
    const std::int32_t minX = empty ? 0 : m_iMinX;
    const std::int32_t minY = empty ? 0 : m_iMinY;
    // The reference point is limited to 16 bits while the origin keeps the full value: minX 40000
    // gives 32767 and 40000. The box is set before both passes, since they must write the same
    // bytes.
    m_pGraphObject->SetRefPoint(Clamp16(minX), Clamp16(minY));
    m_pGraphObject->SetWidth(empty ? 0 : Span(m_iMinX, m_iMaxX));
    m_pGraphObject->SetHeight(empty ? 0 : Span(m_iMinY, m_iMaxY));
    m_pGraphObject->SetOrigin(minX, minY);
    try {
        // Once to learn the length, then into a buffer of exactly that length.
        CCountDevice counter;
        {
            DbOStream counting(counter, -1);
            m_pGraphObject->Store(counting);
            counting.Flush();
            if (counting.fail())
                return false;
        }
        const std::uint64_t length = counter.GetCount();
        // Finish passes the length on as a 32-bit number, so a longer record is refused here.
        if (length == 0 || length > static_cast<std::uint64_t>(INT32_MAX))
            return false;
        record.assign(static_cast<std::size_t>(length), '\0');
        DbOStream buffer(record.data(), record.size());
        m_pGraphObject->Store(buffer);
        buffer.Flush();
        // The count is compared because a shorter second pass would leave zero bytes at the end of
        // the record.
        return !buffer.fail() && buffer.GetCount() == length;
    } catch (const PPersistent::Exception&) {
        return false;
    }
}

bool CSVG2QXLogo::Finish()
{
    if (m_pDatabase == nullptr)
        throw std::logic_error("CSVG2QXLogo: a logo made without a database client cannot be stored");
    CDatabaseClient* client = m_pDatabase;
    if (!client->GetDatabaseControl() || !m_pGraphObject)
        return false;
    std::string record;
    if (!WriteRecord(record))
        return false;

    bool stored = false;
    try {
        qx::dbclient::DbObjectDriver object(qx::dbclient::DbObjectDriver::kProgId);
        if (!object.IsValid() || !object.CreateDbObject(CGraphObject::kClassName))
            return false;
        // An object that did not take the record would be stored empty.
        if (!object.CallBool(IActiveDbObject::Restore, {qx::Variant(static_cast<std::int32_t>(record.size())),
                                                        qx::Variant(qx::ByteBuffer{record.data(), record.size()})}))
            return false;
        qx::dbclient::DatabaseControlDriver control;
        control.AttachDispatch(client->GetDatabaseControl());
        stored = control.InsertDbObjectW(object, kCategory, m_strTargetName);
    } catch (const qx::DispatchException&) {
        return false;  // a call the server refused: nothing stored
    }

    // The copy is written even when the insert returned false. The result is true only when both
    // the insert and the copy worked.
    std::string folder;
    if (!GetTempDirectory(folder))
        return false;
    // The record may hold zero bytes; joined as std::string, it keeps its full length.
    const std::string dump = std::string(CGraphObject::kClassName) + ":" + record;
    if (!qx::WriteBytesAtomically(folder + "/" + kImportFile, false, dump))
        return false;
    return stored;
}
