#include "app/matrix/CGraphMatrixComponent.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editorbase/PropertyItems.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/persist/NumberText.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"
#include "platform/sys/TextCatalog.h"

using qx::diagram::IntPoint;
using qx::diagram::Node;

namespace {

// ceil(count / group) in single precision; 0 groups without grouping.
int GroupCount(int count, int group)
{
    if (group == 0)
        return 0;
    return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(group)));
}

}  // namespace

CGraphMatrixComponent::CGraphMatrixComponent()
{
    SetPoints(std::vector<IntPoint>(4));
    GetProperties().Add(std::make_shared<CGraphMatrixProperties>());
    RegisterProperties();
    m_Cells.reserve(4);
}

CGraphMatrixComponent::CGraphMatrixComponent(const CGraphMatrixComponent& source)
    : CGraphTemplateComponent(source), m_strNameText(source.m_strNameText)
{
    RegisterProperties();
    InitOwnFields();
    // The record says rows x columns: the cells are there, empty, so that every cell
    // query of the copy stays inside the list.
    CreateEmptyCells();
}

bool CGraphMatrixComponent::RegisterProperties()
{
    static bool registered = false;
    if (registered)
        return true;
    // Without its name text nothing is registered; the next construction tries again.
    if (qx::platform::TextCatalog::Instance().GetText(kNameText).empty())
        return false;
    qx::editor::AddPropertyItem(CGraphMatrixProperties::kPropertyId, kNameText, 0, 16);
    registered = true;
    return true;
}

std::string CGraphMatrixComponent::GetArchiveText() const
{
    // The archive carries the present grid and content in the text (the identity
    // without a transform of its own).
    return GetTransMatrixText(GetLocalXform());
}

std::unique_ptr<qx::platform::ArchiveObject> CGraphMatrixComponent::CreateObject()
{
    return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphMatrixComponent());
}

void CGraphMatrixComponent::Serialize(qx::platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        CGraphTemplateComponent::Serialize(ar);
        ar << kSchema;
        return;
    }
    CGraphTemplateComponent::Serialize(ar);
    std::uint32_t schema = 0;
    ar >> schema;
    m_ParserLists.ClearDrawingLists();
    m_Cells.clear();
    InitOwnFields();
    // The cells come back from the text; one that does not read leaves them empty.
    bool read = false;
    if (IComponentTextReader* reader = qx::editor::GetComponentTextReader()) {
        // The reader throws its parse errors (of no common type).
        try {
            read = reader->ReadInto(*this, GetTemplateText());
        } catch (...) {
            read = false;
        }
    }
    if (!read || m_Cells.size() != static_cast<std::size_t>(GetCellCount()))
        SetAllCellContents({});
    UpdatePromptText();
    RecomputeRegion(false);
}

void CGraphMatrixComponent::InitOwnFields()
{
    m_bCellOpen = false;
    m_rcOpenCell = {};
    m_nOpenCell = -1;
    m_nActiveCell = -1;
    m_bResetScaleRef = false;
    m_fRefWidth = m_fRefHeight = 0.0f;
    m_nInsertModeAll = m_nInsertParamAll = 0;
    m_bScaling = false;
    m_fScalePass = 0.0f;
    m_bAnchorByEdge = true;
    m_bMirrored = false;
}

CGraphMatrixComponent::~CGraphMatrixComponent()
{
    m_Cells.clear();
    m_ParserLists.ClearDrawingLists();
}

std::unique_ptr<Node> CGraphMatrixComponent::Clone() const
{
    return std::unique_ptr<Node>(new CGraphMatrixComponent(*this));
}

void CGraphMatrixComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    if (id == CGraphMatrixProperties::kPropertyId)
        RebuildTemplate();
}

void CGraphMatrixComponent::Rotate(int tenths, qx::diagram::PointF centre)
{
    m_nActiveCell = -1;
    CGraphTemplateComponent::Rotate(tenths, centre);
}

CGraphMatrixProperties* CGraphMatrixComponent::GetMatrixProperties() const
{
    return dynamic_cast<CGraphMatrixProperties*>(
        const_cast<qx::diagram::PropertyList&>(GetProperties()).Find(CGraphMatrixProperties::kPropertyId));
}

const CGraphMatrixProperties& CGraphMatrixComponent::Settings() const
{
    // Every matrix carries the record from its construction on; a record replaced by
    // one of another class still answers with the defaults.
    static const CGraphMatrixProperties defaults;
    const CGraphMatrixProperties* settings = GetMatrixProperties();
    return settings != nullptr ? *settings : defaults;
}

// ------------------------------------------------------------------ geometry

