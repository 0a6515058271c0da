// The statements that make shape and code components: LINE, RLINE, POLYGON, RECT,
// ARC, ELLIPSE, DOT, BBSPLINE, LOGO, BC and IDMATRIX. Each lets the reader consume the statement
// (it raises the statement's errors), then reads the same text again for the component.

#include <charconv>
#include <cmath>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/ComponentKinds.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/barcode/BarcodeOptions.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/Guid.h"

namespace {

std::int32_t Units(double millimetres)
{
    const double units = millimetres * 10000.0;
    if (!(units == units))
        return 0;
    if (units >= 2147483647.0)
        return 2147483647;
    if (units <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(units);
}

std::vector<qx::diagram::IntPoint> ToUnits(const std::vector<std::pair<float, float>>& points)
{
    std::vector<qx::diagram::IntPoint> out;
    out.reserve(points.size());
    for (const auto& [x, y] : points)
        out.push_back({Units(x), Units(y)});
    return out;
}

// An ellipse's box of radii rx, ry about (cx, cy), in millimetres, corners in the component's order.
void SetEllipseBox(CGraphEllipseComponent& ellipse, float cx, float cy, float rx, float ry)
{
    ellipse.SetPoints({{Units(static_cast<double>(cx) - rx), Units(static_cast<double>(cy) - ry)},
                       {Units(static_cast<double>(cx) - rx), Units(static_cast<double>(cy) + ry)},
                       {Units(static_cast<double>(cx) + rx), Units(static_cast<double>(cy) + ry)},
                       {Units(static_cast<double>(cx) + rx), Units(static_cast<double>(cy) - ry)}});
}

}  // namespace

// Shared opening of the shape handlers: the reader reads the statement; the
// re-reading starts over at its beginning and the reader's end is where it stops.
#define QX_SHAPE_OPENING(readerHandler)         \
    FinishParse();                              \
    SaveSettings();                             \
    const ReadPosition start = Here();          \
    CParser::readerHandler();                   \
    const ReadPosition end = Here();            \
    TakeReaderLayer();                          \
    GoTo(start)

void CGraphComponentParser::ReadLayerNumber() { ReadLayerReference(true, false); }

void CGraphComponentParser::ReadPolyline(bool closed, std::pair<float, float> pen)
{
    auto polygon = std::make_unique<CGraphPolygonComponent>();
    PrepareComponent(*polygon);
    // The reader maps the points as given: the position moves no polyline.
    ApplyTransforms(*polygon, false);
    std::string name;
    std::vector<std::pair<float, float>> points;
    if (ReadParenthesis(0)) {
        SkipUidAndName(&name);
        ReadPoints(points);
    }
    // A line of one point runs from the pen to it.
    if (!closed && points.size() == 1)
        points.insert(points.begin(), pen);
    polygon->SetName(name);
    polygon->SetPoints(ToUnits(points));
    polygon->SetClosed(closed);
    FinishWithFill(std::move(polygon), qx::editor::ComponentKindId::Polyline, true, closed);
}

void CGraphComponentParser::ParseLine()
{
    FinishParse();
    SaveSettings();
    const std::pair<float, float> pen{m_pContext->m_fCurrentX, m_pContext->m_fCurrentY};
    const ReadPosition start = Here();
    CParser::ParseLine();
    const ReadPosition end = Here();
    TakeReaderLayer();
    GoTo(start);
    ReadPolyline(false, pen);
    GoTo(end);
}

void CGraphComponentParser::ParsePolygon()
{
    QX_SHAPE_OPENING(ParsePolygon);
    ReadPolyline(true);
    GoTo(end);
}

void CGraphComponentParser::ParseRLine()
{
    FinishParse();
    SaveSettings();
    // The pen and the transform before the reader moves the pen to the line's end: the line
    // runs from where the last statement left the pen (after a text, at its end).
    const float startX = m_pContext->m_fCurrentX;
    const float startY = m_pContext->m_fCurrentY;
    const CTransMatrix transform = m_pContext->m_Transform;
    const ReadPosition start = Here();
    CParser::ParseRLine();
    const ReadPosition end = Here();
    TakeReaderLayer();
    GoTo(start);

    auto polygon = std::make_unique<CGraphPolygonComponent>();
    PrepareComponent(*polygon);
    // The points are mapped below with the reader's transform, from the pen the position
    // set: they are where the reader marks them, and the component is not moved again.
    ApplyPlacement(*polygon, qx::diagram::Xform{});
    std::vector<qx::diagram::IntPoint> points;
    // The reader's transform holds the factor 10000 in its linear part (and its
    // translation in units), so one mapping gives units: also after TRANSMATRIX the
    // points are scaled once, never twice.
    auto add = [&](float x, float y) {
        float mx = x, my = y;
        transform.TransformXY(mx, my);
        points.push_back({Units(mx / 10000.0), Units(my / 10000.0)});
    };
    float x = startX, y = startY;
    add(x, y);
    if (ReadParenthesis(0)) {
        float dx = 0.0f, dy = 0.0f;
        if (ReadNumberPair(dx, dy)) {
            x += dx;
            y += dy;
            add(x, y);
        }
        while (ReadColon()) {
            if (ReadNumberPair(dx, dy)) {
                x += dx;
                y += dy;
                add(x, y);
            }
        }
    }
    polygon->SetPoints(std::move(points));
    FinishWithFill(std::move(polygon), qx::editor::ComponentKindId::Polyline, false, false);
    GoTo(end);
}

void CGraphComponentParser::ParseRect()
{
    QX_SHAPE_OPENING(ParseRect);
    auto rect = std::make_unique<CGraphRectComponent>();
    PrepareComponent(*rect);
    // The reader maps the corner as given: the position moves no rectangle.
    ApplyTransforms(*rect, false);
    std::string name;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, r = 0.0f;
    if (ReadParenthesis(0)) {
        SkipUidAndName(&name);
        if (ReadNumberPair(x, y) && ReadColon() && ReadNumber(w) && ReadColon() && ReadNumber(h)) {
            if (ReadColon())
                ReadNumber(r);
        }
    }
    rect->SetName(name);
    rect->SetPoints({{Units(x), Units(y)},
                     {Units(x), Units(static_cast<double>(y) + h)},
                     {Units(static_cast<double>(x) + w), Units(static_cast<double>(y) + h)},
                     {Units(static_cast<double>(x) + w), Units(y)}});
    if (qx::diagram::Property* radius = rect->GetProperties().Find(CGraphRectComponent::kRadiusProperty))
        radius->SetInt(static_cast<std::int32_t>(std::trunc(r)));
    FinishWithFill(std::move(rect), qx::editor::ComponentKindId::Rectangle, true, true);
    GoTo(end);
}

void CGraphComponentParser::ParseArc()
{
    QX_SHAPE_OPENING(ParseArc);
    auto ellipse = std::make_unique<CGraphEllipseComponent>();
    PrepareComponent(*ellipse);
    std::string name;
    float rx = 0.0f, ry = 0.0f, a1 = 0.0f, a2 = 360.0f, cx = 0.0f, cy = 0.0f;
    bool centred = false;
    // The writers always write a kind; without one the arc is closed.
    int kind = 3;
    if (ReadParenthesis(0)) {
        SkipUidAndName(&name);
        if (ReadNumber(rx) && ReadComma() && ReadNumber(ry) && ReadComma() && ReadNumber(a1) && ReadComma() &&
            ReadNumber(a2) && ReadComma()) {
            const int word = ReadWord({"ARC_CLOSE", "ARC_MID_CLOSE", "ARC_OPEN"});
            if (word >= 0)
                kind = 3 - word;
            centred = ReadOptionalCentre(cx, cy);
        }
    }
    // The reader maps a centre given as it is (the position does not move it); without one
    // the arc lies at the pen, wherever the statement before left it.
    if (centred)
        ApplyTransforms(*ellipse, false);
    else
        ApplyPlacement(*ellipse, FreeLinePlacement(nullptr));
    ellipse->SetName(name);
    SetEllipseBox(*ellipse, cx, cy, rx, ry);
    ellipse->SetArc(static_cast<int>(std::trunc(a1)), static_cast<int>(std::trunc(a2)), kind);
    FinishWithFill(std::move(ellipse), qx::editor::ComponentKindId::Ellipse, true, true);
    GoTo(end);
}

// ELLIPSE is a whole ellipse: the ellipse component's closed kind, written as an "Arc(".
void CGraphComponentParser::ParseEllipse()
{
    QX_SHAPE_OPENING(ParseEllipse);
    auto ellipse = std::make_unique<CGraphEllipseComponent>();
    PrepareComponent(*ellipse);
    float rx = 0.0f, ry = 0.0f, cx = 0.0f, cy = 0.0f;
    bool centred = false;
    if (ReadParenthesis(0) && ReadNumber(rx) && ReadComma() && ReadNumber(ry))
        centred = ReadOptionalCentre(cx, cy);
    if (centred) {
        // The reader makes its transform again from the position, rotation and scale: a
        // TRANSMATRIX in force no longer reaches this ellipse nor what follows.
        ApplyTransforms(*ellipse, false);
    } else {
        ApplyPlacement(*ellipse, FreeLinePlacement(nullptr));
    }
    SetEllipseBox(*ellipse, cx, cy, rx, ry);
    ellipse->SetArc(0, 360, 0);
    FinishWithFill(std::move(ellipse), qx::editor::ComponentKindId::Ellipse, false, true);
    GoTo(end);
}

// DOT marks one point of a size at the pen; no component kind is one, so the statement is
// kept as it came (its layer number aside: the component is on the layer the dot is
// marked on, the one in force before the statement).
void CGraphComponentParser::ParseDot()
{
    FinishParse();
    SaveSettings();
    TakeReaderLayer();
    const ReadPosition start = Here();
    CParser::ParseDot();
    const ReadPosition end = Here();
    GoTo(start);
    std::string size;
    float value = 0.0f;
    if (ReadParenthesis(0)) {
        SkipBlanks();
        const char* from = m_pCurrent;
        if (ReadNumber(value))
            size.assign(from, m_pCurrent);
    }
    auto dot = std::make_unique<CGraphStatementComponent>("Dot(" + size + ")", value);
    PrepareComponent(*dot);
    ApplyPlacement(*dot, FreeLinePlacement(nullptr));
    ApplyParameterIndex(*dot, true);
    dot->m_strUid = NewGuidId();
    dot->UpdateTemplate();
    AddComponent(std::move(dot));
    TakeReaderLayer();
    GoTo(end);
}

void CGraphComponentParser::ParseBbSpline()
{
    QX_SHAPE_OPENING(ParseBbSpline);
    auto spline = std::make_unique<CGraphBBSplineComponent>();
    PrepareComponent(*spline, false);
    // The reader maps the points as given: the position moves no spline, as no polyline.
    ApplyTransforms(*spline, false);
    bool closed = false;
    std::vector<std::pair<float, float>> points;
    if (ReadParenthesis(0)) {
        SkipBlanks();
        if (m_pCurrent < m_pEnd && !(*m_pCurrent >= '0' && *m_pCurrent <= '9') && *m_pCurrent != '-') {
            closed = *m_pCurrent == 'C';
            m_pCurrent = m_pCurrent + 2 <= m_pEnd ? m_pCurrent + 2 : m_pEnd;
        }
        ReadPoints(points);
    }
    // Whole cubic segments only: 1 + 3k points, the surplus dropped.
    const std::size_t count = points.empty() ? 0 : points.size() - (points.size() - 1) % 3;
    points.resize(count);
    spline->SetPoints(ToUnits(points));
    ApplyPendingFill(*spline);
    spline->SetClosed(closed);
    ApplyParameterIndex(*spline, false);
    // Its statement text, as every shape's: without it the spline was stored as nothing.
    spline->UpdateTemplate();
    qx::editor::SetKindName(*spline, qx::editor::ComponentKindId::Spline);
    AddComponent(std::move(spline));
    GoTo(end);
}

void CGraphComponentParser::ParseLogo()
{
    FinishParse();
    SaveSettings();
    const CParseContext& before = *m_pSaved;
    const std::size_t recordsBefore = RecordCount();
    const ReadPosition start = Here();
    CParser::ParseLogo();
    const ReadPosition end = Here();
    TakeReaderLayer();
    GoTo(start);
    auto logo = std::make_unique<CGraphLogoComponent>();
    PrepareComponent(*logo);
    std::string name;
    std::string logoName;
    int numbers = 0;
    if (ReadParenthesis(0)) {
        SkipUidAndName(&name);
        // The reader's unescaped text: a doubled quote is one quote.
        if (ReadString())
            logoName = m_StringBuffer.substr(0, m_uTokenLength);
        float value[4] = {};
        const ReadPosition afterName = Here();
        // The dynamic field that chooses the logo when marking.
        if (ReadComma() && ReadString())
            logo->m_strDynamicName = m_StringBuffer.substr(0, m_uTokenLength);
        else
            GoTo(afterName);
        while (numbers < 4 && ReadComma() && ReadNumber(value[numbers]))
            ++numbers;
        if (numbers == 3)
            numbers = 2;
        logo->m_fLeft = numbers > 0 ? value[0] : CGraphLogoComponent::kNotSet;
        logo->m_fBottom = numbers > 1 ? value[1] : CGraphLogoComponent::kNotSet;
        logo->m_fRight = numbers > 3 ? value[2] : CGraphLogoComponent::kNotSet;
        logo->m_fTop = numbers > 3 ? value[3] : CGraphLogoComponent::kNotSet;
    }
    const PPath* record = RecordCount() > recordsBefore ? LastRecord() : nullptr;
    const PPolygroup* item = record != nullptr ? record->GetItem() : nullptr;
    if (numbers == 4) {
        // Two corners in the reader's frame.
        ApplyPlacement(*logo, KitXform(before.m_Transform));
    } else if (numbers > 0 || item == nullptr || item->GetWidth() == 0 || item->GetHeight() == 0) {
        // A size at the pen.
        ApplyPlacement(*logo, ReaderAt(before.m_Transform, before.m_fCurrentX, before.m_fCurrentY));
    } else {
        // A logo as a character of the line: it is kept as the line marks it, its width and
        // height at the place of its reference point.
        const CTransMatrix marked = *record->GetMatrix();
        const double x1 = marked.a11, y1 = marked.a21, x2 = marked.a12, y2 = marked.a22;
        const double across = std::hypot(x1, y1), up = std::hypot(x2, y2);
        if (across > 0.0 && up > 0.0) {
            qx::diagram::Xform world;
            world.m11 = static_cast<float>(x1 / across);
            world.m12 = static_cast<float>(y1 / across);
            world.m21 = static_cast<float>(x2 / up);
            world.m22 = static_cast<float>(y2 / up);
            float rx = item->GetRefX(), ry = item->GetRefY();
            marked.TransformXY(rx, ry);
            world.dx = rx;
            world.dy = ry;
            logo->m_fLeft = static_cast<float>(across * item->GetWidth() / 10000.0);
            logo->m_fBottom = static_cast<float>(up * item->GetHeight() / 10000.0);
            ApplyPlacement(*logo, world);
        }
    }
    logo->SetName(name);
    logo->ClearLogo(4);
    logo->SetLogoName(logoName);
    ApplyPendingFill(*logo);
    TakeReaderUid(*logo);
    ApplyParameterIndex(*logo, true);
    qx::editor::SetKindName(*logo, qx::editor::ComponentKindId::Logo);
    CGraphLogoComponent* made = logo.get();
    AddComponent(std::move(logo));
    made->UpdateTemplate();
    GoTo(end);
}

void CGraphComponentParser::KeepLogoMcl()
{
    // No component kind is a logo in MCL units: the statement is kept as it came, with the
    // height its line gives the logo, where the reader lays it out (at the pen taken in
    // units, beside the transform's translation) and on the layer in force before it (its
    // layer number is for what follows).
    FinishParse();
    FinishFreeLine();
    TakeReaderLayer();
    const ReadPosition start = Here();
    std::string name;
    if (ReadParenthesis(0) && ReadString())
        name = m_StringBuffer.substr(0, m_uTokenLength);
    GoTo(start);
    const CParseContext& ctx = *m_pContext;
    auto number = [](float v) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
        return std::string(buffer, result.ptr);
    };
    auto logo = std::make_unique<CGraphStatementComponent>(
        "Height(" + number(ctx.m_fHeight) + ")\nLogoMcl(\"" + CGraphTemplateTextGenerator::DoubleQuotes(name) + "\")",
        1.0);
    PrepareComponent(*logo);
    // The reader's logo starts its line at the pen taken in units, both as the line's start
    // and as a move of its transform (scaled to MCL units): where the pen is (0, 0) both are 0.
    const float startX = 10000.0f * ctx.m_fCurrentX, startY = 10000.0f * ctx.m_fCurrentY;
    CTransMatrix placed = ctx.m_Transform;
    placed.Scale(0.01f, 0.01f);
    placed.Translate(startX, startY);
    float x = startX, y = startY;
    placed.TransformXY(x, y);
    qx::diagram::Xform world = KitXform(ctx.m_Transform);
    world.dx = x;
    world.dy = y;
    ApplyPlacement(*logo, world);
    ApplyParameterIndex(*logo, true);
    logo->m_strUid = NewGuidId();
    logo->UpdateTemplate();
    AddComponent(std::move(logo));
    m_bTakeLayerNext = true;
}

