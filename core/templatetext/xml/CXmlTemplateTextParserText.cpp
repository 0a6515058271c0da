// Text pieces as data-tree elements: text fields, rings, code texts, lines and
// fragments, and the pending line ends of EOL.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/Guid.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

#include <cstring>

namespace {

bool IsLineEndMarker(const PDynamic& field) { return field.GetType() == 'E'; }

// A constant text: a prompt of kind 'C' without a name that is not a shift.
bool IsConstantPiece(const PDynamic& field)
{
    return field.GetType() == 'C' && field.GetName() == nullptr && dynamic_cast<const CShift*>(&field) == nullptr &&
           dynamic_cast<const CPrompt*>(&field) != nullptr;
}

bool NameIs(xmlNodePtr node, const char* name)
{
    const char* own = CXmlLibWrapper::GetName(node);
    return own != nullptr && std::strcmp(own, name) == 0;
}

// LINE and POLYGON leave their graph object current; a text that follows
// gets an object of its own, since a graph object holds one kind element.
bool HoldsShape(xmlNodePtr object)
{
    return CXmlLibWrapper::FindChild(object, "Polyline") != nullptr ||
           CXmlLibWrapper::FindChild(object, "Polygon") != nullptr;
}

bool NewId(xmlNodePtr node) { return CXmlLibWrapper::NewProp(node, "ID", NewGuidId().c_str()) != nullptr; }

}  // namespace

void CXmlTemplateTextParser::RegisterDynamic(PDynamic* field)
{
    CParser::RegisterDynamic(field);
    if (m_bInIdMatrix)
        return;
    PlacePiece(field);
    m_iPendingLineEnds = 0;
}

void CXmlTemplateTextParser::PlacePiece(PDynamic* field)
{
    AdoptOrderVariableId(field);
    switch (m_iTextState) {
    case kStateField:
    case kStateFixedWidth:
        OpenTextField(m_iTextState == kStateFixedWidth);
        break;
    case kStateRing:
        OpenRing();
        break;
    case kStateBarcode: {
        const int most = m_bPositionHold ? 2 : 1;
        if (m_iCodeTextCounter > most) {
            m_iCodeTextCounter = 1;
            OpenTextField(true);
        } else {
            OpenTextBlock(m_pObjectNode, "BCodeText");
        }
        ++m_iCodeTextCounter;
        break;
    }
    case kStateIdMatrix:
        WriteIdMatrixToken(field);
        return;
    case kStateLine:
        break;
    case kStateFragment:
        WriteFragment(field);
        return;
    default:
        Error(kErrArgument);
    }
    OpenLine();
    WriteFragment(field);
}

void CXmlTemplateTextParser::OpenTextField(bool fixedWidth)
{
    if (m_pObjectNode == nullptr || HoldsShape(m_pObjectNode)) {
        // A free text opens a graph object of its own.
        MakeGraphObject(NewGuidId(), std::string());
    }
    const CParseContext& ctx = *m_pContext;
    xmlNodePtr field = Child(m_pObjectNode, "TextField");
    Child(field, "FixedWidth", qx::TrueFalse(fixedWidth));
    const bool widthUsed = ctx.m_bFixedWidth != 0 || ctx.m_iAlignment != 1;
    Child(field, "FieldWidth", widthUsed ? qx::Format4(ctx.m_fFieldWidth) : std::string("0"));
    static const char* const kHorizontal[] = {"LEFT", "MIDDLE", "RIGHT"};
    static const char* const kVertical[] = {"BOTTOM", "MIDDLE", "TOP"};
    const int h = ctx.m_Anchor.m_iFirst, v = ctx.m_Anchor.m_iSecond;
    if (!CXmlLibWrapper::NewChild(field, "TextAnchorH", h >= 1 && h <= 3 ? kHorizontal[h - 1] : "LEGACY") ||
        !CXmlLibWrapper::NewChild(field, "TextAnchorV", v >= 1 && v <= 3 ? kVertical[v - 1] : "LEGACY"))
        Error(kErrArc);
    OpenTextBlock(field, "TextFieldText");
}

void CXmlTemplateTextParser::OpenRing()
{
    if (m_pObjectNode == nullptr || HoldsShape(m_pObjectNode))
        MakeGraphObject(NewGuidId(), std::string());
    const CParseContext& ctx = *m_pContext;
    xmlNodePtr ring = Child(m_pObjectNode, "Ring");
    Child(ring, "RingX", qx::Format4(ctx.m_RingCentre.x));
    Child(ring, "RingY", qx::Format4(ctx.m_RingCentre.y));
    Child(ring, "Radius", qx::Format4(ctx.m_fRingRadius));
    Child(ring, "StartAngle", qx::Format4(ctx.m_fRingStartAngle / qx::kXmlDegree));
    Child(ring, "EndAngle", qx::Format4(ctx.m_fRingEndAngle / qx::kXmlDegree));
    Child(ring, "RingInscribtion", ctx.m_iRingSide != 0 ? "outside" : "inside");
    OpenTextBlock(ring, "RingText");
}

