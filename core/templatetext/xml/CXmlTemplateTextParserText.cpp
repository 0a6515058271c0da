// Text pieces as data-tree elements: text fields, rings, code texts, lines and
// fragments, and the pending line ends of EOL.
//
// A piece goes where the plain reader puts it: with the drawing path it joins.
// The data of an open code are the pieces on the code's path; a piece on the
// path of the current line is the next fragment of that line; a piece on a new
// line is the next line of the current text object when an EOL of that object
// led there (same feed, height and start as the written text will have);
// anything else is a text object of its own, placed where the piece starts.
// Where the written text could not lay such a piece out as the plain reader
// does (a cut through a block whose lines share a width), the text is refused.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/DateFormatWords.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/Guid.h"
#include "core/persist/STLpIntVector.h"
#include "core/templatetext/xml/ITemplateJobs.h"
#include "core/templatetext/xml/VariableIds.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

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
    const char* own = node != nullptr ? CXmlLibWrapper::GetName(node) : nullptr;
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

// The block a line belongs to: its first line.
const CLinePath* BlockOf(const CLinePath& line) { return line.GetFirst() != nullptr ? line.GetFirst() : &line; }

// A line that lays out on its own wherever its block begins: left, without
// width limit or anchor.
bool LaysOutAlone(const CLinePath& line)
{
    return line.GetAlignment() == CLinePath::kLeft && line.GetWidthLimit() == 0.0f && !line.IsFixedWidth() &&
           line.GetAnchor().m_iFirst == 0 && line.GetAnchor().m_iSecond == 0;
}

}  // namespace

CXmlTemplateTextParser::Settings CXmlTemplateTextParser::TakeSettings(bool code) const
{
    const CParseContext& ctx = *m_pContext;
    Settings s;
    s.parameter = ctx.m_Parameter.GetIndex();
    s.second = ctx.m_SecondParameter.GetIndex();
    s.z = ctx.m_iZOffset;
    s.cell = ctx.m_iCellIndex;
    s.cellCounter = ctx.m_iCellCounter;
    s.fill = ctx.m_FillRecord.Get();
    s.layer = ctx.m_pLayerRecord;
    const CTransMatrix& m = ctx.m_Transform;
    const float values[6] = {m.a11, m.a12, m.a21, m.a22, m.tx, m.ty};
    std::copy(values, values + 6, s.transform);
    s.spacing = ctx.m_fSpacing;
    s.feed = ctx.m_fLineFeed;
    s.fieldWidth = ctx.m_fFieldWidth;
    s.fixedWidth = ctx.m_bFixedWidth;
    s.anchorH = ctx.m_Anchor.m_iFirst;
    s.anchorV = ctx.m_Anchor.m_iSecond;
    s.ringSide = ctx.m_iRingSide;
    s.ringX = ctx.m_RingCentre.x;
    s.ringY = ctx.m_RingCentre.y;
    s.ringStart = ctx.m_fRingStartAngle;
    s.ringEnd = ctx.m_fRingEndAngle;
    if (const char* component = GetComponentName())
        s.component = component;
    if (ctx.m_ComponentName)
        s.cellComponent = *ctx.m_ComponentName;
    if (code) {
        s.font = ctx.m_pFont;
        s.height = ctx.m_fHeight;
        s.alignment = ctx.m_iAlignment;
    }
    return s;
}

void CXmlTemplateTextParser::Refuse(const char* reason, const std::string& detail)
{
    m_Refusal = reason;
    std::string line = "The data tree cannot hold this template: " + m_Refusal;
    if (!detail.empty())
        line += " (" + detail + ")";
    std::fputs((line + "\n").c_str(), stdout);
    Error(kErrArgument);
}

void CXmlTemplateTextParser::EndText()
{
    m_pLinePath = nullptr;
    m_pChainHead = nullptr;
    m_pTextNode = nullptr;
    m_bLineEndHeld = false;
    m_iPendingLineEnds = 0;
    if (m_pObjectNode != nullptr && m_pObjectNode != m_pBlockObject && !NameIs(m_pObjectNode, "Barcode") &&
        !NameIs(m_pObjectNode, "IDMatrix"))
        m_pObjectNode = nullptr;
}

