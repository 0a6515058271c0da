/*
 * Turns SVG elements into statements of template text and hands the gathered text over to create a
 * job. A handler writes what one element becomes into m_strStatement, which OnElement empties
 * beforehand and appends to m_strOutput afterwards. Points of lines, point lists and paths are
 * mapped through the transform stack and the placement as they are written; rectangles and arcs
 * keep their own numbers, and OnElement puts a matrix around them when there is something to
 * apply. A group's transform stays on the stack until OnElementEnd, so starts and ends must come
 * in document order.
 */
#include "app/filemanager/svg/CSVG2QXLang.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/filemanager/svg/internal/SvgJobCreation.h"
#include "app/filemanager/svg/internal/SvgNumbers.h"
#include "core/persist/Rounding.h"

using qx::diagram::Xform;
using qx::svg::Fixed;

namespace {

std::string Number4(double value)
{
    return Fixed(value, 4);
}

// The attribute's length times sign with four decimals; "0" when it is missing.
std::string LengthText(const CSVG2QXDBItem::AttributeMap& attributes, std::string_view name, double sign)
{
    if (!CSVG2QXDBItem::FindAttribute(attributes, name))
        return "0";
    return Number4(CSVG2QXDBItem::ConvertLength(attributes, name, sign));
}

// The number at the front of a font size as it stands: "-", digits, a point with digits;
// a leading point gets a "0" ("0.5"). Empty when the text does not begin with a number.
std::string LeadingNumber(std::string_view text)
{
    // A unit after the number is dropped, not converted: "12px" gives "12", "-.5em" gives "-0.5",
    // "5." gives "5" and "large" gives nothing.
    std::string number;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        number += text[i++];
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    bool digits = false;
    while (digit(i)) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.' && digit(i + 1)) {
        if (!digits)
            number += '0';
        number += text[i++];
        while (digit(i))
            number += text[i++];
        digits = true;
    }
    return digits ? number : std::string();
}

// The Height statement's size: the style's font size, else the font-size attribute, else 2.
std::string FontSize(const CSVG2QXDBItem::AttributeMap& attributes)
{
    if (const std::string* style = CSVG2QXDBItem::FindAttribute(attributes, "style")) {
        constexpr std::string_view kKey = "font-size";
        const std::size_t at = style->find(kKey);
        if (at != std::string::npos) {
            // The + 1 steps over the colon: "fill:red;font-size:12px" leaves "12px". The min is
            // needed because substr throws when the start lies beyond the end, as it would for a
            // style that ends in "font-size".
            std::string_view value = std::string_view(*style).substr(std::min(style->size(), at + kKey.size() + 1));
            value = value.substr(0, value.find_first_of(";\""));
            const std::string number = LeadingNumber(qx::svg::Trim(value));
            if (!number.empty())
                return number;
        }
    }
    // Reached also when the style holds no usable number. Here the unit counts: "12pt" becomes 12
    // · 0.35277778 and is written "4.2333".
    if (CSVG2QXDBItem::FindAttribute(attributes, "font-size"))
        return Number4(CSVG2QXDBItem::ConvertLength(attributes, "font-size"));
    return "2";
}

// The length of the image of an axis, negative when the axis is turned over.
double AxisScale(double a, double b, double sign)
{
    const double length = std::hypot(a, b);
    return sign < 0 ? -length : length;
}

}  // namespace

// --- path parser ----------------------------------------------------------------------------

CSVGLangPathParser::CSVGLangPathParser(CSVG2QXLang& lang) : m_lang(lang) {}