void CGraphComponentParser::SetUpFromSaved(CGraphTemplateComponent& component) const
{
    component.m_fPosition[0] = m_pSaved->m_fStartX;
    component.m_fPosition[1] = m_pSaved->m_fStartY;
    component.m_fPosition[2] = m_pSaved->m_fAngle;
}

bool CGraphComponentParser::ClosesCodeOnly()
{
    // BC or IDMATRIX without an argument list only ends the code open before it.
    if (PeekChar('('))
        return false;
    FinishParse();
    ClearTextItems(m_TextItems);
    return true;
}

void CGraphComponentParser::ParseBc()
{
    // A code still open takes its data first: clearing the runs before would leave it empty.
    if (ClosesCodeOnly()) {
        CParser::ParseBc();
        return;
    }
    FinishParse();
    ClearTextItems(m_TextItems);
    QX_SHAPE_OPENING(ParseBc);
    auto code = std::make_unique<CGraphBarcodeComponent>();
    PrepareComponent(*code);
    if (CGraphTextProperties* text =
            dynamic_cast<CGraphTextProperties*>(code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty))) {
        const CParseContext& ctx = *m_pSaved;
        text->m_fSpacing = ctx.m_fSpacing;
        text->m_fHeight = ctx.m_fHeight;
        // Named even without a FONT statement (the default font, as a text component
        // names it): a FONT a text written before leaves in force must not give the code
        // another font statement when the text is read again.
        text->m_strFontName = m_strFontName.empty() ? CDatabaseClient::GetDefaultFontName() : m_strFontName;
        text->m_iSystemFont = m_bSystemFontMode != 0 ? 1 : 0;
        switch (ctx.m_iAlignment) {
        case 3:
            text->m_strAlignment = "Center";
            break;
        case 2:
            text->m_strAlignment = "Right";
            break;
        case 4:
            text->m_strAlignment = "Block";
            break;
        default:
            text->m_strAlignment = "Left";
            break;
        }
    }
    std::string name;
    if (ReadParenthesis(0)) {
        SkipUidAndName(&name);
        if (CGraphBarcodeProperties* symbology = code->GetSymbology())
            ReadBarcodeValues(*symbology);
    }
    code->SetName(name);
    ApplyParameterIndex(*code, false);
    code->ResetPoints(4);
    SetUpFromSaved(*code);
    code->UpdateDynamicPaths();
    qx::editor::SetKindName(*code, qx::editor::ComponentKindId::Barcode);
    TakeReaderUid(*code);
    // The reader starts the code at its pen, wherever the statement before left it.
    ApplyPlacement(*code, FreeLinePlacement(nullptr));
    m_pPending = code.get();
    AddComponent(std::move(code));
    GoTo(end);
}

