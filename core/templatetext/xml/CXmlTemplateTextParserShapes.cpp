// LINE, POLYGON, RECT, ARC and LOGO as graph objects of the data tree.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/graphics/fields/CDynamicLogo.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Guid.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

#include <cstring>

namespace {

using Points = std::vector<std::pair<float, float>>;

}  // namespace

std::pair<std::string, std::string> CXmlTemplateTextParser::ReadObjectHead(Rewind& again)
{
    again.Again();
    again.Open();
    const std::string reread = again.Uid();
    std::string uid = m_pContext->m_Uid ? *m_pContext->m_Uid : reread;
    return {std::move(uid), again.Name()};
}

void CXmlTemplateTextParser::EndClosedShape()
{
    // A text after a shape is no part of it, nor of the text before it.
    EndText();
    m_pCodePath = nullptr;
    m_pCodeNode = nullptr;
    m_pCodeLine = nullptr;
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_pObjectNode = nullptr;
    m_pTextNode = nullptr;
    if (m_iTextState != kStateRing && m_iTextState != kStateFixedWidth)
        m_iTextState = kStateField;
}

void CXmlTemplateTextParser::EndCodeText()
{
    // The base handler closed the open code: what follows is free text at its
    // own place (the piece's drawing path tells which).
    if (m_pCodePath == nullptr)
        return;
    m_pCodePath = nullptr;
    m_pCodeNode = nullptr;
    m_pCodeLine = nullptr;
    m_iTextState = kStateField;
    m_iPendingLineEnds = 0;
    m_pObjectNode = nullptr;
    m_pTextNode = nullptr;
}

Points CXmlTemplateTextParser::ReadPoints(Rewind& again)
{
    Points points;
    float x = 0.0f, y = 0.0f;
    if (again.Pair(x, y))
        points.emplace_back(x, y);
    while (again.Colon()) {
        if (again.Pair(x, y))
            points.emplace_back(x, y);
    }
    return points;
}

void CXmlTemplateTextParser::ParseLine()
{
    Rewind again(*this);
    m_LineStartX = m_pContext->m_fCurrentX;
    m_LineStartY = m_pContext->m_fCurrentY;
    CParser::ParseLine();
    const auto [uid, name] = ReadObjectHead(again);
    Points points = ReadPoints(again);
    // One point: the line runs from the pen to it; the element gives both ends.
    if (points.size() == 1)
        points.insert(points.begin(), {m_LineStartX, m_LineStartY});
    RefuseSecondParameterWithoutFill();
    xmlNodePtr object = MakeGraphObject(uid, name);
    WritePoints(Child(object, "Polyline"), points);
    EndClosedShape();
}

void CXmlTemplateTextParser::ParseRLine()
{
    // The points the plain reader draws: the pen, then each running sum of the offsets
    // (in single precision, as it sums them), a polyline through all of them.
    Rewind again(*this);
    float x = m_pContext->m_fCurrentX, y = m_pContext->m_fCurrentY;
    CParser::ParseRLine();
    again.Again();
    again.Open();
    Points points{{x, y}};
    float dx = 0.0f, dy = 0.0f;
    if (again.Pair(dx, dy))
        points.emplace_back(x += dx, y += dy);
    while (again.Colon())
        if (again.Pair(dx, dy))
            points.emplace_back(x += dx, y += dy);
    // RLINE names no object: it is one of its own.
    RefuseSecondParameterWithoutFill();
    xmlNodePtr object = MakeGraphObject(NewGuidId(), std::string());
    WritePoints(Child(object, "Polyline"), points);
    EndClosedShape();
}

void CXmlTemplateTextParser::ParsePolygon()
{
    Rewind again(*this);
    CParser::ParsePolygon();
    const auto [uid, name] = ReadObjectHead(again);
    const Points points = ReadPoints(again);
    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr polygon = Child(object, "Polygon");
    WriteFillNode(polygon, "PolyFill");
    WritePoints(polygon, points);
    EndClosedShape();
}

void CXmlTemplateTextParser::ParseRect()
{
    Rewind again(*this);
    CParser::ParseRect();
    const auto [uid, name] = ReadObjectHead(again);
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, rounding = 0.0f;
    again.Pair(x, y);
    if (again.Colon())
        again.Number(w);
    if (again.Colon())
        again.Number(h);
    if (again.Colon())
        again.Number(rounding);
    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr rect = Child(object, "Rect");
    Child(rect, "RectX", qx::Format4(x));
    Child(rect, "RectY", qx::Format4(y));
    WriteFillNode(rect, "RectFill");
    Child(rect, "RectWidth", qx::Format4(w));
    Child(rect, "RectHeight", qx::Format4(h));
    Child(rect, "arc", qx::FormatInt(qx::SaturateToInt(rounding)));
    EndClosedShape();
}