// Adds one segment to the run, or first ends the run when the segment does not start at the
// current point. The comparison is exact and in file units, so a caller that continues a contour
// must pass the current point unchanged, as CurveTo does.
void CSVGLangPathParser::LineTo(float x0, float y0, float x1, float y1, bool draw)
{
    if (!m_strRun.empty() && (x0 != GetCurrentX() || y0 != GetCurrentY())) {
        // Not a continuation: the poly-line ends here.
        m_lang.AppendStatement("Line( ");
        m_lang.AppendStatement(m_strRun);
        m_lang.AppendStatement(")\n");
        m_strRun.clear();
        SetClosable(false);
        if (draw)
            LineTo(x0, y0, x1, y1, draw);
        return;
    }
    // Must come before the mapping: TransformPoint changes its arguments in place, and the current
    // point has to stay in file units for the comparison above.
    SetCurrentPoint(x1, y1);
    m_lang.TransformPoint(x0, y0);
    m_lang.TransformPoint(x1, y1);
    m_lang.Widen(x0, y0);
    m_lang.Widen(x1, y1);
    if (!draw)
        return;
    // The start is written once per run, then each segment adds only its end: (1,2) to (4,2) and
    // on to (4,6), without transforms, gives "1.0000,-2.0000:4.0000,-2.0000:4.0000,-6.0000".
    if (m_strRun.empty()) {
        qx::svg::AppendFixed(m_strRun, x0, 4);
        m_strRun += ',';
        qx::svg::AppendFixed(m_strRun, y0, 4);
    }
    m_strRun += ':';
    qx::svg::AppendFixed(m_strRun, x1, 4);
    m_strRun += ',';
    qx::svg::AppendFixed(m_strRun, y1, 4);
}

// Control points (0,0), (3,0), (3,4), (0,4) give 3 + 4 + 3 = 10 segments. The count is taken
// before any transform, so the scale of a group does not change it.
int CSVGLangPathParser::CurveSegments(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const double length = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
    // A NaN would pass through the clamp, and its cast to int is undefined.
    if (!std::isfinite(length))
        return 2;
    return static_cast<int>(std::clamp(std::trunc(length), 2.0, static_cast<double>(kMaxCurveSegments)));
}

// Evaluates the cubic Bézier curve at t = i/n in file units and sends each point through LineTo,
// which does the mapping and the box. Flattening first is equivalent because the transforms are
// affine.
void CSVGLangPathParser::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw)
{
    const float x0 = GetCurrentX();
    const float y0 = GetCurrentY();
    const int n = CurveSegments(x0, y0, x1, y1, x2, y2, x3, y3);
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        const double a = u * u * u;
        const double b = 3.0 * t * u * u;
        const double c = 3.0 * t * t * u;
        const double d = t * t * t;
        const float x = static_cast<float>(a * x0 + b * x1 + c * x2 + d * x3);
        const float y = static_cast<float>(a * y0 + b * y1 + c * y2 + d * y3);
        LineTo(GetCurrentX(), GetCurrentY(), x, y, true);
    }
    // The last point is the given end itself, not a computed one, so rounding cannot keep the next
    // segment from matching the current point.
    LineTo(GetCurrentX(), GetCurrentY(), x3, y3, true);
}

// The start point is not repeated at the end of the statement. With the run emptied, a following
// EndPath writes nothing for this contour.
void CSVGLangPathParser::ClosePolygon()
{
    if (m_strRun.empty())
        return;
    m_lang.AppendStatement("Polygon(" + m_strRun + ")\n");
    m_strRun.clear();
    SetClosable(true);
}

// Writes a contour that was left open. Apart from ClosePolygon and a break met in LineTo nothing
// else writes the run, so without this call the last open contour would be lost.
void CSVGLangPathParser::EndPath()
{
    if (!m_strRun.empty())
        m_lang.AppendStatement("Line(" + m_strRun + ")\n");
    m_strRun.clear();
}

// --- converter ------------------------------------------------------------------------------

CSVG2QXLang::CSVG2QXLang(CDatabaseClient& database, std::string targetName)
    : CSVG2QXDBItem(std::move(targetName)), m_Database(database)
{
    RegisterHandlers();
}

CSVG2QXLang::~CSVG2QXLang() = default;

