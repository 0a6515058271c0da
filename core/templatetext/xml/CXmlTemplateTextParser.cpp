// The frame of the element writer: target, template properties, layers, the
// graph object frame, fill nodes, matrices and the result lists.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/barcode/CBarcodePath.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/Guid.h"
#include "core/persist/Utf.h"
#include "core/persist/XmlChars.h"
#include "core/persist/XmlTextRule.h"
#include "core/templatetext/Latin1ToUtf8.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <libxml/xmlstring.h>

CXmlTemplateTextParser::CXmlTemplateTextParser(CPerDatabase* database, const char* text, int length)
    : CParser(database, text, length, 1), m_pXml(std::make_unique<CXmlLibWrapper>())
{
}

bool CXmlTemplateTextParser::TakesString(const std::string& content)
{
    // A document keeps strict UTF-8 without the controls XML cannot hold as it
    // is; anything else it would turn into other text (Latin-1 read as such,
    // controls replaced), which no longer reads as the same template.
    if (qx::ToXmlText(content) == content)
        return true;
    m_Refusal = kRefuseString;
    std::fputs(("The data tree cannot hold this template: " + m_Refusal + "\n").c_str(), stdout);
    return false;
}

CXmlTemplateTextParser::~CXmlTemplateTextParser() { DestroyLists(); }

void CXmlTemplateTextParser::SetTarget(xmlNodePtr templateNode, const char* templateName)
{
    if (templateNode == nullptr || templateName == nullptr)
        return;
    m_pTemplateNode = templateNode;
    m_TemplateName = templateName;
    m_pObjectPoolNode = CXmlLibWrapper::FindChild(templateNode, "GraphObjectPool");
}

bool CXmlTemplateTextParser::PrepareTemplateProperties()
{
    xmlNodePtr properties = CXmlLibWrapper::FindChild(m_pTemplateNode, "TemplateProperties");
    if (properties == nullptr)
        return false;
    static const char* const kDefaults[][2] = {
        {"GridCenterX", "0"}, {"GridCenterY", "0"},     {"GridSpaceX", "2"},      {"GridSpaceY", "2"},
        {"GridVisible", "true"}, {"AlignToGrid", "true"}, {"CenterX", "0"},       {"CenterY", "0"},
        {"BoundingBoxMode", "false"}, {"Unit", "mm"},   {"SortingAngle", "0"},    {"SortingOrder", "1"},
    };
    for (const auto& [name, value] : kDefaults)
        if (CXmlLibWrapper::NewChild(properties, name, value) == nullptr)
            return false;
    return true;
}

void CXmlTemplateTextParser::DestroyLists()
{
    CParseContext& ctx = *m_pContext;
    // The context refers into the lists; it must not outlive what it names.
    if (m_pLaserParameterList)
        for (auto& p : *m_pLaserParameterList)
            ctx.ForgetParameterObject(p.get());
    ctx.m_DrawingPath.Refer(nullptr);
    ctx.m_FillRecord.Refer(nullptr);
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    m_pLaserParameterList.reset();
    m_SeedParameters.clear();
    DeleteDynamics();
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (auto* barcode = dynamic_cast<CBarcodePath*>(path.get()))
                barcode->DetachItems();
    DeleteDrawingPaths();
    DeletePathRecords();
    if (m_pPolygroupList) {
        for (auto& item : *m_pPolygroupList) {
            try {
                item.reset();
            } catch (const std::exception&) {
                std::fputs("CGraphParseObjectsBox::DestroyLists delete of pPoly failed\n", stdout);
            }
        }
        m_pPolygroupList.reset();
    }
    m_pFillParameterList.reset();
    m_pSeedFillRecord.reset();
    m_pReferencedList.reset();
}

// --------------------------------------------------------------- elements

namespace {

// Texts of the template (names, uids, scripts) need not be UTF-8: the shared
// rule keeps every byte and the document well-formed.
std::string XmlText(const char* text) { return qx::ToXmlText(text); }

}  // namespace