void CXmlTemplateTextParser::DropEmptyBlockObject()
{
    xmlNodePtr object = m_pBlockObject;
    m_pBlockObject = nullptr;
    if (object == nullptr || CXmlLibWrapper::FindChild(object, "TextField") != nullptr ||
        CXmlLibWrapper::FindChild(object, "Ring") != nullptr)
        return;
    // Nothing of it is drawn: neither it nor its reference stays.
    char* id = CXmlLibWrapper::GetProp(object, "ID");
    const std::string uid = id != nullptr ? id : "";
    CXmlLibWrapper::Free(id);
    if (m_pLayerObjectsNode != nullptr)
        for (xmlNodePtr refs = CXmlLibWrapper::GetChildren(m_pLayerObjectsNode); refs != nullptr;
             refs = CXmlLibWrapper::GetNext(refs)) {
            xmlNodePtr ref = CXmlLibWrapper::FindChild(refs, "GraphObjectRef");
            char* text = ref != nullptr ? CXmlLibWrapper::GetContent(ref) : nullptr;
            const bool same = text != nullptr && uid == text;
            CXmlLibWrapper::Free(text);
            if (same) {
                CXmlLibWrapper::UnlinkNode(refs);
                CXmlLibWrapper::FreeNode(refs);
                break;
            }
        }
    if (m_pBlockCell != nullptr)
        for (xmlNodePtr entry = CXmlLibWrapper::GetChildren(m_pBlockCell); entry != nullptr;
             entry = CXmlLibWrapper::GetNext(entry)) {
            char* text = CXmlLibWrapper::GetContent(entry);
            const bool same = text != nullptr && uid == text;
            CXmlLibWrapper::Free(text);
            if (same) {
                CXmlLibWrapper::UnlinkNode(entry);
                CXmlLibWrapper::FreeNode(entry);
                break;
            }
        }
    m_pBlockCell = nullptr;
    CXmlLibWrapper::UnlinkNode(object);
    CXmlLibWrapper::FreeNode(object);
    if (m_pObjectNode == object)
        m_pObjectNode = nullptr;
}

void CXmlTemplateTextParser::RegisterDynamic(PDynamic* field)
{
    CParser::RegisterDynamic(field);
    // The job lists the fields layer by layer, each layer's in the order read.
    const qx::LayerRecord* layer = m_pContext->m_pLayerRecord;
    m_Registered.push_back({field, layer != nullptr ? layer->m_iMSeq : 0, {}});
    if (m_bInIdMatrix)
        return;
    PlacePiece(field);
    m_iPendingLineEnds = 0;
    m_bJoinNextCodePiece = false;
}