void CSVG2QXLang::RegisterHandlers()
{
    AddHandler("rect", &CSVG2QXDBItem::OnRect);
    AddHandler("polyline", &CSVG2QXDBItem::OnPolyline);
    AddHandler("polygon", &CSVG2QXDBItem::OnPolygon);
    AddHandler("line", &CSVG2QXDBItem::OnLine);
    AddHandler("text", &CSVG2QXDBItem::OnText);
    AddHandler("#text", &CSVG2QXDBItem::OnTextContent);
    AddHandler("ellipse", &CSVG2QXDBItem::OnEllipse);
    AddHandler("circle", &CSVG2QXDBItem::OnCircle);
    AddHandler("g", &CSVG2QXDBItem::OnGroup);
    AddHandler("path", &CSVG2QXDBItem::OnPath);
}

// The offset goes in before the scale, as in TransformPoint, so that shapes and points land in the
// same place: x = 3 with offset 2 and scale 10 becomes (3 + 2) · 10 = 50.
Xform CSVG2QXLang::ElementMatrix(const Xform& own) const
{
    Xform matrix = own.Then(m_transformStack.Top());
    if (m_bPlacement)
        matrix = matrix.Then(Xform::Translation(m_fPlaceX, m_fPlaceY)).Then(Xform::Scaling(m_fScale, m_fScale));
    return matrix;
}

bool CSVG2QXLang::OnElement(const std::string& name, const AttributeMap& attributes)
{
    m_strStatement.clear();
    CSVG2QXDBItem::OnElement(name, attributes);
    if (name == "circle" || name == "ellipse" || name == "rect" || name == "text") {
        Xform own;
        ParseTransform(attributes, own);
        // A placement moves these elements too, not only those inside groups.
        if (!m_transformStack.IsEmpty() || !own.IsIdentity() || m_bPlacement) {
            if (!m_strStatement.empty()) {
                // The element's own transform applies first, as for the points of the other
                // elements; the translation goes in whole millimetres, in 1/10000 mm. Written
                // as the editor writes a component's, so no number comes out as "-0".
                Xform m = ElementMatrix(own);
                // A shift of 12.6 mm is rounded to 13 and written as 130000; the four coefficients
                // keep their fractions.
                m.dx = static_cast<float>(RoundHalfAway(m.dx) * 10000.0);
                m.dy = static_cast<float>(RoundHalfAway(m.dy) * 10000.0);
                for (float* value : {&m.m11, &m.m12, &m.m21, &m.m22, &m.dx, &m.dy}) {
                    if (!std::isfinite(*value))
                        *value = 0.0f;  // no text the template reader cannot take
                }
                m_strOutput += CGraphTemplateComponent::TransformStatement(m) + "\n";
                m_strOutput += m_strStatement;
                m_strOutput += "TransMatrix()\n";
            }
            return true;
        }
    }
    m_strOutput += m_strStatement;
    return true;
}

// Other elements pop their transform inside their own handler. The max keeps an end without a
// start from making the depth negative, which would make OnTextContent ignore the next text.
void CSVG2QXLang::OnElementEnd(const std::string& name)
{
    if (name == "text") {
        m_iTextDepth = std::max(0, m_iTextDepth - 1);
        m_strTextPrefix.clear();
    } else if (name == "g") {
        PopTransform();
    }
}

// Takes y as read from the file and negates it here, so callers must not have turned it already or
// map the same point twice.
void CSVG2QXLang::TransformPoint(float& x, float& y)
{
    qx::diagram::PointF p = m_transformStack.Top().Map(x, -static_cast<double>(y));
    if (m_bPlacement) {
        p.x = (p.x + m_fPlaceX) * m_fScale;
        p.y = (p.y + m_fPlaceY) * m_fScale;
    }
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
}

void CSVG2QXLang::Widen(float x, float y)
{
    // The limits start crossed over, so the first point sets all four. Until then GetExtents
    // reports a minimum greater than the maximum, which a caller has to test for.
    m_fMinX = std::min(m_fMinX, x);
    m_fMinY = std::min(m_fMinY, y);
    m_fMaxX = std::max(m_fMaxX, x);
    m_fMaxY = std::max(m_fMaxY, y);
}