void CGraphComponentParser::ReadBarcodeValues(CGraphBarcodeProperties& s)
{
    static const char* const kWords[] = {"BC25",   "BC25I",   "BC39",   "BC39E",   "BC93",  "EAN8",   "EAN13",
                                         "BC128",  "EAN128",  "POSTNET", "SCC14",  "UPC_A", "UPC_E",  "RSS14",
                                         "RSS14S", "RSS14SO", "RSSLIM",  nullptr,  "RSSEXP", "PZN"};
    int code = -1;
    if (ReadIdentifier()) {
        const std::string word(m_pTokenStart, m_uTokenLength);
        for (int i = 0; i < static_cast<int>(std::size(kWords)); ++i) {
            if (kWords[i] == nullptr || word.size() != std::char_traits<char>::length(kWords[i]))
                continue;
            bool same = true;
            for (std::size_t k = 0; k < word.size() && same; ++k)
                same = std::toupper(static_cast<unsigned char>(word[k])) == kWords[i][k];
            if (same) {
                code = i;
                break;
            }
        }
    }
    if (code >= 0)
        s.SetCodeType(code);
    const int type = s.GetCodeType();

    // Each reads ", value"; when no such value follows, nothing is read.
    auto number = [this](auto setter) {
        const ReadPosition before = Here();
        float value = 0.0f;
        if (ReadComma() && ReadNumber(value))
            setter(value);
        else
            GoTo(before);
    };
    auto onOff = [this](auto setter) {
        const ReadPosition before = Here();
        std::uint8_t value = 0;
        if (ReadComma() && ReadOnOff(value))
            setter(value);
        else
            GoTo(before);
    };
    number([&](float v) { s.SetModuleWidth(v); });
    number([&](float v) { s.SetHeight(v); });
    number([&](float v) { s.SetQuietZone(v); });
    onOff([&](int v) { s.SetInverted(v); });
    if (type == 10)
        onOff([&](int v) { s.SetFrame(v); });
    if (type == 7) {
        // As the template reader takes it: the whole number the element starts with (none: 0),
        // up to its comma.
        const ReadPosition before = Here();
        int mode = s.GetBc128Mode();
        ReadOptionalWhole(mode);
        if (Here().at != before.at)
            s.SetBc128Mode(mode);
    }
    if (ReadComma()) {
        int position = ReadWord({"NONE", "UP", "DOWN"});
        // Their page's 1 is below: an "UP" of these codes is kept as it was written.
        const bool belowOnly = type == 5 || type == 6 || type == 10 || type == 11 || type == 12;
        if (position == 1 && belowOnly)
            position = CGraphBarcodeProperties::kTextAboveAsWritten;
        if (position >= 0)
            s.SetTextPosition(position);
    }
    onOff([&](int v) { s.SetCheckDigit(v); });
    // The switch that shows the check digit may be left out (the reader then reads the ratio
    // in its place).
    switch (type) {
    case 1:
    case 13:
    case 14:
    case 15:
    case 16: {
        const ReadPosition before = Here();
        std::uint8_t value = 0;
        if (ReadComma() && ReadOnOff(value))
            s.m_iShowCheckDigit = value;
        else
            GoTo(before);
        break;
    }
    default:
        break;
    }
    // The ratios and what follows them, in the order the barcode's writer puts them;
    // a value that is not there (the layer reference comes first) keeps its default.
    number([&](float v) { s.SetModuleGapRatio(v); });
    const bool oneRatio = type == 5 || type == 6 || type == 11 || type == 12 || (type >= 13 && type <= 16) || type == 18;
    if (type == 1) {
        number([&](float v) { s.SetWideNarrowRatio(v); });
    } else if (!oneRatio) {
        number([&](float v) { s.SetWideNarrowRatio(v); });
        number([&](float v) { s.SetSeparatorRatio(v); });
    }
    if (type == 14 || type == 15 || type == 18)
        number([&](float v) { s.m_fRssRowValue = v; });
    if (type == 18)
        number([&](float v) { s.m_iRssSegments = static_cast<int>(v); });
    if (type == 14 || type == 16) {
        std::uint8_t composite = 0;
        if (ReadComma() && ReadOnOff(composite)) {
            s.m_bComposite = composite;
            if (composite != 0) {
                // Heights left out are the statement's defaults, as the marking reads them,
                // not a new component's: a store would otherwise write the code taller.
                const qx::BarcodeOptions statement;
                s.m_fSeparatorRowHeight = statement.separationHeightCC;
                s.m_fCompositeHeight = statement.heightCC;
                s.m_fCompositeQuietZone = statement.quietZoneCC;
                s.m_bLinearPart = statement.linearPart ? 0 : 1;
                number([&](float v) { s.m_fSeparatorRowHeight = v; });
                number([&](float v) { s.m_fCompositeHeight = v; });
                number([&](float v) { s.m_fCompositeQuietZone = v; });
                onOff([&](int v) { s.m_bLinearPart = v != 0 ? 0 : 1; });
            }
        }
    }
    if (type == 16) {
        std::uint8_t extra = 0;
        const ReadPosition before = Here();
        if (ReadComma() && !PeekChar('L') && ReadOnOff(extra)) {
            s.SetGpFlag(extra);
            if (extra != 0)
                number([&](float v) { s.SetExtraValue(v); });
        } else {
            GoTo(before);
        }
    }
    if (type == 10) {
        const ReadPosition before = Here();
        if (ReadComma() && !PeekChar('L')) {
            GoTo(before);
            onOff([&](int v) { s.SetFrameTopBottomOnly(v); });
            onOff([&](int v) { s.SetFrameOwnLineWidth(v); });
            number([&](float v) { s.SetFrameLineWidth(v); });
        } else {
            GoTo(before);
        }
    }
}