void CXmlTemplateTextParser::PlacePiece(PDynamic* field)
{
    AdoptOrderVariableId(field);
    if (field->GetType() == 'L') {
        // A dynamic logo's field: a text object of its own, which the writer
        // refuses for want of a Variable (the logo element has no place for
        // the field's name).
        EndText();
        m_pObjectNode = nullptr;
        OpenTextField(false);
        OpenLine();
        WriteFragment(field);
        EndText();
        return;
    }
    // Fields of one name are one Variable of the data tree: written back, each
    // would say what the first says. A date or time has a Variable per format
    // (their IDs are settled at the end).
    if (const char* name = field->GetName()) {
        const auto first = m_FieldNames.find(name);
        if (first != m_FieldNames.end() && first->second != field && !qx::MayDeriveVariable(*field) &&
            qx::FieldDefinition(*first->second) != qx::FieldDefinition(*field))
            Refuse(kRefuseFieldsOfOneName, name);
    }
    // The data tree keeps a shift's rows; its first text it takes from the last row.
    // It names a row's weekday Monday to Sunday, or every day without weekdays.
    if (const auto* shift = dynamic_cast<const CShift*>(field)) {
        const auto& codes = shift->GetShiftCodes();
        if (!codes.empty() && codes.front().GetText() != codes.back().GetText())
            Refuse(kRefuseShiftFirst);
        for (std::size_t i = 1; i < codes.size(); ++i) {
            const int day = codes[i].GetWeekday();
            if (shift->GetWeekdayMode() ? (day < 1 || day > 7) : day != 0)
                Refuse(kRefuseShiftWeekday);
        }
    }
    // It keeps a date's or time's format as six words, and its offsets in one
    // unit (a date's hours being its day change).
    if (const auto* date = dynamic_cast<const CDate*>(field)) {
        const bool time = date->GetType() == 'T';
        if (!qx::FormatWordsHoldAll(date->GetItems(), date->GetItemCount(), time))
            Refuse(kRefuseDateFormat);
        const CDateOffset& o = date->GetOffsets();
        const int units = time ? (o.hours != 0) + (o.minutes != 0) + (o.seconds != 0)
                               : (o.years != 0) + (o.months != 0) + (o.days != 0 || o.weeks != 0);
        const bool others = time ? (o.years != 0 || o.months != 0 || o.days != 0 || o.weeks != 0)
                                 : (o.minutes != 0 || o.seconds != 0);
        if (units > 1 || others)
            Refuse(kRefuseDateOffsets);
    }
    const PDrawingPath* path = m_pContext->m_DrawingPath.Get();
    if (path != nullptr && path == m_pCodePath) {
        PlaceCodePiece(field);
        return;
    }
    if (path == nullptr || (path->GetPathKind() != qx::PathKind::Line && path->GetPathKind() != qx::PathKind::Circle))
        Refuse(kRefuseEmptyPiece);
    if (path == m_pLinePath && m_iTextState == kStateFragment && TakeSettings(false) == m_ObjectSettings) {
        m_fLastPieceHeight = m_pContext->m_fHeight;
        WriteFragment(field);
        return;
    }
    if (m_bLineEndHeld && IsNextLine(*path)) {
        m_bLineEndHeld = false;
        m_pLinePath = path;
        m_PathsWithText.insert(path);
        if (m_iTextState != kStateLine || !NameIs(m_pTextNode, path->GetPathKind() == qx::PathKind::Circle
                                                                 ? "RingText"
                                                                 : "TextFieldText"))
            Refuse(kRefuseTextPlace, "a line without its block");
        OpenLine();
        m_fLastPieceHeight = m_pContext->m_fHeight;
        WriteFragment(field);
        return;
    }
    StartTextObject(*path, *field);
    m_fLastPieceHeight = m_pContext->m_fHeight;
    WriteFragment(field);
}

bool CXmlTemplateTextParser::IsNextLine(const PDrawingPath& path) const
{
    const CParseContext& ctx = *m_pContext;
    if (m_PathsWithText.count(&path) != 0 || TakeSettings(false) != m_ObjectSettings)
        return false;
    if (path.GetPathKind() == qx::PathKind::Circle)
        return m_pChainHead == nullptr && ctx.m_fRingRadius == m_fNextRadius;
    const auto& line = static_cast<const CLinePath&>(path);
    return BlockOf(line) == m_pChainHead && line.GetStart().x == m_fNextX && line.GetStart().y == m_fNextY;
}

void CXmlTemplateTextParser::StartTextObject(const PDrawingPath& path, const PDynamic& piece)
{
    const CParseContext& ctx = *m_pContext;
    const bool ring = path.GetPathKind() == qx::PathKind::Circle;
    const bool started = m_PathsWithText.count(&path) != 0;  // the piece goes on a line begun before
    const auto* line = ring ? nullptr : static_cast<const CLinePath*>(&path);
    if (ring && started)
        Refuse(kRefuseTextPlace, "a ring text cut apart");
    // A line that begins a block of its own in the written text: unless it
    // did so for the plain reader too, it and its block must lay out alone.
    if (line != nullptr && (started || BlockOf(*line) != line)) {
        const bool plainContext = ctx.m_iAlignment == CLinePath::kLeft && ctx.m_fFieldWidth == 0.0f &&
                                  ctx.m_bFixedWidth == 0 && ctx.m_Anchor.m_iFirst == 0 && ctx.m_Anchor.m_iSecond == 0;
        if (!LaysOutAlone(*line) || !plainContext)
            Refuse(kRefuseTextPlace, "a text block cut apart");
        m_CutBlocks.insert(BlockOf(*line));
    }
    RefuseUncarriedState();
    m_pLinePath = nullptr;
    m_pTextNode = nullptr;
    m_bLineEndHeld = false;
    // The object BEG_TEXTCOMP made takes its first text; any further one in
    // the block, and a free text, get one of their own.
    if (m_pBlockObject != nullptr && m_BlockCell == std::pair(ctx.m_iCellIndex, ctx.m_iCellCounter)) {
        m_pObjectNode = m_pBlockObject;
        m_pBlockObject = nullptr;
        m_pBlockCell = nullptr;
    } else {
        // (A block begun in another cell than its text: the text is the
        // cell's; the empty object goes.)
        DropEmptyBlockObject();
        m_pBlockObject = nullptr;
        MakeGraphObject(NewGuidId(), std::string());
    }
    m_fTextX = ctx.m_fCurrentX;
    m_fTextY = ctx.m_fCurrentY;
    m_fObjectX = m_fTextX;
    if (ring)
        OpenRing();
    else
        OpenTextField(ctx.m_bFixedWidth != 0);
    xmlNodePtr block = m_pTextNode;
    if (line != nullptr) {
        const STLpIntVector* records = piece.GetPaths();
        const PPath* first = started && records != nullptr && records->Count() > 0 ? records->GetPtrAt<PPath>(0) : nullptr;
        if (started && first == nullptr)
            Refuse(kRefuseTextPlace, "a text without glyphs in a line");
        m_Places.push_back(
            {CXmlLibWrapper::FindChild(block, "TextX"), CXmlLibWrapper::FindChild(block, "TextY"), line, first});
    }
    m_ObjectSettings = TakeSettings(false);
    m_pChainHead = line != nullptr ? BlockOf(*line) : nullptr;
    m_pLinePath = &path;
    m_PathsWithText.insert(&path);
    OpenLine();
}