void CSVG2QXLang::GetExtents(float& minX, float& minY, float& maxX, float& maxY) const
{
    minX = m_fMinX;
    minY = m_fMinY;
    maxX = m_fMaxX;
    maxY = m_fMaxY;
}

// Affects only what is converted afterwards. Even offset 0 with scale 1 sets the flag, and nothing
// here takes it back, so from then on rectangles and arcs are written with a matrix.
void CSVG2QXLang::SetPlacement(float tx, float ty, float scale)
{
    m_fPlaceX = tx;
    m_fPlaceY = ty;
    m_fScale = scale;
    m_bPlacement = true;
}

void CSVG2QXLang::ClearTexts()
{
    m_strOutput.clear();
    m_strStatement.clear();
}

std::string CSVG2QXLang::FormatPoint(double x, double y)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    TransformPoint(fx, fy);
    // Cut towards zero: 12.7 widens the box to 12 and -3.4 to -3, while the text keeps "12.7000"
    // and "-3.4000".
    Widen(std::trunc(fx), std::trunc(fy));
    return Number4(fx) + "," + Number4(fy);
}

// The keyword brings its own opening bracket. The element's transform is on the stack just while
// its points are mapped, and the pop is reached with an empty list too.
void CSVG2QXLang::WritePoints(const AttributeMap& attributes, const char* keyword)
{
    ResetElementTransform();
    ParseTransform(attributes, m_elementTransform);
    PushTransform();
    const std::string* points = FindAttribute(attributes, "points");
    const std::vector<std::string_view> tokens =
        points ? qx::svg::PointTokens(*points) : std::vector<std::string_view>();
    if (!tokens.empty()) {
        std::string statement = keyword;
        for (std::size_t i = 0; i < tokens.size(); i += 2) {
            const double x = qx::svg::AtoF(tokens[i]);
            // An odd number of values gives the last x a y of 0.
            const double y = i + 1 < tokens.size() ? qx::svg::AtoF(tokens[i + 1]) : 0.0;
            if (i > 0)
                statement += ':';
            statement += FormatPoint(x, y);
        }
        m_strStatement += statement + ")\n";
    }
    PopTransform();
}

void CSVG2QXLang::OnPolyline(const std::string& name, const AttributeMap& attributes)
{
    WritePoints(attributes, "Line(");
}

void CSVG2QXLang::OnPolygon(const std::string& name, const AttributeMap& attributes)
{
    WritePoints(attributes, "Polygon(");
}

void CSVG2QXLang::OnLine(const std::string& name, const AttributeMap& attributes)
{
    ResetElementTransform();
    ParseTransform(attributes, m_elementTransform);
    PushTransform();
    const std::string first = FormatPoint(ConvertLength(attributes, "x1"), ConvertLength(attributes, "y1"));
    const std::string second = FormatPoint(ConvertLength(attributes, "x2"), ConvertLength(attributes, "y2"));
    m_strStatement += "Line(" + first + ":" + second + ")\n";
    PopTransform();
}

void CSVG2QXLang::OnRect(const std::string& name, const AttributeMap& attributes)
{
    // y and height are negated because y runs up: x 10, y 20, width 30 and height 5 give
    // "Rect(10.0000,-20.0000:30.0000:-5.0000)".
    std::string statement = "Rect(" + LengthText(attributes, "x", 1.0) + "," + LengthText(attributes, "y", -1.0) + ":" +
                            LengthText(attributes, "width", 1.0) + ":" + LengthText(attributes, "height", -1.0);
    if (FindAttribute(attributes, "rx"))
        statement += ":" + LengthText(attributes, "rx", 1.0);
    m_strStatement += statement + ")\n";
}