xmlNodePtr CXmlTemplateTextParser::Child(xmlNodePtr parent, const char* name, const char* text)
{
    const std::string safe = XmlText(text);
    if (text != nullptr)
        text = safe.c_str();
    xmlNodePtr node = parent != nullptr ? CXmlLibWrapper::NewChild(parent, name, text) : nullptr;
    if (node == nullptr)
        Error(kErrArgument);
    return node;
}

xmlNodePtr CXmlTemplateTextParser::Child(xmlNodePtr parent, const char* name, const std::string& text)
{
    return Child(parent, name, text.c_str());
}

xmlNodePtr CXmlTemplateTextParser::RequireChild(xmlNodePtr parent, const char* name)
{
    xmlNodePtr node = CXmlLibWrapper::FindChild(parent, name);
    if (node == nullptr)
        Error(kErrArgument);
    return node;
}

xmlNodePtr CXmlTemplateTextParser::LayerObjectsNode()
{
    const qx::LayerRecord* record = m_pContext->m_pLayerRecord;
    const int number = record != nullptr ? record->m_iNumber : -1;
    xmlNodePtr layers = RequireChild(m_pTemplateNode, "Layers");
    const int key = number == -1 ? 0 : number;
    auto it = m_LayerTable.find(key);
    // A LAYER statement without number is filed under -1 and is current: its
    // objects are its own, not those of a default layer made beside it.
    if (record != nullptr && number == -1 && record->m_bDefined)
        if (auto own = m_LayerTable.find(-1); own != m_LayerTable.end())
            it = own;
    // A number no LAYER statement described names a record the plain reader
    // made with the defaults (the first reference before any LAYER): the
    // default layer holds its objects.
    if (it == m_LayerTable.end())
        it = m_LayerTable.find(0);
    if (it == m_LayerTable.end()) {
        const std::string id = NewGuidId();
        xmlNodePtr layer = Child(layers, "Layer");
        CXmlLibWrapper::NewProp(layer, "Name", "Default Layer");
        CXmlLibWrapper::NewProp(layer, "ID", id.c_str());
        static const char* const kDefaults[][2] = {
            {"LayerRepeat", "1"}, {"Delay", "0"},          {"StartScript", ""}, {"EndScript", ""},
            {"VSeq", "1"},        {"MSeq", "1"},           {"Visible", "true"}, {"Print", "true"},
            {"DefaultIndex", "1"}, {"Color", "0"},         {"Transparency", "255"}, {"Active", "true"},
            {"Locked", "false"},
        };
        for (const auto& [name, value] : kDefaults)
            Child(layer, name, value);
        Child(layer, "GraphObjects");
        it = m_LayerTable.emplace(0, id).first;
    }
    xmlNodePtr layer = CXmlLibWrapper::FindChildByProp(layers, "ID", it->second.c_str());
    return RequireChild(layer, "GraphObjects");
}

xmlNodePtr CXmlTemplateTextParser::MakeGraphObject(const std::string& uid, const std::string& name)
{
    RefuseUncarriedState();
    // The written matrix holds its cells' objects; one in the matrix but in no
    // cell would come out of it (and lose the matrix's uid on its records).
    if (m_bInMatrix && m_pCellNode == nullptr)
        Refuse(kRefuseMatrixObject, uid);
    // The pool holds one object per uid.
    if (CXmlLibWrapper::FindChildByProp(m_pObjectPoolNode, "ID", XmlText(uid.c_str()).c_str()) != nullptr)
        Refuse(kRefuseDuplicateUid, uid);
    m_pLayerObjectsNode = LayerObjectsNode();
    xmlNodePtr object = Child(m_pObjectPoolNode, "GraphObject");
    xmlNodePtr refs = Child(m_pLayerObjectsNode, "GraphObjectRefs");
    if (!CXmlLibWrapper::NewProp(refs, "ID", NewGuidId().c_str()))
        Error(kErrArgument);
    Child(refs, "GraphObjectRef", uid);
    // An object belongs to the cell its records are marked in: the last
    // MATRIXCELL's, until the next one or the end of the matrix (the plain
    // reader does nothing at ENDMATRIXCELL).
    if (m_bInMatrix && m_pCellNode != nullptr)
        Child(m_pCellNode, "GraphObjectID", uid);
    if (!CXmlLibWrapper::NewProp(object, "ID", XmlText(uid.c_str()).c_str()) ||
        !CXmlLibWrapper::NewProp(object, "Name", XmlText(name.c_str()).c_str()))
        Error(kErrArgument);
    WriteParameterIndex(object);
    WriteTransMatrix(object, "TransMatrix");
    m_pObjectNode = object;
    return object;
}