void CXmlTemplateTextParser::ParseArc()
{
    Rewind again(*this);
    CParser::ParseArc();
    const auto [uid, name] = ReadObjectHead(again);
    float values[4] = {};  // rx, ry, start, end
    for (float& value : values) {
        again.Number(value);
        again.Comma();
    }
    static const char* const kTypes[] = {"ARC_CLOSE", "ARC_MID_CLOSE", "ARC_OPEN"};
    const int type = again.Word({"ARC_CLOSE", "ARC_MID_CLOSE", "ARC_OPEN"});
    // The centre is the pen: the one given, or the pen the arc started from.
    const float cx = m_pContext->m_fCurrentX, cy = m_pContext->m_fCurrentY;
    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr arc = Child(object, "Arc");
    Child(arc, "ArcX", qx::Format4(cx));
    Child(arc, "ArcY", qx::Format4(cy));
    WriteFillNode(arc, "ArcFill");
    Child(arc, "rx", qx::Format4(values[0]));
    Child(arc, "ry", qx::Format4(values[1]));
    Child(arc, "StartAngle", qx::Format4(values[2]));
    Child(arc, "EndAngle", qx::Format4(values[3]));
    Child(arc, "ArcType", type >= 0 ? kTypes[type] : "ARC_CLOSE");
    EndClosedShape();
}

void CXmlTemplateTextParser::ParseEllipse()
{
    // A closed arc from 0 to 360 degrees about the centre (the one given, now the pen), as
    // the plain reader draws it.
    Rewind again(*this);
    CParser::ParseEllipse();
    again.Again();
    again.Open();
    float rx = 0.0f, ry = 0.0f;
    again.Number(rx);
    again.Comma();
    again.Number(ry);
    xmlNodePtr object = MakeGraphObject(NewGuidId(), std::string());
    xmlNodePtr arc = Child(object, "Arc");
    Child(arc, "ArcX", qx::Format4(m_pContext->m_fCurrentX));
    Child(arc, "ArcY", qx::Format4(m_pContext->m_fCurrentY));
    WriteFillNode(arc, "ArcFill");
    Child(arc, "rx", qx::Format4(rx));
    Child(arc, "ry", qx::Format4(ry));
    Child(arc, "StartAngle", qx::Format4(0.0f));
    Child(arc, "EndAngle", qx::Format4(360.0f));
    Child(arc, "ArcType", "ARC_CLOSE");
    EndClosedShape();
}

void CXmlTemplateTextParser::ParseLogo()
{
    Rewind again(*this);
    const float penX = m_pContext->m_fCurrentX, penY = m_pContext->m_fCurrentY;
    CParser::ParseLogo();
    const auto [uid, name] = ReadObjectHead(again);
    std::string logoName;
    again.String(logoName);
    float numbers[4] = {};
    int count = 0;
    if (again.Comma()) {
        std::string dynamicName;
        if (again.String(dynamicName) && !again.Comma())
            count = -1;
        // The numbers behind the name (and the dynamic field's name).
        for (int i = 0; count >= 0 && i < 4; ++i) {
            if (i > 0 && !again.Comma())
                break;
            if (!again.Number(numbers[i]))
                break;
            count = i + 1;
        }
    }
    const CParseContext& ctx = *m_pContext;
    // The element holds the logo's corners. A logo with a width (and height)
    // stands at the pen: its corners are the pen and the pen plus its size.
    // Without any, it is a character of the text line, which no element is.
    const PPolygroup* item = CDynamicLogo::FindLogoItem(ctx.m_pDatabase, logoName.c_str());
    if (count <= 0 || item == nullptr)
        Refuse(kRefuseLogoInLine, logoName);
    if (count < 4) {
        const float advance = static_cast<float>(item->GetWidth());
        const float emHeight = static_cast<float>(item->GetHeight());
        const float sy = count == 1 ? numbers[0] / advance : numbers[1] / emHeight;
        numbers[2] = penX + numbers[0];
        numbers[3] = penY + sy * emHeight;
        numbers[0] = penX;
        numbers[1] = penY;
    } else {
        // The corners as drawn: the first is where the pen went (a composite
        // code holding its place keeps the pen where it is), and the pen then
        // moved on by the width.
        const float width = numbers[2] - numbers[0], height = numbers[3] - numbers[1];
        numbers[0] = ctx.m_fCurrentX - width;
        numbers[1] = ctx.m_fCurrentY;
        numbers[2] = numbers[0] + width;
        numbers[3] = numbers[1] + height;
    }
    std::string logoUuid;
    if (ctx.m_pDatabase != nullptr)
        if (const PPersistent* entry = ctx.m_pDatabase->GetEntry(CDynamicLogo::kCategory, logoName.c_str()))
            logoUuid = entry->GetUuid().substr(0, 38);
    const CDrawOptions* fill = ctx.m_FillRecord.Get();

    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr logo = Child(object, "LogoObject");
    Child(logo, "LogoIDREF", logoUuid);
    Child(logo, "LogoXMin", qx::Format4(numbers[0]));
    Child(logo, "LogoYMin", qx::Format4(numbers[1]));
    Child(logo, "LogoXMax", qx::Format4(numbers[2]));
    Child(logo, "LogoYMax", qx::Format4(numbers[3]));
    Child(logo, "LogoName", logoName);
    Child(logo, "PixelRepresentation", fill != nullptr && fill->m_iStyle == 1 ? "Grid" : "Dot");
    Child(logo, "DisplayInverted", fill != nullptr && fill->m_bInverted ? "1" : "0");
    RefuseUncarriedPixelFill();
    WriteFillNode(logo, "LogoFill");
    EndClosedShape();
}
