#include "app/editor/CGraphComponentParser.h"
#include "app/editor/ComponentKinds.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/geometry/PProjection.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/Guid.h"
#include "core/persist/Utf.h"

namespace {

constexpr int kGroupText = 22131;
constexpr double kRadiansPerDegree = 0.017453292;
// The largest grid a matrix statement may ask for; larger ones fail the parse before
// anything is allocated (the reader refuses the same).
constexpr long long kMaxMatrixCells = 1000000;

// The editor's selected database; null without an editor or a database.
CPerDatabase* CurrentDatabase() { return qx::editor::GetEditorDatabase(); }

int Truncated(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}


}  // namespace

// ------------------------------------------------------------------ lifecycle

CGraphComponentParser::CGraphComponentParser(const char* text, int length)
    : CParser(CurrentDatabase(), text, length, 1), m_pLayerList(std::make_unique<CLayerList>()),
      m_pUnitSettings(std::make_unique<CUnitSettings>()),
      m_pSaved(std::make_unique<CParseContext>(CurrentDatabase()))
{
    m_pSaved->CopySettings(*m_pContext);
    // A large text takes seconds: the window shows how far the read is, and a stop request
    // ends it (whatever was read goes).
    SetStepHook(&qx::ui::LongWork::Step);
}

CGraphComponentParser::~CGraphComponentParser()
{
    m_pPendingFill.reset();
    ClearTextItems(m_TextItems);
    DeleteCellVector();
    m_CellLists.clear();
    m_pContext->m_Projection.Reset();
    m_GroupTransforms.clear();
    // The saved settings refer to the reader's objects; they go before the reader.
    m_pSaved.reset();
    m_pPending = nullptr;
    m_pPendingOwned.reset();
    m_pMatrix.reset();
    m_SideList.clear();
}

CGraphComponentParser::ComponentList& CGraphComponentParser::GetComponents()
{
    SetPosition(0.0f, 0.0f);
    return m_Components;
}