void CGraphMatrixComponent::CreateEmptyCells()
{
    const int count = GetCellCount();
    for (int i = 0; i < count; ++i)
        m_Cells.emplace_back();
}

int CGraphMatrixComponent::GetCellCount() const
{
    const CGraphMatrixProperties& s = Settings();
    return s.nColumns > 0 && s.nRows > 0 ? s.nColumns * s.nRows : 0;
}

void CGraphMatrixComponent::InitFromRectangle(int left, int bottom, int right, int top)
{
    SetFramePoints(left, bottom, right, top);
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s == nullptr)
        return;
    s->SetInt(CGraphMatrixProperties::kColumns, 3);
    s->SetInt(CGraphMatrixProperties::kRows, 3);
    const auto divide = [](float size, float& cell, float& gap, float& margin) {
        const float unit = RoundTo6(size / 190000.0f);
        cell = 5.0f * unit;
        gap = unit;
        margin = RoundTo6((size / 10000.0f - 3.0f * cell - 2.0f * unit) * 0.5f);
    };
    divide(static_cast<float>(top - bottom), s->fCellHeight, s->fOffsetCellToCellY, s->fOffsetCellToFrameY);
    divide(static_cast<float>(right - left), s->fCellWidth, s->fOffsetCellToCellX, s->fOffsetCellToFrameX);
    s->nCellOrientation = 0;
    s->nGroupX = s->nGroupY = 0;
    s->fInterleaveX = s->fInterleaveY = 0.0f;
    s->nReferencePoint = 0;
    s->fOffsetGroupX = s->fOffsetGroupY = 0.0f;
    for (int i = 0; i < 9; ++i)
        m_Cells.emplace_back();
    CGraphMatrixProperties::InitPropertyTable();
}

void CGraphMatrixComponent::SetFramePoints(int left, int bottom, int right, int top)
{
    std::vector<IntPoint> points = GetPoints();
    points.resize(4);
    points[0] = {left, bottom};
    points[1] = {left, top};
    points[2] = {right, top};
    points[3] = {right, bottom};
    SetPoints(std::move(points));
}

void CGraphMatrixComponent::SetFrameRectangle(int left, int bottom, int right, int top)
{
    SetPoints(std::vector<IntPoint>(4));
    SetFramePoints(left, bottom, right, top);
    RecomputeRegion(true);
}

void CGraphMatrixComponent::SetStatementValues(const std::array<double, 22>& v)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s == nullptr)
        return;
    const auto i = [&](int k) { return static_cast<std::int32_t>(v[static_cast<std::size_t>(k - 1)]); };
    const auto f = [&](int k) { return static_cast<float>(v[static_cast<std::size_t>(k - 1)]); };
    s->SetInt(CGraphMatrixProperties::kColumns, std::max(i(1), 0));
    s->SetInt(CGraphMatrixProperties::kRows, std::max(i(2), 0));
    s->fCellWidth = f(3);
    s->fCellHeight = f(4);
    s->fOffsetCellToFrameX = f(5);
    s->fOffsetCellToFrameY = f(6);
    s->fOffsetCellToCellX = f(7);
    s->fOffsetCellToCellY = f(8);
    s->nCellOrientation = i(13);
    s->fInterleaveX = f(14);
    s->fInterleaveY = f(15);
    s->nGroupX = i(16);
    s->nGroupY = i(17);
    s->fOffsetGroupX = f(18);
    s->fOffsetGroupY = f(19);
    s->nGroupAlignmentX = i(20) == -1 ? 1 : i(20);
    s->nGroupAlignmentY = i(21) == -1 ? 3 : i(21);
    s->nMarkingOrder = i(22) == 0 ? CGraphMatrixProperties::kDefaultMarkingOrder : static_cast<std::uint32_t>(i(22));
    SetFrameRectangle(i(9), i(10), i(11), i(12));
}

float CGraphMatrixComponent::GetTotalWidth() const
{
    const CGraphMatrixProperties& s = Settings();
    const float c = static_cast<float>(s.nColumns);
    const int groups = GroupCount(s.nColumns, s.nGroupX);
    const float groupTerm = s.nGroupX != 0 ? s.fOffsetGroupX * static_cast<float>(groups - 1) : 0.0f;
    const float interleave = s.nGroupY < s.nRows ? std::fabs(s.fInterleaveX) : 0.0f;
    return groupTerm + s.fOffsetCellToCellX * (c - 1) + 2 * s.fOffsetCellToFrameX + s.fCellWidth * c + interleave;
}