bool CGraphComponentParser::PeekAlpha()
{
    SkipBlanks();
    return m_pCurrent < m_pEnd && ((*m_pCurrent >= 'A' && *m_pCurrent <= 'Z') || (*m_pCurrent >= 'a' && *m_pCurrent <= 'z'));
}

void CGraphComponentParser::ParseIdMatrix()
{
    if (ClosesCodeOnly()) {
        CParser::ParseIdMatrix();
        return;
    }
    FinishParse();
    ClearTextItems(m_TextItems);
    const std::size_t recordsBefore = RecordCount();
    QX_SHAPE_OPENING(ParseIdMatrix);
    const PPath* record = RecordCount() > recordsBefore ? LastRecord() : nullptr;
    auto code = std::make_unique<CGraphBarcodeComponent>();
    PrepareComponent(*code);
    CGraphBarcodeProperties* symbology = code->GetSymbology();
    if (symbology != nullptr)
        symbology->SetCodeType(20);
    std::string name;
    if (ReadParenthesis(0)) {
        SkipUidAndName(&name);
        if (symbology != nullptr)
            ReadIdMatrixValues(*symbology);
    }
    // The settings as the reader took them, whatever the text's spelling: the code is marked
    // with these.
    if (const auto* read = record != nullptr ? dynamic_cast<const CIDMatrix*>(record->GetItem()) : nullptr;
        read != nullptr && symbology != nullptr)
        TakeIdMatrixSettings(*read, *symbology);
    code->SetName(name);
    ApplyParameterIndex(*code, false);
    code->ResetPoints(4);
    if (m_pPendingFill && symbology != nullptr) {
        using F = CGraphFillProperties;
        symbology->SetRepresentation(m_pPendingFill->GetIntValue(F::kFillType));
        symbology->SetFillScalable(m_pPendingFill->GetIntValue(F::kScalable));
        symbology->SetFillInverted(m_pPendingFill->GetIntValue(F::kInverted));
        symbology->SetJumpDistance(m_pPendingFill->GetFloatValue(F::kUnnamed13));
        symbology->SetLineDisplacement(m_pPendingFill->GetFloatValue(F::kUnnamed14));
    } else if (symbology != nullptr) {
        // Without a fill statement of its own the code is marked as the fill in force draws it
        // (the default record: square modules); the text written back must say the same.
        const CDrawOptions* fill = m_pContext->m_FillRecord.Get();
        symbology->SetRepresentation(fill != nullptr ? fill->m_iStyle : CDrawOptions().m_iStyle);
        // The code's modules, drawn without a fill statement, are scalable.
        symbology->SetFillScalable(fill != nullptr ? fill->m_bScalable : 1);
    }
    TakeReaderUid(*code);
    // The reader starts the code at its pen, as a linear code.
    ApplyPlacement(*code, FreeLinePlacement(nullptr));
    SetUpFromSaved(*code);
    if (auto* text =
            dynamic_cast<CGraphTextProperties*>(code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty)))
        text->m_iRinged = 0;
    m_pPending = code.get();
    m_pPendingOwned = std::move(code);
    GoTo(end);
}