std::vector<std::vector<qx::diagram::Node*>> CGraphComponentParser::GetCellContents() const
{
    std::vector<std::vector<qx::diagram::Node*>> cells;
    cells.reserve(m_CellVector.size());
    for (const ComponentList& list : m_CellVector) {
        std::vector<qx::diagram::Node*> cell;
        for (const auto& node : list)
            cell.push_back(node.get());
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::unique_ptr<CLayerList> CGraphComponentParser::TakeLayerList() { return std::move(m_pLayerList); }

std::unique_ptr<CUnitSettings> CGraphComponentParser::TakeUnitSettings() { return std::move(m_pUnitSettings); }

void CGraphComponentParser::TransferLists(CGraphParseObjectLists& target)
{
    target.SetReferencedObjectList(TakeReferencedObjectList());
    target.AddDynamicList(TakeDynamicList());
    target.AddPathList(TakePathList());
    target.AddFillParameterList(TakeFillParameterList());
    target.AddLaserParameterList(TakeLaserParameterList());
    target.AddDrawingPathList(TakeDrawingPathList());
    target.AddPolygroupList(TakePolygroupList());
    // The context may still refer to objects that now belong to the record.
    m_pContext->m_FillRecord.Refer(nullptr);
    m_pContext->m_DrawingPath.Refer(nullptr);
    m_pContext->m_pFirstLinePath = nullptr;
    m_pContext->m_pLastLinePath = nullptr;
    m_pSaved->m_FillRecord.Refer(nullptr);
    m_pSaved->m_DrawingPath.Refer(nullptr);
}

void CGraphComponentParser::ReleaseLists()
{
    CParseContext& ctx = *m_pContext;
    ctx.m_Projection.Reset();
    if (auto* parameters = GetLaserParameterList()) {
        for (auto& parameter : *parameters) {
            ctx.ForgetParameterObject(parameter.get());
            m_pSaved->ForgetParameterObject(parameter.get());
        }
        TakeLaserParameterList().reset();
    }
    if (auto* fields = GetDynamicList()) {
        for (auto& field : *fields)
            if (field)
                field->ReleasePaths();
    }
    DeleteDynamics();
    m_pSaved->m_DrawingPath.Refer(nullptr);
    DeleteDrawingPaths();
    DeletePathRecords();
    DeleteGraphicItems();
    if (auto* fills = GetFillParameterList()) {
        for (auto& fill : *fills) {
            if (ctx.m_FillRecord.Get() == fill.get())
                ctx.m_FillRecord.Refer(nullptr);
            if (m_pSaved->m_FillRecord.Get() == fill.get())
                m_pSaved->m_FillRecord.Refer(nullptr);
        }
        TakeFillParameterList().reset();
    }
    TakeReferencedObjectList().reset();
}

void CGraphComponentParser::DeleteComponents()
{
    m_Followed = {};
    m_LineChain = {};
    m_JoinedPieces.clear();
    m_pFreeLine = nullptr;
    m_bFreeLineIsBlock = false;
    m_pBlockChain = nullptr;
    m_pUnbuiltText = nullptr;
    m_pFreeLinePath = nullptr;
    m_Components.clear();
}

// ------------------------------------------------------------------ shared steps

void CGraphComponentParser::AddComponent(std::unique_ptr<qx::diagram::Node> component)
{
    if (!component)
        return;
    m_Components.push_back(std::move(component));
    if (m_bGroupOpen)
        ++m_iGroupMembers;
}

qx::diagram::Xform CGraphComponentParser::KitXform(const CTransMatrix& t)
{
    qx::diagram::Xform kit;
    kit.m11 = t.a11 / 10000.0f;
    kit.m21 = t.a12 / 10000.0f;
    kit.m12 = t.a21 / 10000.0f;
    kit.m22 = t.a22 / 10000.0f;
    kit.dx = t.tx;
    kit.dy = t.ty;
    return kit;
}

qx::diagram::Xform CGraphComponentParser::ReaderAt(const CTransMatrix& transform, float x, float y)
{
    qx::diagram::Xform kit = KitXform(transform);
    transform.TransformXY(x, y);
    kit.dx = x;
    kit.dy = y;
    return kit;
}

void CGraphComponentParser::ApplyTransforms(CGraphTemplateComponent& component, bool withPosition) const
{
    // The component lies as the reader maps it: a shape at its own coordinates by the
    // running transform, anything else at the pen.
    const CParseContext& ctx = *m_pContext;
    if (withPosition)
        ApplyPlacement(component, ReaderAt(ctx.m_Transform, ctx.m_fCurrentX, ctx.m_fCurrentY));
    else
        ApplyPlacement(component, KitXform(ctx.m_Transform));
}

qx::diagram::Xform CGraphComponentParser::InFrame(const qx::diagram::Xform& world) const
{
    if (m_GroupTransforms.empty())
        return world;
    qx::diagram::Xform back = m_GroupTransforms.back();
    if (back.IsIdentity() || !back.Invert())
        return world;
    return world.Then(back);
}

void CGraphComponentParser::ApplyPlacement(CGraphTemplateComponent& component, const qx::diagram::Xform& world) const
{
    const qx::diagram::Xform local = InFrame(world);
    if (!local.IsIdentity() || !component.GetLocalXform().IsIdentity())
        component.SetTransform(local);
}

qx::diagram::Xform CGraphComponentParser::FreeLinePlacement(const PDrawingPath* path, bool lineStart) const
{
    // The reader starts the line at the pen, wherever a shape, ROTATE or ABS under a
    // rotation left it, and maps it with its transform (in units), a TRANSMATRIX's too.
    const CParseContext& ctx = *m_pContext;
    CPointF start = lineStart ? CPointF(ctx.m_fStartX, ctx.m_fStartY) : CPointF(ctx.m_fCurrentX, ctx.m_fCurrentY);
    const CTransMatrix* transform = &ctx.m_Transform;
    if (path != nullptr && path->GetPathKind() == qx::PathKind::Line) {
        const auto& line = static_cast<const CLinePath&>(*path);
        start = line.GetStart();
        transform = &line.GetTransform();
    }
    qx::diagram::Xform world = ReaderAt(*transform, start.x, start.y);
    // The position read stands where it differs from the pen by rounding only: such texts
    // are written as they were.
    const qx::diagram::Xform local = InFrame(world);
    if (std::fabs(local.dx - m_Placement.dx) < 1.0f && std::fabs(local.dy - m_Placement.dy) < 1.0f &&
        (local.dx != m_Placement.dx || local.dy != m_Placement.dy)) {
        qx::diagram::Xform kept = local;
        kept.dx = m_Placement.dx;
        kept.dy = m_Placement.dy;
        if (!m_GroupTransforms.empty())
            return kept.Then(m_GroupTransforms.back());
        return kept;
    }
    return world;
}

void CGraphComponentParser::ClearTextItems(TextItems& list) { list.clear(); }

void CGraphComponentParser::SaveSettings() { m_pSaved->CopySettings(*m_pContext); }

void CGraphComponentParser::GoTo(const ReadPosition& position)
{
    m_pCurrent = position.at;
    m_iLine = position.line;
    m_pLineStart = position.lineStart;
}

void CGraphComponentParser::TakeReaderLayer()
{
    const qx::LayerRecord* record = m_pContext->m_pLayerRecord;
    if (record != nullptr && record->m_iNumber != -1)
        m_iCurrentLayer = record->m_iNumber;
}

void CGraphComponentParser::PrepareComponent(CGraphTemplateComponent& component, bool loadFlag) const
{
    component.SetLayerId(m_iCurrentLayer, false);
    if (loadFlag)
        component.SetPointMarkers(m_iLoadFlag);
    // The writers put a component's projection back from its settings; without this
    // a template's projections would be lost at the next store.
    if (m_pContext->m_Projection.Get() == nullptr || m_ProjectionValues[1] == 0.0f)
        return;
    auto* settings = dynamic_cast<CGraphComponentProperties*>(
        component.GetProperties().Find(CGraphTemplateComponent::kComponentProperty));
    if (settings == nullptr)
        return;
    // The switches are whole numbers in the set; the rest are floats.
    for (std::uint32_t k = 1; k < m_ProjectionValues.size(); ++k) {
        if (!settings->SetFloat(k, m_ProjectionValues[k]))
            settings->SetInt(k, static_cast<std::int32_t>(std::lround(m_ProjectionValues[k])));
    }
}

void CGraphComponentParser::ApplyParameterIndex(CGraphTemplateComponent& component, bool) const
{
    // The laser parameters in force, as the reader hands them to every record: PARAMETER
    // and the YAG statements stay in force until another of them, ZOFFSET too.
    const CParseContext& ctx = *m_pContext;
    component.SetZOffset(ctx.m_iZOffset);
    auto* pair = dynamic_cast<CGraphTwoIntProperty*>(
        component.GetProperties().Find(CGraphTemplateComponent::kParameterProperty));
    if (pair == nullptr)
        return;
    const int second = ctx.m_SecondParameter.GetIndex();
    pair->SetSecond(second > 0 && second <= kMaxParameterIndex ? second : 0);
    const int index = ctx.m_Parameter.GetIndex();
    pair->SetInt(index > 0 && index <= kMaxParameterIndex ? index : 1);
    component.SetLaserParameter(ctx.m_Parameter.IsObject() ? m_strLaserStatement : std::string());
}

bool CGraphComponentParser::ApplyPendingFill(CGraphTemplateComponent& component)
{
    if (!m_pPendingFill)
        return false;
    if (qx::diagram::Property* own = component.GetProperties().Find(CGraphTemplateComponent::kFillProperty))
        own->CopyValues(m_pPendingFill.get(), 0xFFFFFFFFu);
    else
        component.GetProperties().Set(std::shared_ptr<qx::diagram::Property>(m_pPendingFill->Clone()));
    return true;
}

std::string CGraphComponentParser::ParametersInForce() const
{
    const CParseContext& ctx = *m_pContext;
    const int second = ctx.m_SecondParameter.GetIndex();
    const std::string secondText = second > 0 && second <= kMaxParameterIndex ? "," + std::to_string(second) : "";
    if (ctx.m_Parameter.IsObject())
        return "Parameter(1" + secondText + ")\n" + m_strLaserStatement;
    const int index = ctx.m_Parameter.GetIndex();
    return "Parameter(" + std::to_string(index > 0 && index <= kMaxParameterIndex ? index : 1) + secondText + ")";
}

void CGraphComponentParser::TakeReaderUid(CGraphTemplateComponent& component)
{
    CParseContext& ctx = *m_pContext;
    if (ctx.m_Uid)
        component.m_strUid = *ctx.m_Uid;
    ctx.m_Uid.reset();
    // A statement without an argument list gives the reader no uid: the component gets one
    // now, as it would when its written text is read again.
    if (component.m_strUid.empty())
        component.m_strUid = NewGuidId();
}

void CGraphComponentParser::FinishWithFill(std::unique_ptr<CGraphTemplateComponent> component,
                                           qx::editor::ComponentKindId kind, bool uid, bool second)
{
    ApplyParameterIndex(*component, second);
    if (uid)
        TakeReaderUid(*component);
    else if (component->m_strUid.empty())
        component->m_strUid = NewGuidId();  // as the written statement gets when read again
    ApplyPendingFill(*component);
    component->UpdateTemplate();
    qx::editor::SetKindName(*component, kind);
    AddComponent(std::move(component));
}

void CGraphComponentParser::SetTypeName(qx::diagram::Node& node, int textId)
{
    node.qx::diagram::Node::SetName(qx::appui::LoadText(textId));
}

std::string CGraphComponentParser::AlignmentWord(int alignment)
{
    switch (alignment) {
    case 1:
        return "Left";
    case 2:
        return "Right";
    case 3:
        return "Center";
    case 4:
        return "Block";
    case 0:
        return "Fit";  // written as ALIGN(FIT); left out, a text read again would be LEFT
    default:
        return {};
    }
}

void CGraphComponentParser::DescribeItem(CDynamicFieldRef& item) const
{
    item.m_fHeight = m_pContext->m_fHeight;
    item.m_strFontName = m_strFontName.empty() ? CDatabaseClient::GetDefaultFontName() : m_strFontName;
    item.m_bSystemFont = m_bSystemFontMode;
    item.m_strAlignment = AlignmentWord(m_pContext->m_iAlignment);
}

// ------------------------------------------------------------------ re-reading

bool CGraphComponentParser::PeekChar(char c)
{
    SkipBlanks();
    return m_pCurrent < m_pEnd && *m_pCurrent == c;
}

void CGraphComponentParser::SkipUidAndName(std::string* name)
{
    if (ReadIdentifier("uid")) {
        ReadEquals();
        ReadString();
        ReadComma();
    }
    if (ReadIdentifier("name")) {
        ReadEquals();
        if (ReadString() && name != nullptr)
            *name = m_StringBuffer.substr(0, m_uTokenLength);
        ReadComma();
    }
}

int CGraphComponentParser::ReadPoints(std::vector<std::pair<float, float>>& points)
{
    float x = 0.0f, y = 0.0f;
    if (ReadNumberPair(x, y))
        points.emplace_back(x, y);
    while (ReadColon()) {
        if (ReadNumberPair(x, y))
            points.emplace_back(x, y);
    }
    return static_cast<int>(points.size());
}

bool CGraphComponentParser::ReadOptionalNumber(float& value)
{
    SkipBlanks();
    const char* before = m_pCurrent;
    if (ReadNumber(value))
        return true;
    m_pCurrent = before;
    return false;
}

bool CGraphComponentParser::ReadOptionalCentre(float& x, float& y)
{
    const ReadPosition before = Here();
    float ox = 0.0f, oy = 0.0f;
    if (ReadComma() && ReadNumber(ox) && ReadComma() && ReadNumber(oy)) {
        x = ox;
        y = oy;
        return true;
    }
    GoTo(before);
    return false;
}

int CGraphComponentParser::ReadYesNo()
{
    SkipBlanks();
    const char* before = m_pCurrent;
    const int index = ReadWord({"NO", "YES"});
    if (index >= 0)
        return index;
    m_pCurrent = before;
    return -1;
}

// ------------------------------------------------------------------ projection

void CGraphComponentParser::BeforeStatement(const std::string& keyword)
{
    EndBlockPieceAfterItsChain();
    FollowFreeLineStart();
    if (std::exchange(m_bTakeLayerNext, false))
        TakeReaderLayer();
    if (keyword == "LOGOMCL") {
        KeepLogoMcl();
        return;
    }
    if (keyword == "PARAMETER" || keyword == "ZOFFSET" || keyword == "FILLPARAM" || keyword == "PROJECT" ||
        keyword == "LAYER" || keyword.rfind("YAG", 0) == 0)
        ++m_iSettingsRead;
    if (keyword == "YAGFREQUENCY" || keyword == "YAGMARKINGINTENSITY" || keyword == "YAGSPEED") {
        // The laser parameters a YAG statement makes are the components' after it, written
        // back as the statement with its number as it stands.
        const ReadPosition start = Here();
        std::string number;
        float value = 0.0f;
        if (ReadParenthesis(0)) {
            SkipBlanks();
            const char* from = m_pCurrent;
            if (ReadNumber(value))
                number.assign(from, m_pCurrent);
        }
        GoTo(start);
        const char* name = keyword == "YAGFREQUENCY" ? "YagFrequency(" : keyword == "YAGSPEED" ? "YagSpeed(" : "YagMarkingIntensity(";
        m_strLaserStatement = name + number + ")";
        return;
    }
    if (keyword != "PROJECT")
        return;
    const ReadPosition start = Here();
    std::array<float, 13> values{};
    float read[9] = {};
    int count = 0;
    if (ReadParenthesis(0)) {
        const int kind = ReadWord({"PLANE", "SPHERE"});
        if (kind >= 0) {
            while (count < 9 && ReadComma() && ReadNumber(read[count]))
                ++count;
            values[1] = static_cast<float>(kind + 1);
            values[2] = read[0];
            values[3] = read[1];
            values[4] = read[2];
            if (kind == 0) {
                values[8] = read[3];
                values[9] = read[4];
                values[10] = read[5];
            } else {
                // The writer puts each radius times its switch (+1 or -1).
                values[5] = std::fabs(read[3]);
                values[11] = read[3] < 0.0f ? -1.0f : 1.0f;
                values[6] = std::fabs(read[4]);
                values[12] = read[4] < 0.0f ? -1.0f : 1.0f;
                values[7] = read[5];
                values[8] = read[6];
                values[9] = read[7];
                values[10] = read[8];
            }
        }
    }
    // The reader scales the centre and the radii by the scale in force: the component keeps
    // them as marked (its text is read again at scale 1).
    const float sx = m_pContext->m_fScaleX / 10000.0f, sy = m_pContext->m_fScaleY / 10000.0f;
    for (const auto& [index, factor] : {std::pair{2, sx}, std::pair{3, sy}, std::pair{4, sx}, std::pair{5, sx},
                                        std::pair{6, sy}, std::pair{7, sx}})
        values[static_cast<std::size_t>(index)] *= factor;
    m_ProjectionValues = values;
    GoTo(start);
}

// ------------------------------------------------------------------ placement

void CGraphComponentParser::ParseAbs()
{
    const ReadPosition start = Here();
    CParser::ParseAbs();
    const ReadPosition end = Here();
    GoTo(start);
    float x = 0.0f, y = 0.0f;
    // In a block the reader starts a line there, in the same chain of lines: where the lines
    // hang on the chain's first line's top (anchored at the top or not at all), the lines from
    // there are a block of their own, laid out in the width the chain shares.
    auto* const text = dynamic_cast<CGraphTextFieldComponent*>(m_pPending);
    CParseContext& ctx = *m_pContext;
    if (m_bInTextComponent && text != nullptr && ctx.m_DrawingPath.Get() == nullptr &&
        ctx.m_iDrawingPathKind == CParseContext::kLinePath && ctx.m_pFirstLinePath != nullptr && BlockHangsOnTop() &&
        !m_bPositionHold) {
        KeepBlockInChain(*text);
        EndBlockPiece();
    }
    if (ReadParenthesis(0) && ReadNumberPair(x, y)) {
        m_iPositionX = Truncated(static_cast<double>(x) * 10000.0);
        m_iPositionY = Truncated(static_cast<double>(y) * 10000.0);
        m_Placement.dx = static_cast<float>(m_iPositionX);
        m_Placement.dy = static_cast<float>(m_iPositionY);
        m_bPositionSet = 1;
    }
    GoTo(end);
}

void CGraphComponentParser::SetPosition(float x, float y)
{
    // While the reader holds its position (a code's parts) the start goes back to where the
    // position was set. Otherwise the reader closes its line first with the start it has, as
    // the core reader does: a line after EOL moves from there.
    if (m_bPositionHold && !m_TextItems.empty()) {
        m_pContext->m_fStartX = m_pSaved->m_fStartX;
        m_pContext->m_fStartY = m_pSaved->m_fStartY;
    }
    CParser::SetPosition(x, y);
    SaveSettings();
}

void CGraphComponentParser::ParseFont()
{
    CParser::ParseFont();
    m_strFontName = m_SystemFontName ? *m_SystemFontName : std::string();
}

void CGraphComponentParser::ParseFixedWidth() { CParser::ParseFixedWidth(); }

// ------------------------------------------------------------------ text components

void CGraphComponentParser::FinishParse() { FinishPendingCode(); }

void CGraphComponentParser::FinishPendingCode()
{
    CParser::FinishParse();
    FinishFreeLine();
    BuildUnbuiltText();
    auto* code = dynamic_cast<CGraphBarcodeComponent*>(m_pPending);
    if (code == nullptr)
        return;
    // (The code keeps the layer its statement was read on: the reader marks it there, whatever
    // layer statement closed it.)
    code->SetBarcodeText(m_TextItems, true, false);
    const CGraphBarcodeProperties* symbology = code->GetSymbology();
    if (symbology != nullptr && symbology->GetCodeType() == 20) {
        code->UpdateTemplate();
        code->UpdateDynamicPaths();
        qx::editor::SetKindName(*code, qx::editor::ComponentKindId::IdMatrix);
        if (m_pPendingOwned.get() == code)
            AddComponent(std::move(m_pPendingOwned));
    }
    m_pPendingOwned.reset();
    m_pPending = nullptr;
}

bool CGraphComponentParser::CodeTakesText() const
{
    const CParseContext& ctx = *m_pContext;
    const int kind = ctx.m_iDrawingPathKind;
    return dynamic_cast<const CGraphBarcodeComponent*>(m_pPending) != nullptr && ctx.m_DrawingPath &&
           (kind == CParseContext::kBarcodePath || kind == CParseContext::kIDMatrixPath);
}

void CGraphComponentParser::ParseBegTextComp()
{
    // The reader keeps a code open across the start of a block: the block's text is more of
    // the code's text (as it is marked) until a statement ends the code.
    const bool codeGoesOn = CodeTakesText();
    // The reader does not close the free line open before the block either: the block's
    // texts join it until the line ends, so they are more of that line's component.
    CGraphTextFieldComponent* const openLine = FreeLine();
    const PDrawingPath* const openPath = m_pFreeLinePath;
    const bool joinsLine = !codeGoesOn && openLine != nullptr && openPath != nullptr && !m_bFreeLineIsBlock &&
                           m_pContext->m_DrawingPath.Get() == openPath;
    const bool lineGrew = m_bFreeLineGrew;
    if (!codeGoesOn)
        FinishParse();
    if (joinsLine) {
        m_pFreeLine = openLine;
        m_pFreeLinePath = openPath;
        m_bFreeLineGrew = lineGrew;
    }
    m_bBlockJoinsLine = joinsLine;
    const ReadPosition start = Here();
    CParser::ParseBegTextComp();
    const ReadPosition end = Here();
    TakeReaderLayer();
    GoTo(start);
    if (ReadParenthesis(0)) {
        std::string name;
        SkipUidAndName(&name);
        m_strTextComponentName = name;
        ReadAlignment();
        ReadComma();
        ReadLayerReference(false, false);
        if (!ReadParenthesis(1))
            Error(kErrParenthesis);
    }
    GoTo(end);
    m_bInTextComponent = 1;
    m_LeadingLineEnds = {};
    m_BlockPlacement.reset();
    m_pPathBeforeBlock = m_pContext->m_DrawingPath.Get();
    m_fBlockFieldWidth = 0.0f;
    if (!codeGoesOn && !joinsLine)
        ClearTextItems(m_TextItems);
}

CGraphTextFieldComponent* CGraphComponentParser::FreeLine() const
{
    // Only while it is still the list's last: a list moved on (cells, groups, a matrix) took
    // it along.
    if (m_pFreeLine == nullptr || m_Components.empty() || m_Components.back().get() != m_pFreeLine)
        return nullptr;
    return m_pFreeLine;
}

bool CGraphComponentParser::ContinuesFreeLine() const
{
    // A component has one set of laser parameters, z offset, fill and projection: one given
    // since the line's first piece (the pieces after it are marked with it) starts a component.
    // (A TRANSMATRIX between them starts the reader's next line.)
    const PDrawingPath* path = m_pContext->m_DrawingPath.Get();
    const bool free = !m_bInTextComponent || (m_bBlockJoinsLine && m_pPending == nullptr);
    return free && FreeLine() != nullptr && path != nullptr && path == m_pFreeLinePath &&
           m_iSettingsRead == m_iFreeLineSettings;
}

void CGraphComponentParser::FinishFreeLine()
{
    CGraphTextFieldComponent* line = FreeLine();
    const bool grew = m_bFreeLineGrew;
    m_pFreeLine = nullptr;
    m_pFreeLinePath = nullptr;
    m_bFreeLineGrew = false;
    m_bFreeLineIsBlock = false;
    if (line != nullptr && grew)
        line->SetCharacterData(m_TextItems, true, false);
}

void CGraphComponentParser::AfterStatements()
{
    // A block still open at the end of the text is laid out as a closed one: its runs and
    // anchor are the block's, as at its END_TEXTCOMP (which the writer adds).
    if (m_bInTextComponent)
        CompleteBlockText();
    FollowFreeLineStart();
    FinishLineChain();
    PlaceJoinedPieces();
}

void CGraphComponentParser::PlaceJoinedPieces()
{
    for (const JoinedPiece& piece : std::exchange(m_JoinedPieces, {})) {
        const CLinePath& line = *piece.line;
        const STLpIntVector* records = line.GetPaths();
        int index = -1;
        for (int i = 0; records != nullptr && i < records->Count() && index < 0; ++i)
            if (records->GetPtrAt<PPath>(i) == piece.first)
                index = i;
        // The piece's component is a line of its own: where the reader laid the whole line out
        // from its start (aligned, within a width, anchored) the piece's place is the line's.
        const CIntPair anchor = line.GetAnchor();
        if (index <= 0 || line.GetAlignment() != CLinePath::kLeft || line.GetWidthLimit() != 0.0f ||
            line.IsFixedWidth() || anchor.m_iFirst != 0 || anchor.m_iSecond != 0)
            continue;
        CPointF start;
        if (!line.GetStartOf(index, start))
            continue;
        line.GetTransform().TransformXY(start.x, start.y);
        // The component lies in the frame it was read in (the open groups'): its place in the
        // model moves to the start, its turn and scale stay.
        qx::diagram::Xform toModel = piece.toLocal;
        if (!toModel.Invert())
            continue;
        qx::diagram::Xform world = piece.component->GetLocalXform().Then(toModel);
        if (std::fabs(start.x - world.dx) < 1.0 && std::fabs(start.y - world.dy) < 1.0)
            continue;
        world.dx = start.x;
        world.dy = start.y;
        piece.component->SetTransform(world.Then(piece.toLocal));
    }
}

void CGraphComponentParser::FinishLineChain()
{
    const LineChain chain = std::exchange(m_LineChain, LineChain{});
    bool common = false;
    float widest = 0.0f;
    for (const auto& [text, asked] : chain.lines) {
        if (text->IsFixedWidth())
            continue;
        // (A block anchored at its right or middle lays its lines out in one width too.)
        const int anchor = text->GetAlignment().GetFirst();
        common = common || !text->IsLeftAligned() || anchor == 2 || anchor == 3;
        widest = std::max({widest, text->GetWrittenWidth(), asked});
    }
    for (const auto& [text, asked] : chain.lines) {
        const float least = common ? widest : asked;
        if (text->IsFixedWidth() || least <= text->GetLeastWidth())
            continue;
        text->SetLeastWidth(least, true);
        if (!m_bRunsOnly)
            text->UpdateTemplate();
    }
}

void CGraphComponentParser::FollowFreeLineStart()
{
    const FollowedLine followed = m_Followed;
    if (followed.line == nullptr)
        return;
    const CPointF& start = followed.line->GetStart();
    if (start.x == followed.startX && start.y == followed.startY)
        return;
    m_Followed.startX = start.x;
    m_Followed.startY = start.y;
    // The start is mapped by the line's transform (in units), as where the component was placed.
    const CTransMatrix& transform = followed.line->GetTransform();
    float fromX = followed.startX, fromY = followed.startY, toX = start.x, toY = start.y;
    transform.TransformXY(fromX, fromY);
    transform.TransformXY(toX, toY);
    qx::diagram::Xform placement = followed.component->GetLocalXform();
    placement.dx += toX - fromX;
    placement.dy += toY - fromY;
    followed.component->SetTransform(placement);
}

void CGraphComponentParser::RegisterDynamic(PDynamic* field)
{
    // A logo's field is the logo component's (its statement names it), no text's run.
    if (field->GetType() == 'L') {
        CParser::RegisterDynamic(field);
        return;
    }
    // A field the editor would write as nothing (a text that began with a NUL byte, a time
    // without items) is no run: a component of such runs alone would vanish once written.
    if (CGraphTemplateTextGenerator::IsEmptyField(*field)) {
        CParser::RegisterDynamic(field);
        return;
    }
    // An empty uid would be a new one at the next read of the written text: it is new now.
    const char* uid = field->GetUuid();
    if (uid != nullptr && *uid == '\0' && CGraphTemplateTextGenerator::WritesUidOnlyWhenSet(*field))
        field->SetUuid(NewGuidId().c_str());
    std::unique_ptr<PDynamic> owned(field);
    const int mode = m_pContext->m_iDrawingPathKind;
    const bool textMode = mode == CParseContext::kCirclePath || mode == CParseContext::kLinePath;
    // The reader's open line, which the piece joins (a field statement attaches itself to it
    // only after it is registered).
    const PDrawingPath* path = m_pContext->m_DrawingPath.Get();
    if (textMode && ContinuesFreeLine()) {
        // The language goes on where the last piece ended: the piece joins that piece's
        // component, which then marks what the pieces mark together.
        auto item = std::make_unique<CDynamicFieldRef>();
        item->SetField(field->Clone(false));
        DescribeItem(*item);
        m_TextItems.push_back(std::move(item));
        m_bFreeLineGrew = true;
        CParser::RegisterDynamic(owned.release());
        return;
    }
    auto* pendingText = dynamic_cast<CGraphTextFieldComponent*>(m_pPending);
    if (textMode) {
        // A code that took a block's first texts ended inside the block: its runs are its own.
        const bool codeEnded = dynamic_cast<CGraphBarcodeComponent*>(m_pPending) != nullptr;
        if (!m_bInTextComponent || pendingText == nullptr)
            FinishParse();
        // (The runs of a line the block joined are that line's.)
        if (!m_bInTextComponent || codeEnded || std::exchange(m_bBlockJoinsLine, false))
            ClearTextItems(m_TextItems);
    }
    auto item = std::make_unique<CDynamicFieldRef>();
    item->SetField(field->Clone(false));
    CDynamicFieldRef& run = *item;
    m_TextItems.push_back(std::move(item));
    CParser::RegisterDynamic(owned.release());
    if (!textMode)
        return;
    pendingText = dynamic_cast<CGraphTextFieldComponent*>(m_pPending);
    CParseContext& ctx = *m_pContext;
    if (m_bInTextComponent)
        m_fBlockFieldWidth = std::max(m_fBlockFieldWidth, ctx.m_fFieldWidth);
    if (m_bInTextComponent && pendingText != nullptr) {
        DescribeItem(run);
        // A PARAMETER or YAG statement inside the block marks the runs after it with them.
        if (std::string inForce = ParametersInForce(); inForce != pendingText->GetParameterStatement())
            run.m_strParameters = std::move(inForce);
        return;
    }

    auto component = std::make_unique<CGraphTextFieldComponent>();
    component->SetLayerId(m_iCurrentLayer, false);
    component->SetPointMarkers(m_iLoadFlag);
    component->SetName(m_strTextComponentName);
    const bool placedFromStart = mode == CParseContext::kLinePath && !m_bInTextComponent;
    if (m_bInTextComponent) {
        const auto* line = path != nullptr && path->GetPathKind() == qx::PathKind::Line
                               ? static_cast<const CLinePath*>(path)
                               : nullptr;
        m_bBlockStartsAtPen =
            mode == CParseContext::kLinePath && m_LeadingLineEnds.count == 0 && line != nullptr &&
            (path == m_pPathBeforeBlock || line->GetStart().x != ctx.m_fStartX || line->GetStart().y != ctx.m_fStartY);
    }
    if (mode == CParseContext::kLinePath && !m_bInTextComponent)
        ApplyPlacement(*component, FreeLinePlacement(path));
    else if (mode == CParseContext::kLinePath && m_LeadingLineEnds.count > 0 && m_BlockPlacement)
        ApplyPlacement(*component, *m_BlockPlacement);
    else if (mode == CParseContext::kLinePath && m_LeadingLineEnds.count == 0 && path != m_pPathBeforeBlock)
        ApplyPlacement(*component, FreeLinePlacement(path));  // a block's first line starts at the pen too
    else if (mode == CParseContext::kCirclePath)
        ApplyTransforms(*component, false);  // a ring lies about its centre, wherever the pen is
    else
        ApplyTransforms(*component);
    PrepareComponent(*component);
    m_pPending = m_bInTextComponent ? component.get() : nullptr;
    if (CGraphTextProperties* text = component->GetTextProperties()) {
        text->m_fSpacing = ctx.m_fSpacing;
        text->m_fLineFeed = ctx.m_fLineFeed;
        text->m_strFontName = m_strFontName.empty() ? CDatabaseClient::GetDefaultFontName() : m_strFontName;
        text->m_fHeight = ctx.m_fHeight;
        if (mode == CParseContext::kCirclePath) {
            text->m_iRinged = 1;
            text->m_fRadius = BlockRingRadius();
            text->m_fStartAngle = static_cast<float>(ctx.m_fRingStartAngle / kRadiansPerDegree);
            text->m_fEndAngle = static_cast<float>(ctx.m_fRingEndAngle / kRadiansPerDegree);
            text->m_iRingType = ctx.m_iRingSide != 0 ? 1 : 0;
        }
    }
    // FIXED_WIDTH without a field width fixes nothing (the line has no limit) and is not
    // written: the component is not fixed either, as when its text is read again.
    if (ctx.m_bFixedWidth && ctx.m_fFieldWidth > 0.0f) {
        component->SetFixedWidth(1);
        component->SetFieldWidth(ctx.m_fFieldWidth, false);
    }
    DescribeItem(run);
    if (mode == CParseContext::kCirclePath)
        component->SetOffset(ctx.m_RingCentre.x, ctx.m_RingCentre.y, false);
    if (ctx.m_SecondText) {
        component->m_strUid = *ctx.m_SecondText;
    } else {
        ctx.m_SecondText = NewGuidId();
        component->m_strUid = *ctx.m_SecondText;
    }
    if (!m_bInTextComponent)
        ctx.m_SecondText.reset();
    component->SetCharacterData(m_TextItems, false, false);
    ApplyParameterIndex(*component, true);
    // A block's field would be built here with its first run only and again at its end:
    // it is built once, with all its runs.
    if (m_bInTextComponent)
        m_pUnbuiltText = component.get();
    else
        component->UpdateTemplate();
    qx::editor::SetKindName(*component, qx::editor::ComponentKindId::Text);
    CGraphTextFieldComponent* made = component.get();
    AddComponent(std::move(component));
    // Neither ABS nor BEG_TEXTCOMP ends the reader's chain of lines: a block's lines share
    // the width of the free lines before it.
    if (m_bInTextComponent && mode == CParseContext::kLinePath && m_LineChain.first != nullptr &&
        ctx.m_pFirstLinePath == m_LineChain.first)
        m_LineChain.lines.emplace_back(made, ctx.m_fFieldWidth);
    // The end of a block that is not anchored leaves its line open: the next block's first
    // text goes on with that line, where the line's last glyph left the pen.
    if (m_bInTextComponent && mode == CParseContext::kLinePath && m_LeadingLineEnds.count == 0 && path != nullptr &&
        path == m_pPathBeforeBlock && path->GetPathKind() == qx::PathKind::Line) {
        const STLpIntVector* records = field->GetPaths();
        if (records != nullptr && records->Count() > 0)
            m_JoinedPieces.push_back(
                {made, static_cast<const CLinePath*>(path), records->GetPtrAt<PPath>(0), InFrame(qx::diagram::Xform{})});
    }
    if (!m_bInTextComponent) {
        if (ApplyPendingFill(*made))
            made->UpdateTemplate();
        m_iFreeLineSettings = m_iSettingsRead;
        m_pFreeLine = made;
        m_pFreeLinePath = path;
        m_bFreeLineGrew = false;
        m_bFreeLineIsBlock = false;
        // The line the piece went to (a field gets one only as it is registered), placed
        // from its start unless a written TRANSMATRIX holds the position.
        const PDrawingPath* line = m_pContext->m_DrawingPath.Get();
        FollowFreeLineStart();  // the line before, closed by what came since
        m_Followed = {};
        if (mode == CParseContext::kLinePath && line != nullptr && line->GetPathKind() == qx::PathKind::Line) {
            const CLinePath* first = ctx.m_pFirstLinePath != nullptr ? ctx.m_pFirstLinePath
                                                                     : static_cast<const CLinePath*>(line);
            if (first != m_LineChain.first) {
                FinishLineChain();
                m_LineChain.first = first;
            }
            m_LineChain.lines.emplace_back(made, ctx.m_fFieldWidth);
        }
        if (mode == CParseContext::kLinePath && line != nullptr && line->GetPathKind() == qx::PathKind::Line &&
            placedFromStart) {
            const auto& start = static_cast<const CLinePath&>(*line).GetStart();
            m_Followed = {made, static_cast<const CLinePath*>(line), start.x, start.y};
            const STLpIntVector* records = field->GetPaths();
            if (records != nullptr && records->Count() > 0)
                m_JoinedPieces.push_back({made, static_cast<const CLinePath*>(line), records->GetPtrAt<PPath>(0),
                                          InFrame(qx::diagram::Xform{})});
        }
    }
}

void CGraphComponentParser::ParseEol()
{
    CParseContext& ctx = *m_pContext;
    // A block whose first line started at the pen goes back to the line start at its first
    // line end: the lines from there are a piece of their own, starting with this line end.
    auto* const startedAtPen = m_bBlockStartsAtPen ? dynamic_cast<CGraphTextFieldComponent*>(m_pPending) : nullptr;
    if (m_bInTextComponent && startedAtPen != nullptr && BlockHangsOnTop()) {
        KeepBlockInChain(*startedAtPen);
        EndBlockPiece();
        m_BlockPlacement = FreeLinePlacement(nullptr, true);
    }
    m_bBlockStartsAtPen = false;
    const bool codeText = ctx.m_DrawingPath && (ctx.m_iDrawingPathKind == CParseContext::kBarcodePath ||
                                                ctx.m_iDrawingPathKind == CParseContext::kIDMatrixPath);
    // Line ends before a ring block's first piece widen the ring; they are written after the
    // radius, so the block keeps the radius it began with (else each store widens it again).
    // A line end of the free line the block joined ends that line, as outside the block.
    const bool joinedLine = m_bBlockJoinsLine && m_pPending == nullptr && ctx.m_DrawingPath.Get() != nullptr &&
                            ctx.m_DrawingPath.Get() == m_pFreeLinePath;
    const bool leading = m_bInTextComponent && m_pPending == nullptr && !joinedLine;
    LeadingLineEnds& ends = m_LeadingLineEnds;
    if (leading) {
        // The block is written with its line ends: it starts where the first of them is read.
        if (ends.count == 0 && ctx.m_DrawingPath.Get() == nullptr)
            m_BlockPlacement = FreeLinePlacement(nullptr, true);
        if (!ends.radiusBefore)
            ends.radiusBefore = ctx.m_fRingRadius;
        else if (ctx.m_fRingRadius != ends.radiusAfter)
            ends.radiusSet = true;
        ++ends.count;
    }
    if ((m_bInTextComponent && !joinedLine) || codeText) {
        auto end = std::make_unique<CPrompt>();
        end->SetName(nullptr);
        end->SetType('E');
        auto item = std::make_unique<CDynamicFieldRef>();
        item->SetField(std::move(end));
        DescribeItem(*item);
        m_TextItems.push_back(std::move(item));
    }
    // A free line's next line starts one feed lower: its placement moves as the reader's
    // line start does (mapped, as the position's translation is in units).
    const bool freeLine =
        (!m_bInTextComponent || joinedLine) && !codeText && ctx.m_iDrawingPathKind == CParseContext::kLinePath;
    float fromX = ctx.m_fStartX, fromY = ctx.m_fStartY;
    ctx.m_Transform.TransformXY(fromX, fromY);
    CParser::ParseEol();
    if (leading)
        ends.radiusAfter = ctx.m_fRingRadius;
    if (freeLine) {
        float toX = ctx.m_fStartX, toY = ctx.m_fStartY;
        ctx.m_Transform.TransformXY(toX, toY);
        m_Placement.dx += toX - fromX;
        m_Placement.dy += toY - fromY;
    }
}

void CGraphComponentParser::EndBlockPieceAfterItsChain()
{
    CParseContext& ctx = *m_pContext;
    if (!m_bInTextComponent || dynamic_cast<CGraphTextFieldComponent*>(m_pPending) == nullptr) {
        m_pBlockChain = nullptr;
        return;
    }
    if (ctx.m_pFirstLinePath != nullptr) {
        m_pBlockChain = ctx.m_pFirstLinePath;
        return;
    }
    if (m_pBlockChain == nullptr || ctx.m_DrawingPath.Get() != nullptr)
        return;
    EndBlockPiece();
}

bool CGraphComponentParser::BlockHangsOnTop() const
{
    const CIntPair anchor = m_pContext->m_Anchor;
    return anchor.m_iFirst >= 0 && anchor.m_iFirst <= 3 &&
           (anchor.m_iFirst == 0 || anchor.m_iSecond == 0 || anchor.m_iSecond == 3);
}

void CGraphComponentParser::KeepBlockInChain(CGraphTextFieldComponent& text)
{
    const CLinePath* first = m_pContext->m_pFirstLinePath;
    if (first == nullptr)
        return;
    if (m_LineChain.first != first) {
        FinishLineChain();
        m_LineChain.first = first;
    }
    if (std::none_of(m_LineChain.lines.begin(), m_LineChain.lines.end(),
                     [&text](const auto& line) { return line.first == &text; }))
        m_LineChain.lines.emplace_back(&text, m_fBlockFieldWidth);
}

void CGraphComponentParser::EndBlockPiece()
{
    CParseContext& ctx = *m_pContext;
    CompleteBlockText();
    m_pPending = nullptr;
    m_pBlockChain = nullptr;
    m_bBlockStartsAtPen = false;
    ClearTextItems(m_TextItems);
    m_LeadingLineEnds = {};
    m_BlockPlacement.reset();
    m_pPathBeforeBlock = nullptr;
    // The next piece is a component of its own.
    ctx.m_SecondText = NewGuidId();
}

void CGraphComponentParser::ParseText()
{
    EndBlockPieceAfterItsChain();
    // The reader ends a line at a line break inside a text without a derived reader seeing
    // it. A block keeps its line ends as items and a free line's next line lies lower, so
    // such a text is read line by line with an EOL between (a code's lines are not: a break
    // there keeps the part, an EOL would not).
    const int kind = m_pContext->m_iDrawingPathKind;
    const bool blockText = m_bPositionHold == 0 &&
                           (kind == CParseContext::kLinePath ||
                            (m_bInTextComponent != 0 && kind == CParseContext::kCirclePath));
    const std::string bytes = m_StringBuffer.substr(0, m_uTokenLength);
    std::u16string wide;
    if (!blockText || bytes.find('\n') == std::string::npos || !qx::DecodeUtf8(bytes, wide)) {
        CParser::ParseText();
        return;
    }
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
        const std::size_t feed = bytes.find('\n', from);
        std::string line = bytes.substr(from, feed == std::string::npos ? std::string::npos : feed - from);
        if (feed != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        // An empty line has no glyphs: the reader refuses the text as a whole.
        if (line.empty()) {
            CParser::ParseText();
            return;
        }
        lines.push_back(std::move(line));
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        m_StringBuffer = lines[i];
        m_uTokenLength = static_cast<unsigned>(lines[i].size());
        CParser::ParseText();
        if (i + 1 < lines.size())
            ParseEol();
    }
    m_StringBuffer = bytes;
    m_uTokenLength = static_cast<unsigned>(bytes.size());
}

float CGraphComponentParser::BlockRingRadius() const
{
    const CParseContext& ctx = *m_pContext;
    const LeadingLineEnds& ends = m_LeadingLineEnds;
    if (!ends.radiusBefore)
        return ctx.m_fRingRadius;
    if (!ends.radiusSet && ctx.m_fRingRadius == ends.radiusAfter)
        return *ends.radiusBefore;
    // A RADIUS among the line ends or after them put the text where it is: the radius the
    // written line ends widen to that.
    const float feed = static_cast<float>(ends.count) * ctx.m_fLineFeed * ctx.m_fHeight;
    return ctx.m_iRingSide != 0 ? ctx.m_fRingRadius - feed : ctx.m_fRingRadius + feed;
}

void CGraphComponentParser::BuildUnbuiltText()
{
    // A block left without its end (another block, a shape) has its field built with the
    // runs it had when it was made, as it always was; at the end of the text it is completed
    // after this (AfterStatements).
    CGraphTextFieldComponent* text = std::exchange(m_pUnbuiltText, nullptr);
    if (text != nullptr)
        text->SetLeastWidth(m_fBlockFieldWidth, true);
    if (text != nullptr && !m_bRunsOnly)
        text->UpdateTemplate();
}

void CGraphComponentParser::CompleteBlockText()
{
    auto* text = dynamic_cast<CGraphTextFieldComponent*>(m_pPending);
    if (text == nullptr)
        return;
    if (m_pUnbuiltText == text)
        m_pUnbuiltText = nullptr;
    text->SetPointMarkers(m_iLoadFlag);
    text->SetCharacterData(m_TextItems, false, false);
    text->SetAlignment(m_pContext->m_Anchor.m_iFirst, m_pContext->m_Anchor.m_iSecond);
    text->SetLeastWidth(m_fBlockFieldWidth, true);
    ApplyPendingFill(*text);
    if (!m_bRunsOnly)
        text->UpdateTemplate();
}

void CGraphComponentParser::ParseEndTextComp()
{
    // The reader's end of an anchored block closes the line open in it (a text after it
    // starts a line of its own at the pen) and ends the code that took the block's text.
    const CIntPair anchor = m_pContext->m_Anchor;
    if (anchor.m_iFirst != 0 && anchor.m_iSecond != 0) {
        const bool codeEnds = CodeTakesText();
        CloseDrawingPath();
        if (codeEnds)
            FinishParse();
    }
    CompleteBlockText();
    auto* const block = dynamic_cast<CGraphTextFieldComponent*>(m_pPending);
    // The reader's own end of the block, without its layout of the block's extent.
    m_bTextBlock = 0;
    m_pContext->m_bFixedWidth = 0;
    m_pContext->EndLineChain();
    m_pContext->m_Anchor.Clear();
    m_pContext->m_SecondText.reset();
    m_bInTextComponent = 0;
    m_bBlockJoinsLine = false;
    m_LeadingLineEnds = {};
    // A code still waits for its text: a stray end of a block left it without any, and
    // with no text it wrote nothing and was gone at the next read.
    if (dynamic_cast<CGraphBarcodeComponent*>(m_pPending) == nullptr)
        m_pPending = nullptr;
    // An end that is not anchored leaves the block's last line open: a free text after it
    // goes on with that line, so it is more of the block.
    const PDrawingPath* open = m_pContext->m_DrawingPath.Get();
    if (block != nullptr && m_pPending == nullptr && open != nullptr && open->GetPathKind() == qx::PathKind::Line &&
        !m_Components.empty() && m_Components.back().get() == block) {
        m_pFreeLine = block;
        m_pFreeLinePath = open;
        m_bFreeLineGrew = false;
        m_bFreeLineIsBlock = true;
    }
}

// ------------------------------------------------------------------ fills

void CGraphComponentParser::ParseFillParam()
{
    const ReadPosition start = Here();
    CParser::ParseFillParam();
    const ReadPosition end = Here();
    if (!m_pPendingFill)
        m_pPendingFill = std::make_unique<CGraphFillProperties>(CGraphFillProperties::kPropertyId);
    GoTo(start);
    ReadFillValues(*m_pPendingFill);
    GoTo(end);
}

void CGraphComponentParser::ReadFillValues(CGraphFillProperties& fill)
{
    using F = CGraphFillProperties;
    if (!ReadParenthesis(0))
        return;
    const int kind = ReadWord({"DOT", "SQUARE", "MEANDER", "SWIPE"});
    const int type = kind == 0 ? 0 : kind == 2 ? 2 : kind == 3 ? 3 : 1;
    fill.SetInt(F::kFillType, type);
    auto yesNoInto = [&](std::uint32_t id) {
        if (!ReadComma())
            return false;
        const int value = ReadYesNo();
        if (value >= 0)
            fill.SetInt(id, value);
        return true;
    };
    auto floatInto = [&](std::uint32_t id) {
        float value = 0.0f;
        if (!ReadComma())
            return false;
        if (ReadNumber(value))
            fill.SetFloat(id, value);
        return true;
    };
    if (!ReadComma())
        return;
    (void)ReadWord({"FLOYD", "NORMAL"});
    if (!yesNoInto(F::kScalable) || !yesNoInto(F::kInverted))
        return;
    if (!floatInto(F::kCurveResolution) || !floatInto(F::kLineDistance) || !floatInto(F::kOutlineDistance) ||
        !floatInto(F::kFillDirection))
        return;
    if (!ReadComma())
        return;
    float passes = 0.0f;
    if (ReadNumber(passes))
        fill.SetInt(F::kFillPasses, Truncated(passes));
    if (!floatInto(F::kAngleOffset) || !yesNoInto(F::kFillingOn) || !yesNoInto(F::kOutlineOn) ||
        !yesNoInto(F::kPolylinesCoverable))
        return;
    if (type == 3 && (!floatInto(F::kUnnamed13) || !floatInto(F::kUnnamed14)))
        return;

    // The lettered groups: a comma and the letter; another letter gives the comma back.
    auto lettered = [this](char letter) {
        SkipBlanks();
        const char* before = m_pCurrent;
        if (!ReadComma())
            return false;
        SkipBlanks();
        if (m_pCurrent < m_pEnd && *m_pCurrent == letter) {
            ++m_pCurrent;
            return true;
        }
        m_pCurrent = before;
        return false;
    };
    float value = 0.0f;
    if (lettered('O') && ReadNumber(value))
        fill.SetFloat(F::kOutlineOffset, value);
    float lastA = 0.0f;
    bool haveA = false;
    if (lettered('A') && ReadNumber(value)) {
        fill.SetFloat(F::kOutlineAccelerationBegin, value);
        lastA = value;
        haveA = true;
    }
    if (lettered('A')) {
        float a = 0.0f, b = 0.0f, c = 0.0f;
        if (ReadNumber(a))
            fill.SetFloat(F::kOutlineAccelerationEnd, a);
        if (ReadComma() && ReadNumber(b))
            fill.SetFloat(F::kAccelerationBegin, b);
        if (ReadComma() && ReadNumber(c))
            fill.SetFloat(F::kAccelerationEnd, c);
    } else if (PeekChar(',')) {
        const float v = haveA ? lastA : 0.0f;
        fill.SetFloat(F::kOutlineAccelerationEnd, v);
        fill.SetFloat(F::kAccelerationBegin, v);
        fill.SetFloat(F::kAccelerationEnd, v);
    }
    const std::pair<char, std::uint32_t> flags[] = {{'B', F::kBidirectional}, {'S', F::kFlag21}, {'M', F::kFlag22}};
    for (const auto& [letter, id] : flags) {
        if (lettered(letter)) {
            const int yes = ReadYesNo();
            if (yes >= 0)
                fill.SetInt(id, yes);
        }
    }
}

// ------------------------------------------------------------------ layers and settings

void CGraphComponentParser::ParseLayer()
{
    CParser::ParseLayer();
    const qx::LayerRecord* record = m_pContext->m_pLayerRecord;
    if (m_bInMatrix) {
        if (record != nullptr)
            m_iCurrentLayer = record->m_iNumber;
        return;
    }
    if (record == nullptr) {
        m_iCurrentLayer = -1;
        return;
    }
    if (!record->m_Name) {
        // A reference to a layer by its number defines nothing.
        m_iCurrentLayer = record->m_iNumber;
        return;
    }
    auto layer = std::make_unique<CLayer>();
    layer->m_strName = *record->m_Name;
    layer->m_bVisible = record->m_bVisible != 0;
    layer->m_bPrint = record->m_bPrint != 0;
    layer->m_bActive = record->m_bActive != 0;
    layer->m_bUnlocked = record->m_bLocked == 0;
    layer->m_iMSeq = record->m_iMSeq;
    layer->m_iVSeq = record->m_iVSeq;
    layer->m_iIndexLevel = record->m_iDefaultIndex;
    layer->m_strStartScript = record->m_StartScript.value_or(std::string());
    layer->m_strEndScript = record->m_EndScript.value_or(std::string());
    layer->m_iDelay = record->m_iDelay;
    layer->m_iRepeat = record->m_iRepeat;
    layer->m_uColour = static_cast<std::uint32_t>(record->m_iColour);
    layer->m_iAlpha = record->m_iTransparency;
    layer->m_iOpacity = static_cast<int>(std::ceil(static_cast<double>(record->m_iTransparency) / 255.0 * 100.0));
    layer->m_iNumber = record->m_iNumber;
    layer->m_strUuid = record->m_Uid.value_or(std::string());
    m_iCurrentLayer = m_pLayerList->AddLayer(std::move(layer));
}

void CGraphComponentParser::ParseTemplateParam()
{
    CParser::ParseTemplateParam();
    const qx::TemplateParams& p = m_pContext->m_TemplateParams;
    CUnitSettings& u = *m_pUnitSettings;
    u.m_fGridCentreX = p.m_fBox[0];
    u.m_fGridCentreY = p.m_fBox[1];
    u.m_fGridSpacingX = p.m_fBox[2];
    u.m_fGridSpacingY = p.m_fBox[3];
    u.m_bGrid = p.m_bFlags[0];
    u.m_bSecondSwitch = p.m_bFlags[1];
    u.m_fCentreX = p.m_fValues[0];
    u.m_fCentreY = p.m_fValues[1];
    u.m_iBoundMode = p.m_iValue;
    u.m_iUnit = p.m_iUnit;
    u.m_iSortAngle = p.m_iExtra1;
    u.m_iSortMode = p.m_iExtra2;
}

// ------------------------------------------------------------------ groups

void CGraphComponentParser::ParseGroup()
{
    FinishParse();
    CParser::ParseGroup();
    if (m_bGroupOpen)
        m_GroupCounts.push_back(m_iGroupMembers);
    else
        m_bGroupOpen = 1;
    // The members are placed in the frame the reader gives a TRANSMATRIX inside the group:
    // the product of the transforms the open groups took.
    const CTransMatrix* frame = m_pContext->m_pGroupTransform.get();
    if (frame != nullptr)
        m_GroupTransforms.push_back(KitXform(*frame));
    else
        m_GroupTransforms.push_back(m_GroupTransforms.empty() ? qx::diagram::Xform{} : m_GroupTransforms.back());
    m_iGroupMembers = 0;
}

void CGraphComponentParser::ParseEndGroup()
{
    FinishParse();
    CParser::ParseEndGroup();
    if (m_GroupTransforms.empty())
        return;  // no GROUP open: nothing to end
    const qx::diagram::Xform frame = m_GroupTransforms.back();
    m_GroupTransforms.pop_back();
    // The group's own transform: its frame inside the frame around it.
    const qx::diagram::Xform transform = InFrame(frame);

    const int members = m_iGroupMembers;
    const std::size_t count = m_Components.size();
    std::unique_ptr<qx::diagram::GroupNode> group;
    if (members > 1 && count >= static_cast<std::size_t>(members)) {
        group = std::make_unique<qx::diagram::GroupNode>();
        SetTypeName(*group, kGroupText);
        const std::size_t first = count - static_cast<std::size_t>(members);
        for (std::size_t i = first; i < count; ++i) {
            if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(m_Components[i].get()))
                code->UpdateDynamicPaths();
            group->InsertChild(std::move(m_Components[i]));
        }
        m_Components.resize(first);
        group->UpdateRegion();
        if (!transform.IsIdentity()) {
            group->SetTransform(transform);
        } else {
            const qx::diagram::IntRect bounds = group->GetBounds();
            for (const auto& child : group->GetChildren()) {
                qx::diagram::Xform own = child->GetLocalXform();
                own.Translate(-static_cast<double>(bounds.left), -static_cast<double>(bounds.top));
                child->SetTransform(own);
            }
            group->SetTransform(qx::diagram::Xform::Translation(bounds.left, bounds.top));
        }
        group->UpdateRegion();
    } else if (members == 1 && !m_Components.empty() && !transform.IsIdentity()) {
        // A lone member makes no group: it takes the group's transform itself.
        qx::diagram::Node& member = *m_Components.back();
        member.SetTransform(member.GetLocalXform().Then(transform));
    }
    if (!m_GroupCounts.empty()) {
        m_iGroupMembers = m_GroupCounts.back();
        m_GroupCounts.pop_back();
    } else {
        m_bGroupOpen = 0;
        m_iGroupMembers = 0;
    }
    if (group)
        AddComponent(std::move(group));
    else if (members == 1 && m_bGroupOpen)
        ++m_iGroupMembers;  // the lone member is a member of the group around
}

// ------------------------------------------------------------------ matrices

void CGraphComponentParser::DeleteCellVector() { m_CellVector.clear(); }

void CGraphComponentParser::ResetContext()
{
    // Rows and columns come from outside: refuse a grid no plant would mark before
    // anything is sized by it.
    const double rows = m_pContext->GetMatrixValue(1);
    const double columns = m_pContext->GetMatrixValue(2);
    const bool noCell = rows < 1.0 || columns < 1.0;
    if (!noCell && rows * columns > static_cast<double>(kMaxMatrixCells))
        Error(kErrAboveMaximum);
    FinishParse();
    // The chain's components may be cells of a matrix before, deleted below.
    FinishLineChain();
    CParser::ResetContext();
    if (noCell) {
        // A grid without a cell (no rows or columns, or fewer than none) marks what follows
        // as if it were not there: no matrix, its contents components of their own.
        m_bInMatrix = 0;
        m_bInCell = false;
        DeleteCellVector();
        m_CellLists.clear();
        m_pMatrix.reset();
        m_pContext->m_iCellIndex = -1;
        m_pContext->m_iCellCounter = -1;
        return;
    }
    m_bInMatrix = 1;
    m_bInCell = false;
    DeleteCellVector();
    m_CellLists.clear();
    m_iMatrixGroupMembers = m_iGroupMembers;
    m_pMatrix = std::make_unique<CGraphMatrixComponent>();
    if (const char* name = GetComponentName()) {
        // The statement's uid names the matrix; it writes it back as its uid. An empty one
        // (it began with a NUL byte) is written as none, and read again that is a new one.
        const std::string uid = *name != '\0' ? std::string(name) : NewGuidId();
        m_pMatrix->SetNameText(uid.c_str());
        m_pMatrix->SetUid(uid.c_str());
    }
    qx::editor::SetKindName(*m_pMatrix, qx::editor::ComponentKindId::Matrix);
    ApplyTransforms(*m_pMatrix);
    PrepareComponent(*m_pMatrix, false);
    FillMatrixProperties(*m_pMatrix);
    for (auto& component : m_Components)
        m_SideList.push_back(std::move(component));
    m_Components.clear();
    m_pContext->m_iCellIndex = -1;
    m_pContext->m_iCellCounter = -1;
}

void CGraphComponentParser::FillMatrixProperties(CGraphMatrixComponent& matrix) const
{
    std::array<double, CParseContext::kMatrixValueCount> values{};
    for (int k = 1; k <= CParseContext::kMatrixValueCount; ++k)
        values[static_cast<std::size_t>(k - 1)] = m_pContext->GetMatrixValue(k);
    matrix.SetStatementValues(values);
}

void CGraphComponentParser::ParseMatrixCell()
{
    // A cell ends where the next begins, with or without ENDMATRIXCELL: the reader gives what
    // follows the next cell's index.
    if (m_bInCell)
        TakeCellContent();
    CParser::ParseMatrixCell();
    m_bInCell = m_pMatrix != nullptr;
}

void CGraphComponentParser::ParseEndMatrixCell()
{
    CParser::ParseEndMatrixCell();
    if (m_bInCell)
        TakeCellContent();
}

void CGraphComponentParser::TakeCellContent()
{
    m_bInCell = false;
    FinishParse();
    FinishLineChain();
    if (!m_pMatrix)
        return;
    const CParseContext& ctx = *m_pContext;
    if (CGraphMatrixProperties* properties = m_pMatrix->GetMatrixProperties())
        properties->SetCellFlag(ctx.m_iCellCounter, ctx.m_iCellFlag != 0 ? 1 : 0);
    // Content whose cell is none of the matrix's (MATRIXCELL() leaves the cell index where it
    // was, before the first cell none) is marked once, as what the matrix holds outside its
    // cells: it stays in the list and follows the matrix.
    const CGraphMatrixProperties* grid = m_pMatrix->GetMatrixProperties();
    const long long cells =
        grid != nullptr ? static_cast<long long>(grid->GetRows()) * static_cast<long long>(grid->GetColumns()) : 0;
    if (ctx.m_iCellIndex < 0 || ctx.m_iCellIndex >= cells)
        return;
    ComponentList& cell = m_CellLists[ctx.m_iCellIndex];
    for (auto& component : m_Components)
        cell.push_back(std::move(component));
    m_Components.clear();
}

void CGraphComponentParser::CloseComponent()
{
    if (m_bInCell)
        TakeCellContent();
    // The pieces read in the cells are placed before the cells take copies of them (their
    // lines are laid out by now).
    PlaceJoinedPieces();
    // A free line read in the matrix outside its cells goes with the components below.
    FinishFreeLine();
    FinishLineChain();  // before the components outside the cells move behind the matrix
    CParser::CloseComponent();
    if (!m_pMatrix) {
        m_bInMatrix = 0;
        return;
    }
    const CGraphMatrixProperties* properties = m_pMatrix->GetMatrixProperties();
    const long long cells = properties != nullptr ? static_cast<long long>(properties->GetRows()) *
                                                        static_cast<long long>(properties->GetColumns())
                                                  : 0;
    DeleteCellVector();
    for (long long i = 0; i < cells; ++i) {
        auto it = m_CellLists.find(static_cast<int>(i));
        if (it != m_CellLists.end()) {
            m_CellVector.push_back(std::move(it->second));
            m_CellLists.erase(it);
        } else {
            m_CellVector.emplace_back();
        }
    }
    m_bInMatrix = 0;
    // The matrix's transform is written before it and stays in force over its cells: their
    // components, placed where they were read, keep that place relative to it.
    qx::diagram::Xform back = m_pMatrix->GetLocalXform();
    if (!back.IsIdentity() && back.Invert())
        for (const ComponentList& cell : m_CellVector)
            for (const auto& component : cell)
                component->SetTransform(component->GetLocalXform().Then(back));
    m_pMatrix->SetAllCellContents(GetCellContents());
    m_pMatrix->SetPointMarkers(m_iLoadFlag);
    m_pMatrix->UpdateTemplate();
    m_SideList.push_back(std::move(m_pMatrix));
    // Components read in the matrix outside any cell are marked once, as they would be
    // outside it: they follow the matrix.
    FollowFreeLineStart();
    m_Followed = {};
    ComponentList outside = std::move(m_Components);
    m_Components.clear();
    ComponentList side = std::move(m_SideList);
    m_SideList.clear();
    for (auto& component : side)
        m_Components.push_back(std::move(component));
    for (auto& component : outside)
        m_Components.push_back(std::move(component));
    if (m_bGroupOpen)
        m_iGroupMembers = m_iMatrixGroupMembers + 1 + static_cast<int>(outside.size());
    m_pContext->m_iCellIndex = -1;
    m_pContext->m_iCellCounter = -1;
}