void CXmlTemplateTextParser::WriteTransMatrix(xmlNodePtr parent, const char* name)
{
    const CParseContext& ctx = *m_pContext;
    const CTransMatrix& m = ctx.m_Transform;
    xmlNodePtr node = Child(parent, name);
    Child(node, "a11", qx::FormatFixed(m.a11 / 10000.0, 5));
    Child(node, "a12", qx::FormatFixed(m.a12 / 10000.0, 5));
    Child(node, "a21", qx::FormatFixed(m.a21 / 10000.0, 5));
    Child(node, "a22", qx::FormatFixed(m.a22 / 10000.0, 5));
    Child(node, "tx", qx::FormatFixed(m.tx, 5));
    Child(node, "ty", qx::FormatFixed(m.ty, 5));
    Child(node, "tz", qx::FormatInt(ctx.m_iZOffset));
}

void CXmlTemplateTextParser::WriteFillNode(xmlNodePtr parent, const char* name)
{
    const CParseContext& ctx = *m_pContext;
    xmlNodePtr fill = Child(parent, name);
    const CDrawOptions* record = ctx.m_FillRecord.Get();
    xmlNodePtr outline = nullptr;
    if (record == nullptr) {
        static const char* const kDefaults[][2] = {
            {"FillingActive", "false"}, {"Outline", "true"}, {"OverlappedLine", "false"}, {"FillDirection", "0"},
            {"EdgeDist", "0"}, {"LineSpace", "0.1"}, {"NumberFillCycles", "1"}, {"FillAngle", "0"},
            {"FillParameterIndex", nullptr}, {"FillIndexPSetID", nullptr}, {"FillAccelerationCompBegin", "0.0"},
            {"FillAccelerationCompEnd", "0.0"}, {"FillSort", "false"}, {"FillBidirectional", "true"},
            {"FillMeander", "false"},
        };
        // The second parameter (PARAMETER's second index) is the object's whatever fill is
        // in force: the writer's Parameter line takes it from here.
        for (const auto& [child, value] : kDefaults)
            Child(fill, child,
                  std::strcmp(child, "FillParameterIndex") == 0 ? qx::FormatInt(ctx.m_SecondParameter.GetIndex())
                                                                : std::string(value != nullptr ? value : ""));
        outline = Child(fill, "OutlineParameter");
        Child(outline, "OutlineDist", "0");
        Child(outline, "AccelerationCompBegin", "0.0");
        Child(outline, "AccelerationCompEnd", "0.0");
        return;
    }
    // A laser parameter object as the fill's parameter has no index to write.
    if (ctx.m_SecondParameter.IsObject())
        Error(kErrArgument);
    Child(fill, "FillingActive", qx::TrueFalse(record->m_bFillingActive));
    Child(fill, "Outline", qx::TrueFalse(record->m_bOutline));
    Child(fill, "OverlappedLine", qx::TrueFalse(record->m_bOverlappedLine));
    Child(fill, "FillDirection", qx::FormatFixed(record->m_fFillDirection / qx::kXmlDegree, 2));
    Child(fill, "EdgeDist", qx::Format4(record->m_fEdgeDist / 10000.0));
    Child(fill, "LineSpace", qx::Format4(record->m_fLineSpace / 10000.0));
    // As many passes as the record has: none (an outline only) written as one would hatch it.
    Child(fill, "NumberFillCycles", qx::FormatInt(record->m_iFillCycles));
    Child(fill, "FillAngle", qx::FormatFixed(record->m_fFillAngle / qx::kXmlDegree, 2));
    Child(fill, "FillParameterIndex", qx::FormatInt(ctx.m_SecondParameter.GetIndex()));
    Child(fill, "FillIndexPSetID");
    Child(fill, "FillAccelerationCompBegin", qx::Format4(record->m_fFillExtBegin / 1000.0));
    Child(fill, "FillAccelerationCompEnd", qx::Format4(record->m_fFillExtEnd / 1000.0));
    Child(fill, "FillSort", qx::TrueFalse(record->m_bFillSort));
    Child(fill, "FillBidirectional", qx::TrueFalse(record->m_bFillBidirectional));
    Child(fill, "FillMeander", qx::TrueFalse(record->m_bFillMeander));
    outline = Child(fill, "OutlineParameter");
    Child(outline, "OutlineDist", qx::Format4(record->m_fOutlineDist / 1000.0));
    Child(outline, "AccelerationCompBegin", qx::Format4(record->m_fOutlineExtBegin / 1000.0));
    Child(outline, "AccelerationCompEnd", qx::Format4(record->m_fOutlineExtEnd / 1000.0));
}