std::size_t CGraphComponentParser::RecordCount() const
{
    std::size_t count = 0;
    for (const auto& [sequence, list] : m_LayerPaths)
        count += list.size();
    return count;
}

const PPath* CGraphComponentParser::LastRecord() const
{
    // The last record the reader made is the last of the layer in force.
    if (m_pContext->m_pLayerRecord == nullptr)
        return nullptr;
    const auto found = m_LayerPaths.find(m_pContext->m_pLayerRecord->m_iMSeq);
    return found != m_LayerPaths.end() && !found->second.empty() ? found->second.back().get() : nullptr;
}

void CGraphComponentParser::TakeIdMatrixSettings(const CIDMatrix& read, CGraphBarcodeProperties& s)
{
    // Only the settings the code's kind is marked with: the others keep the set's defaults.
    const int type = read.GetType();
    s.SetIdMatrixType(type);
    s.SetQuietZone(static_cast<float>(read.GetQuietZone()));
    if (type <= 5) {
        // The reader numbers "UPALPHANUMDOT" 2 and "UPALPHANUM" 3; the code's record the other
        // way round (and its writer writes them so).
        int format = read.GetDataFormat();
        if (format == 2 || format == 3)
            format = 5 - format;
        s.SetTextType(format);
    }
    // A plain code without a size is marked 20 by 20, and written without one reads so again.
    const bool plainDefault = type == 6 && s.GetRows() == 0 && s.GetColumns() == 0;
    if (type <= 6 || type == 9) {
        if (!plainDefault) {
            s.SetRows(read.GetRows());
            s.SetColumns(read.GetColumns());
        }
    }
    if (type == 7 || type == 8) {
        s.SetQrVersion(read.GetQrVersion());
        s.SetQrLevel(read.GetLevel());
        s.SetQrMode(read.GetQrMode());
        s.SetQrCaseSensitive(read.IsCaseSensitive() ? 1 : 0);
    } else if (type == 9) {
        s.SetGap(read.GetDotSize());
        s.SetDotCodeLiteral(read.IsRawFnc1() ? 1 : 0);
        s.SetDotCodeRowColModeFixed(read.IsFixedSize() ? 1 : 0);
    } else if (type == 10) {
        s.SetAztecMode(read.GetAztecKind());
        s.SetAztecLayers(read.GetAztecLayers());
        s.SetErrorCorrection(read.GetErrorCorrection());
    } else if (type == 11) {
        s.SetCompaction(read.GetCompaction());
        s.SetErrorCorrection(read.GetErrorCorrection());
    }
}