void CXmlTemplateTextParser::OpenTextBlock(xmlNodePtr parent, const char* name)
{
    const CParseContext& ctx = *m_pContext;
    xmlNodePtr block = Child(parent, name);
    Child(block, "TextX", qx::Format4(m_fTextX));
    Child(block, "TextY", qx::Format4(m_fTextY));
    WriteFillNode(block, "TextFill");
    Child(block, "Spacing", qx::FormatFixed(ctx.m_fSpacing, 6));
    Child(block, "LineSpace", qx::FormatFixed(ctx.m_fLineFeed, 6));
    m_pTextNode = block;
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
}

void CXmlTemplateTextParser::OpenLine()
{
    xmlNodePtr line = Child(m_pTextNode, "TextLine");
    if (!NewId(line))
        Error(kErrArgument);
    const int alignment = m_pContext->m_iAlignment;
    Child(line, "Align", alignment == 2 ? "Right" : alignment == 3 ? "Center" : alignment == 4 ? "Block" : "Left");
    m_pTextNode = line;
}

void CXmlTemplateTextParser::WriteFragment(PDynamic* field)
{
    const CParseContext& ctx = *m_pContext;
    xmlNodePtr fragment = Child(m_pTextNode, "TextFragment");
    if (!NewId(fragment))
        Error(kErrArgument);
    xmlNodePtr format = Child(fragment, "TextFormat");
    Child(format, "TextFont", m_SystemFontName ? *m_SystemFontName : std::string("STAND-1L"));
    Child(format, "Size", qx::Format4(ctx.m_fHeight));
    xmlNodePtr token = Child(fragment, "Token");
    if (IsLineEndMarker(*field)) {
        Child(token, "TextToken");
        m_pTextNode = CXmlLibWrapper::GetParent(m_pTextNode);
        m_iTextState = kStateLine;
        return;
    }
    if (IsConstantPiece(*field)) {
        const char* text = field->GetValue();
        Child(token, "TextToken", text != nullptr ? text : "");
    } else {
        const char* id = field->GetUuid();
        Child(token, "VariableID", id != nullptr ? id : "");
    }
    m_iTextState = kStateFragment;
}

void CXmlTemplateTextParser::WriteIdMatrixToken(PDynamic* field)
{
    if (m_pTextNode == nullptr || !NameIs(m_pTextNode, "IDMatrixText"))
        m_pTextNode = Child(m_pObjectNode, "IDMatrixText");
    xmlNodePtr token = Child(m_pTextNode, "IDMToken");
    if (!NewId(token))
        Error(kErrArgument);
    if (IsConstantPiece(*field)) {
        const char* text = field->GetValue();
        Child(token, "IDMTextToken", text != nullptr ? text : "");
    } else {
        const char* id = field->GetUuid();
        Child(token, "IDMVariableID", id != nullptr ? id : "");
    }
}

void CXmlTemplateTextParser::PlaceLineEndMarker()
{
    CPrompt marker;
    marker.SetType('E');
    PlacePiece(&marker);
}

void CXmlTemplateTextParser::ParseEol()
{
    CParser::ParseEol();
    ++m_iPendingLineEnds;
    if (m_pTextNode == nullptr) {
        if (m_pObjectNode == nullptr)
            Error(kErrArgument);
        PlaceLineEndMarker();
        return;
    }
    m_iTextState = kStateLine;
    if (NameIs(m_pTextNode, "TextLine")) {
        m_pTextNode = CXmlLibWrapper::GetParent(m_pTextNode);
    } else if (!NameIs(m_pTextNode, "TextComponent") && !NameIs(m_pTextNode, "TextFieldText") &&
               !NameIs(m_pTextNode, "RingText") && !NameIs(m_pTextNode, "BCodeText")) {
        Error(kErrArgument);
    }
    if (m_iPendingLineEnds > 1) {
        PlaceLineEndMarker();
        --m_iPendingLineEnds;
    }
}

void CXmlTemplateTextParser::ParseBegTextComp()
{
    Rewind again(*this);
    CParser::ParseBegTextComp();
    again.Again();
    const CParseContext& ctx = *m_pContext;
    std::string uid, name;
    if (again.Open()) {
        const std::string reread = again.Uid();
        uid = ctx.m_SecondText ? *ctx.m_SecondText : reread;
        name = again.Name();
    }
    if (uid.empty())
        uid = NewGuidId();
    MakeGraphObject(uid, name);
    m_pTextNode = nullptr;
    if (m_iTextState != kStateRing && m_iTextState != kStateFixedWidth)
        m_iTextState = kStateField;
}

void CXmlTemplateTextParser::ParseEndTextComp()
{
    if (m_iPendingLineEnds > 0) {
        m_iTextState = kStateLine;
        if (m_pTextNode != nullptr)
            PlaceLineEndMarker();
        m_iPendingLineEnds = 0;
    }
    CParser::ParseEndTextComp();
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_iTextState = kStateField;
    m_pObjectNode = nullptr;
    m_pTextNode = nullptr;
}