void CXmlTemplateTextParser::WritePoints(xmlNodePtr parent, const std::vector<std::pair<float, float>>& points)
{
    std::string text;
    for (const auto& [x, y] : points) {
        if (!text.empty())
            text += ' ';
        text += qx::Format4(x);
        text += ',';
        text += qx::Format4(y);
    }
    Child(parent, "Points", text);
}

// --------------------------------------------------------------- simple overrides

void CXmlTemplateTextParser::CheckOpenCode()
{
    // A barcode's printed text takes the component and the cell in force when
    // its path is finished; the written text finishes it right behind its data.
    // A 2-D code took its cell with its data: finishing it only encodes them.
    if (m_pCodePath == nullptr || m_pContext->m_DrawingPath.Get() != m_pCodePath || m_pCodeNode == nullptr)
        return;
    const char* kind = CXmlLibWrapper::GetName(m_pCodeNode);
    if (kind == nullptr || std::string_view(kind) != "Barcode")
        return;
    const Settings now = TakeSettings(true);
    if (now.component != m_CodeSettings.component || now.cell != m_CodeSettings.cell ||
        now.cellCounter != m_CodeSettings.cellCounter)
        Refuse(kRefuseCodeSettings);
}

void CXmlTemplateTextParser::FinishParse()
{
    CheckOpenCode();
    CParser::FinishParse();
}

void CXmlTemplateTextParser::BeforeStatement(const std::string& keyword)
{
    CheckOpenCode();
    // What no element carries would vanish from the tree. (A projection and a
    // laser parameter object are refused with the first object they reach.)
    static const char* const kWithout[] = {"DOT", "LOGOMCL"};
    for (const char* word : kWithout)
        if (keyword == word)
            Refuse(kRefuseStatement, keyword);
}

void CXmlTemplateTextParser::RefuseUncarriedState()
{
    // A laser parameter object (YAG statements) is no index, and no element
    // keeps a projection.
    if (m_pContext->m_Parameter.IsObject())
        Refuse(kRefuseStatement, "a laser parameter object of a YAG statement");
    if (m_pContext->m_Projection.Get() != nullptr)
        Refuse(kRefuseStatement, "PROJECT");
    if (m_pContext->m_SecondParameter.IsObject())
        Refuse(kRefuseStatement, "a laser parameter object of a YAG statement");
}

