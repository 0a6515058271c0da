/*
 * Implements a template component whose content is a grid of cells, each holding a list of nodes.
 * The grid's settings live in a property record; changing it rebuilds the template from the frame
 * text. The cells are not archived as objects: the archive text carries grid and content, and
 * loading clears the cells and has the text reader fill them again. Layer, zoom, counting and
 * field operations walk the nodes of every cell.
 */
#include "app/matrix/CGraphMatrixComponent.h"

#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editorbase/PropertyItems.h"
#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"

using qx::diagram::IntPoint;
using qx::diagram::Node;

// The matrix record is added at construction, so that GetMatrixProperties() finds it from the
// start.
CGraphMatrixComponent::CGraphMatrixComponent()
{
    SetPoints(std::vector<IntPoint>(4));
    GetProperties().Add(std::make_shared<CGraphMatrixProperties>());
    RegisterProperties();
}

// Copies the base part and the name text only. The nodes in the source's cells are not copied, so
// a copy, and thus a Clone(), starts with empty cells.
CGraphMatrixComponent::CGraphMatrixComponent(const CGraphMatrixComponent& source)
    : CGraphTemplateComponent(source), m_strNameText(source.m_strNameText)
{
    RegisterProperties();
    // The record says rows x columns: the cells are there, empty, so that every cell
    // query of the copy stays inside the list.
    m_cells.CreateEmptyCells();
}

bool CGraphMatrixComponent::RegisterProperties()
{
    static bool registered = false;
    if (registered)
        return true;
    // Without its name text nothing is registered; the next construction tries again.
    if (qx::appui::LoadText(kNameText).empty())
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

// Storing writes the base part and then the schema number, and loading must read them in the same
// order. Everything derived from the old content is dropped before the text is read, so nothing of
// it survives a failed read.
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
    m_cells.Reset();
    m_geometry.ResetScaling();
    m_fill.Reset();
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
    // A read that succeeds but leaves the wrong number of cells is treated like a failed one. With
    // a cell count of 6, a list of 5 cells is emptied too, which keeps cell indexes and grid in
    // step.
    if (!read || m_cells.GetCells().size() != static_cast<std::size_t>(GetCellCount()))
        m_cells.SetAllCellContents({});
    // Prompt text and region depend on the cells and so come after they are settled.
    UpdatePromptText();
    RecomputeRegion(false);
}

CGraphMatrixComponent::~CGraphMatrixComponent()
{
    m_cells.Reset();
    m_ParserLists.ClearDrawingLists();
}

std::unique_ptr<Node> CGraphMatrixComponent::Clone() const
{
    return std::unique_ptr<Node>(new CGraphMatrixComponent(*this));
}

void CGraphMatrixComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    // Only the matrix record shapes the grid; a change to any other property is left to the base
    // class.
    if (id == CGraphMatrixProperties::kPropertyId)
        RebuildTemplate();
}

void CGraphMatrixComponent::Rotate(int tenths, qx::diagram::PointF centre)
{
    // The active cell is given up before the matrix turns, since cell rectangles exist only for
    // the unrotated matrix.
    m_cells.ResetActiveCell();
    CGraphTemplateComponent::Rotate(tenths, centre);
}

// Null when the list has no such record or holds one of another class under the id. Code that only
// reads should use Settings(), which never fails.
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

// The parameter set index is checked first, because the frame text is built from the current
// settings afterwards.
bool CGraphMatrixComponent::RebuildTemplate()
{
    CheckParameterSetIndex();
    return SetTemplateText(m_text.GetFrameText());
}

std::string CGraphMatrixComponent::GetTransMatrixText(const qx::diagram::Xform& transform) const
{
    // The base frames its stored text (the frame text) with the transform statement;
    // the block takes the stored text's place.
    const std::string framed = CGraphTemplateComponent::GetTransMatrixText(transform);
    // The transform statement ends at the first blank line. Found at position 20, the first 22
    // characters are kept, both line breaks included. Without a blank line the text starts
    // directly with the matrix block.
    const std::size_t statementEnd = framed.find("\n\n");
    const std::string statement = statementEnd != std::string::npos ? framed.substr(0, statementEnd + 2) : "";
    return statement + m_text.GetMatrixBlock() + "TransMatrix()";
}

void CGraphMatrixComponent::ScaleAboutHandle(double fx, double fy, int handle)
{
    // The factors are limited in place before use, so the scaling below works with the clamped
    // values.
    m_layout.ClampScaleFactors(fx, fy);
    // The kit's handles run 0 lower-left, 1 lower-centre, 2 lower-right, 3 right,
    // 4 upper-right, 5 upper-centre, 6 upper-left, 7 left, others the centre.
    const IntPoint at = GetHandle(handle >= 0 && handle <= 7 ? handle : 8);
    ScaleAbout(fx, fy, {static_cast<double>(at.x), static_cast<double>(at.y)});
}