void CSVG2QXLang::OnCircle(const std::string& name, const AttributeMap& attributes)
{
    WriteArc(attributes, true);
}

void CSVG2QXLang::OnEllipse(const std::string& name, const AttributeMap& attributes)
{
    WriteArc(attributes, false);
}

void CSVG2QXLang::WriteArc(const AttributeMap& attributes, bool circle)
{
    const char* rxName = circle ? "r" : "rx";
    const char* ryName = circle ? "r" : "ry";
    m_strStatement += kFillStatement;
    m_strStatement += "Arc(" + LengthText(attributes, rxName, 1.0) + "," + LengthText(attributes, ryName, 1.0) +
                      ",0,360,ARC_CLOSE," + LengthText(attributes, "cx", 1.0) + "," +
                      LengthText(attributes, "cy", -1.0) + ")\n";

    // The box: the centre through the groups' transform, the radii scaled by its axes.
    const Xform& top = m_transformStack.Top();
    const qx::diagram::PointF centre = top.Map(ConvertLength(attributes, "cx"), ConvertLength(attributes, "cy", -1.0));
    double sx = 1.0;
    double sy = 1.0;
    // Each factor is the length of a mapped unit axis. A negative one still gives the right box,
    // as both ends are passed to Widen: centre 10, radius 2 and factor -3 give 16 and 4.
    if (!m_transformStack.IsEmpty()) {
        sx = AxisScale(top.a11(), top.a21(), top.a11());
        sy = AxisScale(top.a12(), top.a22(), top.a22());
    }
    const double rx = sx * ConvertLength(attributes, rxName);
    const double ry = sy * ConvertLength(attributes, ryName);
    Widen(static_cast<float>(centre.x - rx), static_cast<float>(centre.y - ry));
    Widen(static_cast<float>(centre.x + rx), static_cast<float>(centre.y + ry));
}

// Writes no statement yet: it keeps the position and height that OnTextContent puts before each
// piece of text, until the end of the element clears them.
void CSVG2QXLang::OnText(const std::string& name, const AttributeMap& attributes)
{
    m_strTextPrefix = "abs(" + LengthText(attributes, "x", 1.0) + "," + LengthText(attributes, "y", -1.0) + ")\n" +
                      "Height(" + FontSize(attributes) + ")\n";
    ++m_iTextDepth;
}

void CSVG2QXLang::OnTextContent(const std::string& name, const AttributeMap& attributes)
{
    if (m_iTextDepth <= 0)
        return;
    const std::string* content = FindAttribute(attributes, "textcontent");
    if (!content)
        return;
    std::string text;
    for (const char c : *content) {
        if (c != '\n' && c != '\t')
            text += c;
    }
    const std::string_view trimmed = qx::svg::Trim(text);
    if (trimmed.empty())
        return;  // the white space between the parts of a text marks nothing
    // A quote inside the text is doubled so that it does not end the string: 5" pipe is written
    // "5"" pipe".
    std::string quoted;
    for (const char c : trimmed) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    m_strStatement += m_strTextPrefix + "\n\"" + quoted + "\"\nabs(0,0)\n";
}

void CSVG2QXLang::OnPath(const std::string& name, const AttributeMap& attributes)
{
    ResetElementTransform();
    ParseTransform(attributes, m_elementTransform);
    PushTransform();
    if (const std::string* data = FindAttribute(attributes, "d")) {
        CSVGLangPathParser parser(*this);
        // Statements written before the error stay; the path is only noted as not fully read.
        if (!parser.Parse(*data))
            NoteUnread("<path> d");
    }
    PopTransform();
}

// Hands over what was gathered since the last ClearTexts. HasContent is not asked here, so a
// caller that must not store an empty drawing has to ask it first.
bool CSVG2QXLang::Finish()
{
    // The text goes into the job only: written to the error stream as well, every import
    // printed the whole drawing there.
    return qx::svg::CreateJobFromText(m_Database, m_strTargetName, m_strOutput);
}