int CGraphComponentParser::TextTypeWord()
{
    // Numbered as the code's record numbers its text types (and as its writer writes
    // them): "UPALPHANUM" is 2, "UPALPHANUMDOT" 3. Any other word is ASCII.
    const int word = ReadWord({"NUM", "UPALPHA", "UPALPHANUM", "UPALPHANUMDOT", "ASCII128", "ASCII"});
    return word >= 0 ? word : 5;
}

void CGraphComponentParser::ReadIdMatrixValues(CGraphBarcodeProperties& s)
{
    const int type = ReadWord({"ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200", "ECCplain", "QR",
                               "microQR", "DotCode", "Aztec", "PDF417"});
    if (type < 0)
        return;
    s.SetIdMatrixType(type);
    // Skips to the next ',' or ')' (not past it).
    auto skipElement = [this] {
        while (m_pCurrent < m_pEnd && *m_pCurrent != ',' && *m_pCurrent != ')')
            ++m_pCurrent;
    };
    auto letterThenInt = [&](char letter, int& out) {
        const ReadPosition before = Here();
        if (!ReadComma() || !PeekChar(letter)) {
            GoTo(before);
            return false;
        }
        ++m_pCurrent;
        int value = 0;
        if (ReadUnsigned(value))
            out = value;
        skipElement();
        return true;
    };
    bool encodingFollows = type != 6;
    int encoding = type == 5 || type == 6 ? 5 : -1;
    if (type == 7 || type == 8) {
        int version = s.GetQrVersion(), level = s.GetQrLevel(), mask = s.GetQrMode();
        letterThenInt('V', version);
        letterThenInt('L', level);
        letterThenInt('M', mask);
        s.SetQrVersion(version);
        s.SetQrLevel(level);
        s.SetQrMode(mask);
        if (ReadComma()) {
            SkipBlanks();
            s.SetQrCaseSensitive(m_pCurrent < m_pEnd && *m_pCurrent == '1' ? 1 : 0);
            // The code's writer puts its text type right behind the switch ("0ASCII"):
            // kept, so that the text saved again is the one read.
            if (m_pCurrent < m_pEnd && (*m_pCurrent == '0' || *m_pCurrent == '1')) {
                ++m_pCurrent;
                if (PeekAlpha())
                    encoding = TextTypeWord();
            }
            skipElement();
        }
        encodingFollows = false;
    } else if (type == 9) {
        int rows = 0, columns = 0;
        float dot = 0.0f;
        if (ReadComma() && ReadUnsigned(rows))
            s.SetRows(rows);
        if (ReadComma() && ReadUnsigned(columns))
            s.SetColumns(columns);
        if (ReadComma() && ReadNumber(dot))
            s.SetGap(dot);
        for (char letter : {'I', 'F'}) {
            const ReadPosition before = Here();
            if (ReadComma() && PeekChar(letter)) {
                ++m_pCurrent;
                const bool on = m_pCurrent < m_pEnd && *m_pCurrent == '1';
                if (m_pCurrent < m_pEnd)
                    ++m_pCurrent;
                if (letter == 'I')
                    s.SetDotCodeLiteral(on ? 1 : 0);
                else
                    s.SetDotCodeRowColModeFixed(on ? 1 : 0);
            } else {
                GoTo(before);
            }
        }
    } else if (type == 10) {
        // Mode, layers, error correction, as the code's writer and the template reader
        // have them.
        int values[3] = {s.GetAztecMode(), s.GetAztecLayers(), s.GetErrorCorrection()};
        for (int& value : values) {
            int v = 0;
            if (ReadComma() && ReadUnsigned(v))
                value = v;
        }
        s.SetAztecMode(values[0]);
        s.SetAztecLayers(values[1]);
        s.SetErrorCorrection(values[2]);
    } else if (type == 11) {
        if (ReadComma()) {
            const int mode = ReadWord({"NONE", "AUTO", "TEXT", "BYTE", "NUM"});
            if (mode >= 0)
                s.SetCompaction(mode);
        }
        int value = 0;
        if (ReadComma() && ReadUnsigned(value))
            s.SetErrorCorrection(value);
    }
    if (encodingFollows) {
        const ReadPosition before = Here();
        if (ReadComma() && PeekAlpha() && !PeekChar('L')) {
            encoding = TextTypeWord();
        } else {
            GoTo(before);
        }
    }
    if (encoding >= 0)
        s.SetTextType(encoding);

    // The last value is the quiet zone (modules); without one the template reader's
    // defaults: 2 for QR, else 1.
    float quietZone = type == 7 ? 2.0f : 1.0f;
    const ReadPosition beforeSize = Here();
    if (ReadComma() && !PeekChar('L')) {
        float rows = 0.0f, columns = 0.0f;
        if (ReadNumber(rows) && ReadComma() && ReadNumber(columns)) {
            s.SetRows(static_cast<int>(rows));
            s.SetColumns(static_cast<int>(columns));
        }
        const ReadPosition beforeLayer = Here();
        if (!(ReadComma() && PeekChar('L')))
            GoTo(beforeLayer);
        else
            ReadLayerReference(false, true);
    } else {
        GoTo(beforeSize);
        ReadLayerReference(true, true);
    }
    float value = 0.0f;
    if (ReadComma() && ReadNumber(value))
        quietZone = value;
    s.SetQuietZone(quietZone);
}