void CXmlTemplateTextParser::PlaceCodePiece(PDynamic* field)
{
    if (TakeSettings(true) != m_CodeSettings)
        Refuse(kRefuseCodeSettings);
    if (m_bJoinNextCodePiece) {
        m_bJoinNextCodePiece = false;
        if (JoinCodePiece(*field))
            return;
    }
    if (NameIs(m_pCodeNode, "IDMatrix")) {
        WriteIdMatrixToken(field);
        return;
    }
    // The code's text is its own, whatever text object came between.
    if (m_pCodeLine == nullptr) {
        OpenTextBlock(m_pCodeNode, "BCodeText");
        OpenLine();
        m_pCodeLine = m_pTextNode;
    }
    m_pTextNode = m_pCodeLine;
    WriteFragment(field);
}

bool CXmlTemplateTextParser::JoinCodePiece(const PDynamic& field)
{
    // The last token of the code's data, a constant text, takes the line.
    if (!IsConstantPiece(field))
        return false;
    xmlNodePtr last = nullptr;
    if (NameIs(m_pCodeNode, "IDMatrix")) {
        xmlNodePtr data = CXmlLibWrapper::FindChild(m_pCodeNode, "IDMatrixText");
        for (xmlNodePtr token = data != nullptr ? CXmlLibWrapper::GetChildren(data) : nullptr; token != nullptr;
             token = CXmlLibWrapper::GetNext(token))
            if (NameIs(token, "IDMToken"))
                last = CXmlLibWrapper::FindChild(token, "IDMTextToken");
    } else if (m_pCodeLine != nullptr) {
        for (xmlNodePtr fragment = CXmlLibWrapper::GetChildren(m_pCodeLine); fragment != nullptr;
             fragment = CXmlLibWrapper::GetNext(fragment))
            if (NameIs(fragment, "TextFragment")) {
                xmlNodePtr token = CXmlLibWrapper::FindChild(fragment, "Token");
                last = token != nullptr ? CXmlLibWrapper::FindChild(token, "TextToken") : nullptr;
            }
    }
    if (last == nullptr)
        return false;
    char* before = CXmlLibWrapper::GetContent(last);
    const char* text = field.GetValue();
    const std::string joined = std::string(before != nullptr ? before : "") + "\n" + (text != nullptr ? text : "");
    CXmlLibWrapper::Free(before);
    CXmlLibWrapper::SetContent(last, joined.c_str());
    return true;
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
    // The width acts whatever the alignment: an anchor places the block by it, and a line
    // longer than it is squeezed into it. Written as "0" for a left-aligned line, the text
    // came back placed by its own width.
    Child(field, "FieldWidth", qx::Format4(ctx.m_fFieldWidth));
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
    if (alignment < 0 || alignment > 4)
        Refuse(kRefuseAlignment);
    // FIT (0) too: the writer takes every word of ALIGN.
    static const char* const kWords[] = {"Fit", "Left", "Right", "Center", "Block"};
    Child(line, "Align", kWords[alignment]);
    m_pTextNode = line;
    m_iTextState = kStateFragment;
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
        NoteVariableToken(field, Child(token, "VariableID", id != nullptr ? id : ""));
    }
    m_iTextState = kStateFragment;
}