void CXmlTemplateTextParser::RefuseSecondParameterWithoutFill()
{
    // The tree keeps PARAMETER's second index in an object's fill node; a line or a 2-D
    // code has none.
    if (!m_pContext->m_SecondParameter.IsNone())
        Refuse(kRefuseSecondParameter);
}

void CXmlTemplateTextParser::RefuseUncarriedPixelFill()
{
    const CDrawOptions* fill = m_pContext->m_FillRecord.Get();
    if (fill != nullptr && (fill->m_bScalable == 0 || fill->m_iDithering != 0))
        Refuse(kRefusePixelFill);
}

void CXmlTemplateTextParser::ParseBbSpline() { Refuse(kRefuseStatement, "BBSPLINE"); }

void CXmlTemplateTextParser::ParseRing()
{
    CParser::ParseRing();
    m_iTextState = kStateRing;
}

void CXmlTemplateTextParser::ParseFixedWidth()
{
    CParser::ParseFixedWidth();
    m_iTextState = kStateFixedWidth;
}

void CXmlTemplateTextParser::ParseLayer()
{
    Rewind again(*this);
    CParser::ParseLayer();
    again.Again();
    // Only the defining form (a quoted name first) describes a layer; the
    // number forms select one already described.
    again.Open();
    std::string ignored;
    const bool defines = again.String(ignored);
    const qx::LayerRecord* record = m_pContext->m_pLayerRecord;
    if (!defines || record == nullptr)
        return;
    // The table keeps the uid as written: objects find their layer by it.
    const std::string id = record->m_Uid ? XmlText(record->m_Uid->c_str()) : NewGuidId();
    xmlNodePtr layer = Child(RequireChild(m_pTemplateNode, "Layers"), "Layer");
    if (!CXmlLibWrapper::NewProp(layer, "Name", XmlText(record->m_Name ? record->m_Name->c_str() : "").c_str()) ||
        !CXmlLibWrapper::NewProp(layer, "ID", id.c_str()))
        Error(kErrArgument);
    Child(layer, "LayerRepeat", qx::FormatInt(record->m_iRepeat));
    Child(layer, "Delay", qx::FormatInt(record->m_iDelay));
    Child(layer, "StartScript", record->m_StartScript ? *record->m_StartScript : std::string());
    Child(layer, "EndScript", record->m_EndScript ? *record->m_EndScript : std::string());
    Child(layer, "VSeq", qx::FormatInt(record->m_iVSeq));
    Child(layer, "MSeq", qx::FormatInt(record->m_iMSeq));
    Child(layer, "Visible", qx::TrueFalse(record->m_bVisible));
    Child(layer, "Print", qx::TrueFalse(record->m_bPrint));
    Child(layer, "DefaultIndex", qx::FormatInt(record->m_iDefaultIndex));
    Child(layer, "Color", qx::FormatInt(record->m_iColour));
    Child(layer, "Transparency", qx::FormatInt(record->m_iTransparency));
    Child(layer, "Active", qx::TrueFalse(record->m_bActive));
    Child(layer, "Locked", qx::TrueFalse(record->m_bLocked));
    Child(layer, "GraphObjects");
    m_LayerTable[record->m_iNumber] = id;
}

