// LINE, POLYGON, RECT, ARC and LOGO as graph objects of the data tree.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/graphics/fields/CDynamicLogo.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CPerDatabase.h"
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
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_pObjectNode = nullptr;
    m_pTextNode = nullptr;
}

void CXmlTemplateTextParser::EndCodeText()
{
    // The code element itself is the open object once its text has begun.
    auto isCode = [](xmlNodePtr node) {
        const char* name = node != nullptr ? CXmlLibWrapper::GetName(node) : nullptr;
        return name != nullptr && (std::strcmp(name, "Barcode") == 0 || std::strcmp(name, "IDMatrix") == 0);
    };
    const bool inCode = m_iTextState == kStateBarcode || m_iTextState == kStateIdMatrix || isCode(m_pObjectNode) ||
                        (m_pObjectNode != nullptr && (CXmlLibWrapper::FindChild(m_pObjectNode, "Barcode") != nullptr ||
                                                      CXmlLibWrapper::FindChild(m_pObjectNode, "IDMatrix") != nullptr));
    if (!inCode)
        return;
    // The plain reader starts the next text as a line of its own at the pen.
    m_iTextState = kStateField;
    m_iPendingLineEnds = 0;
    m_fTextX = m_pContext->m_fCurrentX;
    m_fTextY = m_pContext->m_fCurrentY;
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
    CParser::ParseLine();
    const auto [uid, name] = ReadObjectHead(again);
    const Points points = ReadPoints(again);
    xmlNodePtr object = MakeGraphObject(uid, name);
    WritePoints(Child(object, "Polyline"), points);
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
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
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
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
    float cx = 0.0f, cy = 0.0f;
    if (again.Comma() && again.Number(cx)) {
        again.Comma();
        again.Number(cy);
    }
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

void CXmlTemplateTextParser::ParseLogo()
{
    Rewind again(*this);
    CParser::ParseLogo();
    const auto [uid, name] = ReadObjectHead(again);
    std::string logoName;
    again.String(logoName);
    float numbers[4] = {};
    if (again.Comma()) {
        std::string dynamicName;
        if (!again.String(dynamicName)) {
            // The numbers directly behind the name; the dynamic form has none.
            for (int i = 0; i < 4; ++i) {
                if (i > 0 && !again.Comma())
                    break;
                if (!again.Number(numbers[i]))
                    break;
            }
        }
    }
    const CParseContext& ctx = *m_pContext;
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
    WriteFillNode(logo, "LogoFill");
    EndClosedShape();
}