void CXmlTemplateTextParser::WriteIdMatrixToken(PDynamic* field)
{
    xmlNodePtr data = CXmlLibWrapper::FindChild(m_pCodeNode, "IDMatrixText");
    if (data == nullptr)
        data = Child(m_pCodeNode, "IDMatrixText");
    xmlNodePtr token = Child(data, "IDMToken");
    if (!NewId(token))
        Error(kErrArgument);
    if (IsConstantPiece(*field)) {
        const char* text = field->GetValue();
        Child(token, "IDMTextToken", text != nullptr ? text : "");
    } else {
        const char* id = field->GetUuid();
        NoteVariableToken(field, Child(token, "IDMVariableID", id != nullptr ? id : ""));
    }
}

void CXmlTemplateTextParser::NoteVariableToken(const PDynamic* field, xmlNodePtr node)
{
    for (auto it = m_Registered.rbegin(); it != m_Registered.rend(); ++it)
        if (it->field == field) {
            it->tokens.push_back(node);
            return;
        }
}

void CXmlTemplateTextParser::SettleVariableIds()
{
    // The job's fields stand layer by layer (the sequence of marking), each
    // layer's in the order read: the place of each field there.
    std::vector<const Registered*> order;
    for (const Registered& entry : m_Registered)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const Registered* a, const Registered* b) { return a->sequence < b->sequence; });
    const qx::ITemplateJobs* jobs = qx::GetTemplateJobs();
    std::map<std::string, const PDynamic*> firstOfName;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const Registered& entry = *order[position];
        PDynamic& field = *entry.field;
        const char* name = field.GetName();
        // A field without name is found by its place among the job's fields.
        if (name == nullptr && !entry.tokens.empty() && jobs != nullptr)
            jobs->AdoptVariableIdAt(m_pContext->m_pDatabase, m_TemplateName, position, field);
        const char* uuid = field.GetUuid();
        std::string id = uuid != nullptr ? uuid : "";
        if (name != nullptr) {
            const auto [first, added] = firstOfName.emplace(name, &field);
            if (!added && qx::MayDeriveVariable(field) &&
                qx::FieldDefinition(*first->second) != qx::FieldDefinition(field))
                id = qx::DerivedVariableId(id, field);
        }
        for (xmlNodePtr token : entry.tokens)
            CXmlLibWrapper::SetContent(token, id.c_str());
    }
}

void CXmlTemplateTextParser::PlaceLineEndMarker()
{
    CPrompt marker;
    marker.SetType('E');
    WriteFragment(&marker);
}

void CXmlTemplateTextParser::ParseEol() { HandleLineEnd(false); }

void CXmlTemplateTextParser::TextLineEnd() { HandleLineEnd(true); }