float CGraphMatrixComponent::GetTotalHeight() const
{
    const CGraphMatrixProperties& s = Settings();
    const float r = static_cast<float>(s.nRows);
    const int groups = GroupCount(s.nRows, s.nGroupY);
    const float groupTerm = s.nGroupY != 0 ? s.fOffsetGroupY * static_cast<float>(groups - 1) : 0.0f;
    const float interleave = s.nGroupX < s.nColumns ? std::fabs(s.fInterleaveY) : 0.0f;
    return groupTerm + s.fOffsetCellToCellY * (r - 1) + 2 * s.fOffsetCellToFrameY + s.fCellHeight * r + interleave;
}

int CGraphMatrixComponent::RotateReferencePoint(int point, double degrees)
{
    // Columns: the quarter turns 1, 2, 3.
    static constexpr int kTable[9][3] = {
        {6, 8, 2}, {3, 7, 5}, {0, 6, 8}, {7, 5, 1}, {4, 4, 4}, {1, 3, 7}, {8, 2, 0}, {5, 1, 3}, {2, 0, 6},
    };
    if (point < 0 || point > 8 || degrees < 90.0 || degrees >= 360.0)
        return point;
    const int turn = degrees < 180.0 ? 0 : (degrees < 270.0 ? 1 : 2);
    return kTable[point][turn];
}

void CGraphMatrixComponent::AdjustFrame(int point, float dx, float dy, double degrees)
{
    const int p = RotateReferencePoint(point, degrees);
    if (p < 0 || p > 8)
        return;
    std::vector<IntPoint> pts = GetPoints();
    if (pts.size() < 4)
        return;
    if (dx != 0.0f) {
        const int d = static_cast<int>(dx);
        switch (p % 3) {
        case 0: pts[3].x += d, pts[2].x = pts[3].x; break;
        case 1: {
            const int h = d / 2;
            pts[1].x -= h, pts[0].x = pts[1].x;
            pts[3].x += h, pts[2].x = pts[3].x;
            break;
        }
        default: pts[1].x -= d, pts[0].x = pts[1].x; break;
        }
    }
    if (dy != 0.0f) {
        const int d = static_cast<int>(dy);
        switch (p / 3) {
        case 0: pts[2].y += d, pts[1].y = pts[2].y; break;
        case 1: {
            const int h = d / 2;
            pts[3].y -= h, pts[0].y = pts[3].y;
            pts[2].y += h, pts[1].y = pts[2].y;
            break;
        }
        default: pts[3].y -= d, pts[0].y = pts[3].y; break;
        }
    }
    SetPoints(std::move(pts));
}

float CGraphMatrixComponent::RoundTo6(float value)
{
    // Seven decimals (C locale), the last one dropped and rounded half away from zero.
    std::string text = qx::FormatFixed(static_cast<double>(value), 7);
    if (text.empty())
        return value;
    const char digit = text.back();
    text.back() = '0';
    double rounded = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rounded);
    if (ec != std::errc() || end != text.data() + text.size())
        return value;
    if (digit > '4')
        rounded += std::copysign(0.000001, rounded);
    return static_cast<float>(rounded);
}

std::array<int, 4> CGraphMatrixComponent::GetLayoutBounds() const
{
    const qx::diagram::IntRect b = GetBounds();
    // The kit's rectangle keeps the smaller y in top.
    return {b.left, b.top, b.right, b.bottom};
}

IntPoint CGraphMatrixComponent::GetReferencePosition() const
{
    const auto [left, bottom, right, top] = GetLayoutBounds();
    const int p = Settings().nReferencePoint;
    const int column = ((p % 3) + 3) % 3;
    const int row = p / 3;
    IntPoint at;
    at.x = column == 0 ? left : (column == 1 ? (left + right) / 2 : right);
    at.y = row <= 0 ? bottom : (row == 1 ? (bottom + top) / 2 : top);
    return at;
}

// ------------------------------------------------------------------ cells

void CGraphMatrixComponent::GetRowColumn(int index, int& row, int& column) const
{
    const int columns = Settings().nColumns;
    if (index < 0 || columns <= 0) {
        row = column = -1;
        return;
    }
    row = index / columns + 1;
    column = index % columns + 1;
}

int CGraphMatrixComponent::GetCellIndex(int row, int column, int columns) const
{
    if (columns == -1)
        columns = Settings().nColumns;
    return columns * (row - 1) + column - 1;
}

bool CGraphMatrixComponent::SetActiveCell(int index)
{
    if (index < 0 || index >= GetCellCount())
        return false;
    m_nActiveCell = index;
    return true;
}

bool CGraphMatrixComponent::ActiveCellHasContent() const
{
    return m_nActiveCell >= 0 && static_cast<std::size_t>(m_nActiveCell) < m_Cells.size() &&
           !m_Cells[static_cast<std::size_t>(m_nActiveCell)].empty();
}