// ------------------------------------------------------------------ tree and editor

int CGraphMatrixComponent::GetLayerId() const
{
    int common = -1;
    bool first = true;
    for (const CellList& cell : m_cells.GetCells()) {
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

void CGraphMatrixComponent::SetLayer(int id, bool announce)
{
    for (const CellList& cell : m_cells.GetCells())
        for (const auto& node : cell)
            SetLayerRecursive(node.get(), id);
    if (!announce)
        return;
    if (IEditorSession* session = qx::editor::GetEditorSession())
        session->Repaint(this);
}

CLayer* CGraphMatrixComponent::GetLayerRecord(const CLayerList* list) const
{
    // Null for mixed layers. Without a list from the caller the editor session's list is used, and
    // with no session the result is null as well.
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
    // Fixed from the counter's value on entry. A counter that starts above 0 gains one more after
    // each cell node; one that starts at 0 gets only what CountComponents() does to it, even if
    // that makes it positive.
    const int step = counter > 0 ? 1 : 0;
    for (const CellList& cell : m_cells.GetCells())
        for (const auto& node : cell) {
            CountComponents(node.get(), counter);
            counter += step;
        }
}

int CGraphMatrixComponent::CountComponentsOnLayer(int layer) const
{
    int count = 0;
    for (const CellList& cell : m_cells.GetCells())
        for (const auto& node : cell)
            count += CountOnLayer(node.get(), layer);
    return count;
}

// The pointers are borrowed from the barcodes and text fields in the cells, and are valid only as
// long as those keep their elements.
std::vector<CDynamicFieldRef*> CGraphMatrixComponent::GetDynamicElements() const
{
    std::vector<CDynamicFieldRef*> elements;
    for (const CellList& cell : m_cells.GetCells())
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
    for (const CellList& cell : m_cells.GetCells())
        for (const auto& node : cell)
            SetAttributeRecursive(node.get(), zoom);
}

// Returns the number of cells, not the number of nodes changed.
int CGraphMatrixComponent::SetViewFlag(int on)
{
    for (const CellList& cell : m_cells.GetCells())
        for (const auto& node : cell)
            SetPointMarkersRecursive(node.get(), on);
    return static_cast<int>(m_cells.GetCells().size());
}

// Applies the field values to the template components in the cells and fits each changed one back
// into its cell. Returns true if something changed. When a target clears ok, the walk stops and
// the result is false, although targets handled before keep their changes.
bool CGraphMatrixComponent::ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok)
{
    // The cell rectangles exist only for the unrotated matrix.
    const int degrees = GetScaledRotation(false, false);
    const qx::diagram::IntRect bounds = GetBounds();
    const qx::diagram::PointF corner{static_cast<double>(bounds.left), static_cast<double>(bounds.top)};
    // Rotate() takes tenths of a degree: at 90 degrees this turns by -900, and the end turns by
    // 900 about the same corner, saved beforehand. The base version is called so that the active
    // cell is not reset.
    if (degrees != 0)
        CGraphTemplateComponent::Rotate(-degrees * 10, corner);
    ok = true;
    bool changed = false;
    bool stopped = false;
    const std::vector<CellList>& cells = m_cells.GetCells();
    for (std::size_t i = 0; i < cells.size() && !stopped; ++i) {
        const std::array<int, 4> cell = m_layout.GetCellRect(static_cast<int>(i));
        for (const auto& node : cells[i]) {
            std::vector<CGraphTemplateComponent*> targets;
            // A template component is its own target; for any other node its direct children are
            // tried. A group of two text fields gives two targets.
            if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(node.get()))
                targets.push_back(templ);
            else
                for (const auto& member : node->GetChildren())
                    if (auto* m = dynamic_cast<CGraphTemplateComponent*>(member.get()))
                        targets.push_back(m);
            for (CGraphTemplateComponent* target : targets) {
                if (target->ApplyDynamicFields(fields, ok)) {
                    m_layout.FitIntoCell(*target, cell);
                    changed = true;
                }
                if (!ok) {
                    // The flag carries the stop out through the two outer loops. A return here
                    // would skip the turn back below and leave the matrix unrotated.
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

// Registers the record and the component by name with the class factory. The component goes in
// with kSchema, the same number that Serialize() writes, so the two stay in step.
void RegisterMatrixClasses(qx::platform::ClassFactory& factory)
{
    factory.Register(
        "CGraphMatrixProperties", 0, [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphMatrixProperties()); },
        true);
    factory.Register("CGraphMatrixComponent", CGraphMatrixComponent::kSchema, &CGraphMatrixComponent::CreateObject, true);
}

}  // namespace qx::matrix