void CXmlTemplateTextParser::HandleLineEnd(bool inText)
{
    // The base's own line end: EOL's, or a line feed inside a quoted text.
    auto base = [this, inText] {
        if (inText)
            CParser::TextLineEnd();
        else
            CParser::ParseEol();
    };
    CParseContext& ctx = *m_pContext;
    const PDrawingPath* open = ctx.m_DrawingPath.Get();
    if (m_pCodePath != nullptr && open == m_pCodePath) {
        // A line end in a barcode's data: the next line of its text (a
        // composite code's parts are lines). A 2-D code takes its data as one
        // run: the pen moves, the data go on.
        const bool barcode = NameIs(m_pCodeNode, "Barcode");
        if (barcode && TakeSettings(true) != m_CodeSettings)
            Refuse(kRefuseCodeSettings);
        base();
        if (inText) {
            // The text's next line stays in its token, line feed and all: as
            // EOL it would count for a composite code's parts.
            m_bJoinNextCodePiece = true;
            return;
        }
        if (!barcode)
            return;
        // Every line end of the data is kept: each one opens the next line
        // at once (the written text has one EOL between lines), since a
        // composite code counts them to tell its parts and to hold its place.
        if (m_pCodeLine == nullptr) {
            OpenTextBlock(m_pCodeNode, "BCodeText");
            OpenLine();
            PlaceLineEndMarker();  // the first line (empty) carries the text settings
        } else {
            m_pTextNode = CXmlLibWrapper::GetParent(m_pCodeLine);
        }
        OpenLine();
        m_pCodeLine = m_pTextNode;
        return;
    }
    // The written text's EOL feeds with the block's feed from the last
    // piece's height back to the block's x: the plain reader's must have done
    // the same from where the line (or the EOL before) left the pen.
    const bool closesLine = open != nullptr && open == m_pLinePath && ctx.m_fHeight == m_fLastPieceHeight;
    const bool afterLineEnd =
        open == nullptr && m_bLineEndHeld && ctx.m_fCurrentX == m_fNextX && ctx.m_fCurrentY == m_fNextY;
    const bool held = m_pTextNode != nullptr && (closesLine || afterLineEnd) &&
                      ctx.m_fLineFeed == m_ObjectSettings.feed && ctx.m_fStartX == m_fObjectX &&
                      TakeSettings(false) == m_ObjectSettings;
    base();
    if (!held) {
        EndText();
        return;
    }
    m_bLineEndHeld = true;
    m_fNextX = ctx.m_fCurrentX;
    m_fNextY = ctx.m_fCurrentY;
    m_fNextRadius = ctx.m_fRingRadius;
    ++m_iPendingLineEnds;
    m_iTextState = kStateLine;
    if (NameIs(m_pTextNode, "TextLine"))
        m_pTextNode = CXmlLibWrapper::GetParent(m_pTextNode);
    if (m_iPendingLineEnds > 1) {
        // The line between two EOLs is empty; it keeps the height it was fed with.
        OpenLine();
        PlaceLineEndMarker();
        m_fLastPieceHeight = ctx.m_fHeight;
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
        uid = ctx.m_SecondText ? *ctx.m_SecondText : NewGuidId();
    DropEmptyBlockObject();
    EndText();
    MakeGraphObject(uid, name);
    m_pBlockObject = m_pObjectNode;
    m_pBlockCell = m_bInMatrix ? m_pCellNode : nullptr;
    m_BlockCell = {ctx.m_iCellIndex, ctx.m_iCellCounter};
    m_pTextNode = nullptr;
    if (m_iTextState != kStateRing && m_iTextState != kStateFixedWidth)
        m_iTextState = kStateField;
}

void CXmlTemplateTextParser::ParseEndTextComp()
{
    if (m_iPendingLineEnds > 0 && m_bLineEndHeld && m_pTextNode != nullptr) {
        // The EOL before END_TEXTCOMP: an empty last line.
        OpenLine();
        PlaceLineEndMarker();
    }
    m_iPendingLineEnds = 0;
    CParser::ParseEndTextComp();
    DropEmptyBlockObject();
    EndText();
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_iTextState = kStateField;
    m_pObjectNode = nullptr;
    m_pTextNode = nullptr;
}

void CXmlTemplateTextParser::AfterStatements()
{
    DropEmptyBlockObject();
    SettleVariableIds();
    // A block of the plain reader that the elements cut in parts lays out
    // the same in parts only when each of its lines lays out alone.
    for (const CLinePath* first : m_CutBlocks)
        for (const CLinePath* line = first; line != nullptr; line = line->GetNext())
            if (!LaysOutAlone(*line))
                Refuse(kRefuseTextPlace, "a text block cut apart");
    // Lines are finished now: each text object begins where its first line
    // (the part of it that is the object's) begins.
    for (const Place& place : m_Places) {
        if (place.x == nullptr || place.y == nullptr)
            continue;
        CPointF start = place.line->GetStart();
        if (place.record != nullptr) {
            // The object's text began inside a line of the plain reader.
            const STLpIntVector* records = place.line->GetPaths();
            int index = -1;
            for (int i = 0; records != nullptr && i < records->Count() && index < 0; ++i)
                if (records->GetPtrAt<PPath>(i) == place.record)
                    index = i;
            if (!place.line->GetStartOf(index, start))
                Refuse(kRefuseTextPlace, "a text whose first glyph is not placed");
        }
        CXmlLibWrapper::SetContent(place.x, qx::Format4(start.x).c_str());
        CXmlLibWrapper::SetContent(place.y, qx::Format4(start.y).c_str());
    }
}