bool CGraphMatrixComponent::AnyCellHasContent(bool skipActive) const
{
    for (std::size_t i = 0; i < m_Cells.size(); ++i) {
        if (skipActive && static_cast<int>(i) == m_nActiveCell)
            continue;
        if (!m_Cells[i].empty())
            return true;
    }
    return false;
}

void CGraphMatrixComponent::TakeCellContents(std::vector<CellList> cells)
{
    cells.resize(static_cast<std::size_t>(GetCellCount()));
    for (CellList& cell : cells)
        std::erase_if(cell, [](const auto& node) { return node == nullptr; });
    m_Cells = std::move(cells);
}

// ------------------------------------------------------------------ tree and editor

int CGraphMatrixComponent::GetLayerId() const
{
    int common = -1;
    bool first = true;
    for (const CellList& cell : m_Cells) {
        for (const auto& node : cell) {
            const int layer = GetCommonLayer(node.get());
            if (layer == -1 || (!first && layer != common))
                return -1;
            common = layer;
            first = false;
        }
    }
    return common;
}

CLayer* CGraphMatrixComponent::GetLayerRecord(const CLayerList* list) const
{
    const int id = GetLayerId();
    if (id == -1)
        return nullptr;
    if (list == nullptr) {
        IEditorSession* session = qx::editor::GetEditorSession();
        list = session != nullptr ? session->GetLayerList() : nullptr;
    }
    return list != nullptr ? list->GetLayer(id) : nullptr;
}

void CGraphMatrixComponent::NumberComponents(int& counter)
{
    const int step = counter > 0 ? 1 : 0;
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell) {
            CountComponents(node.get(), counter);
            counter += step;
        }
}

int CGraphMatrixComponent::CountComponentsOnLayer(int layer) const
{
    int count = 0;
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell)
            count += CountOnLayer(node.get(), layer);
    return count;
}

std::vector<CDynamicFieldRef*> CGraphMatrixComponent::GetDynamicElements() const
{
    std::vector<CDynamicFieldRef*> elements;
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell) {
            if (const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(node.get())) {
                for (const auto& element : code->GetDynamicElements())
                    elements.push_back(element.get());
            } else if (const auto* field = dynamic_cast<const CGraphTextFieldComponent*>(node.get())) {
                for (const auto& element : field->GetItems())
                    elements.push_back(element.get());
            }
        }
    return elements;
}

void CGraphMatrixComponent::SetZoom(float zoom)
{
    SetAttributeRecursive(this, zoom);
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell)
            SetAttributeRecursive(node.get(), zoom);
}

int CGraphMatrixComponent::SetViewFlag(int on)
{
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell)
            SetPointMarkersRecursive(node.get(), on);
    return static_cast<int>(m_Cells.size());
}

bool CGraphMatrixComponent::ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok)
{
    // The cell rectangles exist only for the unrotated matrix.
    const int degrees = GetScaledRotation(false, false);
    const qx::diagram::IntRect bounds = GetBounds();
    const qx::diagram::PointF corner{static_cast<double>(bounds.left), static_cast<double>(bounds.top)};
    if (degrees != 0)
        CGraphTemplateComponent::Rotate(-degrees * 10, corner);
    ok = true;
    bool changed = false;
    bool stopped = false;
    for (std::size_t i = 0; i < m_Cells.size() && !stopped; ++i) {
        const std::array<int, 4> cell = GetCellRect(static_cast<int>(i));
        for (const auto& node : m_Cells[i]) {
            std::vector<CGraphTemplateComponent*> targets;
            if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(node.get()))
                targets.push_back(templ);
            else
                for (const auto& member : node->GetChildren())
                    if (auto* m = dynamic_cast<CGraphTemplateComponent*>(member.get()))
                        targets.push_back(m);
            for (CGraphTemplateComponent* target : targets) {
                if (target->ApplyDynamicFields(fields, ok)) {
                    FitIntoCell(*target, cell);
                    changed = true;
                }
                if (!ok) {
                    stopped = true;
                    break;
                }
            }
            if (stopped)
                break;
        }
    }
    if (degrees != 0)
        CGraphTemplateComponent::Rotate(degrees * 10, corner);
    return stopped ? false : changed;
}

namespace qx::matrix {

void RegisterMatrixClasses(qx::platform::ClassFactory& factory)
{
    factory.Register(
        "CGraphMatrixProperties", 0, [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphMatrixProperties()); },
        true);
    factory.Register("CGraphMatrixComponent", CGraphMatrixComponent::kSchema, &CGraphMatrixComponent::CreateObject, true);
}

}  // namespace qx::matrix