void CXmlTemplateTextParser::ParseTemplateParam()
{
    CParser::ParseTemplateParam();
    const qx::TemplateParams& p = m_pContext->m_TemplateParams;
    const std::string values[12] = {
        qx::FormatFixed(p.m_fBox[0], 6),   qx::FormatFixed(p.m_fBox[1], 6),   qx::FormatFixed(p.m_fBox[2], 6),
        qx::FormatFixed(p.m_fBox[3], 6),   qx::TrueFalse(p.m_bFlags[0]),      qx::TrueFalse(p.m_bFlags[1]),
        qx::FormatFixed(p.m_fValues[0], 6), qx::FormatFixed(p.m_fValues[1], 6), qx::TrueFalse(p.m_iValue > 0),
        p.m_iUnit != 0 ? "inch" : "mm",    qx::FormatInt(p.m_iExtra1),        qx::FormatInt(p.m_iExtra2),
    };
    xmlNodePtr child = CXmlLibWrapper::GetChildren(RequireChild(m_pTemplateNode, "TemplateProperties"));
    for (const std::string& value : values) {
        // Element children only: indentation text between them does not count.
        while (child != nullptr && CXmlLibWrapper::GetName(child) != nullptr &&
               std::string_view(CXmlLibWrapper::GetName(child)) == "text")
            child = CXmlLibWrapper::GetNext(child);
        if (child == nullptr)
            Error(kErrArgument);
        CXmlLibWrapper::SetContent(child, value.c_str());
        child = CXmlLibWrapper::GetNext(child);
    }
}

// --------------------------------------------------------------- matrices

void CXmlTemplateTextParser::ResetContext()
{
    CParser::ResetContext();  // the model's cell flags; the elements follow
    const CParseContext& ctx = *m_pContext;
    xmlNodePtr matrix = Child(RequireChild(m_pTemplateNode, "Matrices"), "Matrix");
    const char* uid = GetComponentName();
    if (!CXmlLibWrapper::NewProp(matrix, "ID", XmlText(uid).c_str()))
        Error(kErrArgument);
    auto v = [&ctx](int k) { return ctx.GetMatrixValue(k); };
    auto whole = [&v](int k) { return qx::FormatInt(qx::SaturateToInt(v(k))); };
    // The statement's order: columns, rows, cell size, frame and cell distances,
    // the corners (the first is the position), orientation, interleave,
    // group counts and group distances.
    Child(matrix, "MatrixX", qx::Format4(v(9)));
    Child(matrix, "MatrixY", qx::Format4(v(10)));
    Child(matrix, "Cols", whole(1));
    Child(matrix, "Rows", whole(2));
    Child(matrix, "CellWidth", qx::Format4(v(3)));
    Child(matrix, "CellHeight", qx::Format4(v(4)));
    Child(matrix, "DistCellFrameX", qx::Format4(v(5)));
    Child(matrix, "DistCellFrameY", qx::Format4(v(6)));
    Child(matrix, "DistCellCellX", qx::Format4(v(7)));
    Child(matrix, "DistCellCellY", qx::Format4(v(8)));
    Child(matrix, "CellOrientation", whole(13));
    Child(matrix, "InterleaveX", qx::Format4(v(14)));
    Child(matrix, "InterleaveY", qx::Format4(v(15)));
    Child(matrix, "NumberGroupX", whole(16));
    Child(matrix, "DistGroupX", qx::Format4(v(18)));
    Child(matrix, "NumberGroupY", whole(17));
    Child(matrix, "DistGroupY", qx::Format4(v(19)));
    WriteTransMatrix(matrix, "MatrixTransMatrix");
    m_pMatrixCellsNode = Child(matrix, "MatrixCells");
    m_bInMatrix = 1;
}

void CXmlTemplateTextParser::CloseComponent()
{
    CParser::CloseComponent();
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_bInMatrix = 0;
    m_pMatrixCellsNode = nullptr;
    m_pCellNode = nullptr;
}

void CXmlTemplateTextParser::ParseMatrixCell()
{
    const int index = m_pContext->m_iCellIndex;
    CParser::ParseMatrixCell();
    // The written cell is a bare MATRIXCELL: the next index, flag 1.
    if (m_pContext->m_iCellFlag != 1 || m_pContext->m_iCellIndex != index + 1 || !m_bInMatrix)
        Refuse(kRefuseCell);
    m_pCellNode = Child(m_pMatrixCellsNode, "MatrixCell");
}

void CXmlTemplateTextParser::ParseEndMatrixCell() { CParser::ParseEndMatrixCell(); }
