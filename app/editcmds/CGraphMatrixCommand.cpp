/*
 * Changes the layout settings of matrix components as one undoable step. The Request methods
 * collect wanted values and mark each accepted one with a bit in m_uChanges. Execute then applies
 * the marked values to every matrix among the nodes and keeps per node what Revert needs: old
 * values, the frame and a copy of the cells. Apply and Undo test the same bits, so a new setting
 * needs a request, a step in both of them and a case in Request. Requests have to be made before
 * Execute.
 */
#include "app/editcmds/CGraphMatrixCommand.h"

#include <cmath>

#include "app/editcmds/internal/CommandSupport.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "platform/diagram/Document.h"

using qx::diagram::IntRect;
using qx::diagram::Node;
namespace cmd = qx::editcmds;

CGraphMatrixCommand::CGraphMatrixCommand(qx::diagram::Document& model) : Command(model, kType)
{
    SetUpdateCode(2);
}

CGraphMatrixCommand::~CGraphMatrixCommand() = default;

// ---------------------------------------------------------------- requests

// The value is kept even when it fails its test; only a passing one is applied.
void CGraphMatrixCommand::RequestCellWidth(float v)
{
    m_requested.cellWidth = v;
    if (v > 0)
        m_uChanges |= kCellWidth;
}

void CGraphMatrixCommand::RequestCellHeight(float v)
{
    m_requested.cellHeight = v;
    if (v > 0)
        m_uChanges |= kCellHeight;
}

// Unlike the cell sizes, offsets may be zero. Not-a-number fails this comparison as it fails the
// one for sizes, so it never sets a bit.
void CGraphMatrixCommand::RequestFrameOffsetX(float v)
{
    m_requested.frameOffsetX = v;
    if (v >= 0)
        m_uChanges |= kFrameOffsetX;
}

void CGraphMatrixCommand::RequestFrameOffsetY(float v)
{
    m_requested.frameOffsetY = v;
    if (v >= 0)
        m_uChanges |= kFrameOffsetY;
}

void CGraphMatrixCommand::RequestCellOffsetX(float v)
{
    m_requested.cellOffsetX = v;
    if (v >= 0)
        m_uChanges |= kCellOffsetX;
}

void CGraphMatrixCommand::RequestCellOffsetY(float v)
{
    m_requested.cellOffsetY = v;
    if (v >= 0)
        m_uChanges |= kCellOffsetY;
}

void CGraphMatrixCommand::RequestRows(int v)
{
    m_requested.rows = v;
    if (v > 0)
        m_uChanges |= kRows;
}

void CGraphMatrixCommand::RequestColumns(int v)
{
    m_requested.columns = v;
    if (v > 0)
        m_uChanges |= kColumns;
}

void CGraphMatrixCommand::RequestTotalWidth(float v)
{
    m_requested.totalWidth = v;
    if (v > 0)
        m_uChanges |= kTotalWidth;
}

void CGraphMatrixCommand::RequestTotalHeight(float v)
{
    m_requested.totalHeight = v;
    if (v > 0)
        m_uChanges |= kTotalHeight;
}

// Valid points are 0 to 8. The parameter is unsigned, so a converted negative number becomes very
// large and is turned down by the same test.
void CGraphMatrixCommand::RequestReferencePoint(std::uint32_t v)
{
    m_requested.referencePoint = v;
    if (v <= 8)
        m_uChanges |= kReferencePoint;
}

// Accepts quarter turns in both directions up to 270 degrees, zero included: -90 passes, 45 and
// 360 do not.
void CGraphMatrixCommand::RequestOrientation(int v)
{
    m_requested.orientation = v;
    if (v % 90 == 0 && v >= -270 && v <= 270)
        m_uChanges |= kOrientation;
}

// The interleave has no range test, so negative shifts are accepted; the group offsets below are
// treated alike.
void CGraphMatrixCommand::RequestInterleaveX(float v)
{
    m_requested.interleaveX = v;
    m_uChanges |= kInterleaveX;
}

void CGraphMatrixCommand::RequestInterleaveY(float v)
{
    m_requested.interleaveY = v;
    m_uChanges |= kInterleaveY;
}

void CGraphMatrixCommand::RequestGroupX(int v)
{
    m_requested.groupX = v;
    if (v >= 0)
        m_uChanges |= kGroupX;
}

void CGraphMatrixCommand::RequestGroupY(int v)
{
    m_requested.groupY = v;
    if (v >= 0)
        m_uChanges |= kGroupY;
}

void CGraphMatrixCommand::RequestGroupOffsetX(float v)
{
    m_requested.groupOffsetX = v;
    m_uChanges |= kGroupOffsetX;
}

void CGraphMatrixCommand::RequestGroupOffsetY(float v)
{
    m_requested.groupOffsetY = v;
    m_uChanges |= kGroupOffsetY;
}

void CGraphMatrixCommand::RequestMarkingOrder(int v)
{
    m_requested.markingOrder = v;
    m_uChanges |= kMarkingOrder;
}

// Generic entry for callers that hold a setting as type and number. It expects exactly one change
// bit as type; a combination of bits or an unknown one matches no case and is ignored.
void CGraphMatrixCommand::Request(std::uint32_t type, double value)
{
    const auto f = static_cast<float>(value);
    // Whole-number settings take the value rounded; one beyond int32 cannot be a count.
    const int i = std::isfinite(value) && std::fabs(value) < 2.0e9 ? static_cast<int>(std::lround(value)) : -1;
    switch (type) {
    case kCellWidth: RequestCellWidth(f); break;
    case kCellHeight: RequestCellHeight(f); break;
    case kFrameOffsetX: RequestFrameOffsetX(f); break;
    case kFrameOffsetY: RequestFrameOffsetY(f); break;
    case kCellOffsetX: RequestCellOffsetX(f); break;
    case kCellOffsetY: RequestCellOffsetY(f); break;
    case kRows: RequestRows(i); break;
    case kColumns: RequestColumns(i); break;
    case kTotalWidth: RequestTotalWidth(f); break;
    case kTotalHeight: RequestTotalHeight(f); break;
    // 9 is the first value that RequestReferencePoint turns down, so a negative number leaves the
    // reference point alone.
    case kReferencePoint: RequestReferencePoint(i < 0 ? 9u : static_cast<std::uint32_t>(i)); break;
    case kOrientation: RequestOrientation(i); break;
    case kInterleaveX: RequestInterleaveX(f); break;
    case kInterleaveY: RequestInterleaveY(f); break;
    case kGroupX: RequestGroupX(i); break;
    case kGroupY: RequestGroupY(i); break;
    case kGroupOffsetX: RequestGroupOffsetX(f); break;
    case kGroupOffsetY: RequestGroupOffsetY(f); break;
    case kMarkingOrder: RequestMarkingOrder(i); break;
    default: break;
    }
}

// ---------------------------------------------------------------- execute and revert

void CGraphMatrixCommand::Apply(CGraphMatrixComponent& m, Saved& saved)
{
    // The pointer is used unchecked here and in Undo; Execute and Revert skip components without
    // matrix properties beforehand.
    CGraphMatrixProperties& s = *m.GetMatrixProperties();
    CMatrixGeometry& geometry = m.Geometry();
    Values& old = saved.old;
    // The content of before the first rearranging change: undo restores it after each
    // step, so a later step must not save what an earlier one made.
    auto saveContent = [&] {
        if (saved.hasContent)
            return;
        saved.content = cmd::CopyCells(m.GetCells());
        saved.hasContent = true;
    };
    // Keeps points 0 and 2 of the outline as x, y, x, y, the order in which Undo passes them to
    // SetFrameRectangle. With fewer than three points nothing is saved, and Undo then leaves the
    // frame alone.
    auto saveFrame = [&] {
        const auto& p = m.GetPoints();
        if (p.size() >= 3)
            saved.frame = std::array<int, 4>{p[0].x, p[0].y, p[2].x, p[2].y};
    };
    const Values& r = m_requested;
    // In each step the old value is read right before its own setter runs, so it reflects the
    // steps already made above. Moving a step changes what gets saved.
    if (Has(kTotalWidth)) {
        old.totalWidth = m.GetTotalWidth();
        saveContent();
        geometry.SetTotalWidth(r.totalWidth, -1, true);
    }
    if (Has(kTotalHeight)) {
        old.totalHeight = m.GetTotalHeight();
        saveContent();
        geometry.SetTotalHeight(r.totalHeight, -1, true);
    }
    if (Has(kReferencePoint)) {
        // A negative stored point turns into a large number by this cast, and the test for 8 in
        // Undo then skips restoring it.
        old.referencePoint = static_cast<std::uint32_t>(s.nReferencePoint);
        if (r.referencePoint <= 8)
            s.nReferencePoint = static_cast<std::int32_t>(r.referencePoint);
    }
    if (Has(kCellWidth)) {
        old.cellWidth = s.fCellWidth;
        saveContent();
        geometry.SetCellWidth(r.cellWidth, true);
    }
    if (Has(kCellHeight)) {
        old.cellHeight = s.fCellHeight;
        saveContent();
        geometry.SetCellHeight(r.cellHeight, true);
    }
    // The offsets save no cell content; Undo just passes the old value to the same setter. Groups
    // and interleaves below work the same way.
    if (Has(kCellOffsetX)) {
        old.cellOffsetX = s.fOffsetCellToCellX;
        geometry.SetCellToCellOffsetX(r.cellOffsetX);
    }
    if (Has(kCellOffsetY)) {
        old.cellOffsetY = s.fOffsetCellToCellY;
        geometry.SetCellToCellOffsetY(r.cellOffsetY);
    }
    if (Has(kFrameOffsetX)) {
        old.frameOffsetX = s.fOffsetCellToFrameX;
        geometry.SetFrameOffsetX(r.frameOffsetX);
    }
    if (Has(kFrameOffsetY)) {
        old.frameOffsetY = s.fOffsetCellToFrameY;
        geometry.SetFrameOffsetY(r.frameOffsetY);
    }
    if (Has(kColumns)) {
        old.columns = s.nColumns;
        // The frame has to be read before the count changes, since Undo puts back the rectangle
        // from before the change.
        saveFrame();
        saveContent();
        geometry.SetColumnCount(r.columns);
    }
    if (Has(kRows)) {
        old.rows = s.nRows;
        // Columns first saved the frame of before both changes.
        if (!Has(kColumns))
            saveFrame();
        saveContent();
        geometry.SetRowCount(r.rows);
    }
    // No old value is needed: Undo turns the cells by the negative angle, so 90 is taken back by
    // -90.
    if (Has(kOrientation))
        geometry.RotateCells(r.orientation);
    if (Has(kGroupX)) {
        old.groupX = s.nGroupX;
        geometry.SetGroupX(r.groupX);
    }
    if (Has(kGroupY)) {
        old.groupY = s.nGroupY;
        geometry.SetGroupY(r.groupY);
    }
    if (Has(kInterleaveX)) {
        old.interleaveX = s.fInterleaveX;
        geometry.SetInterleaveX(r.interleaveX);
    }
    if (Has(kInterleaveY)) {
        old.interleaveY = s.fInterleaveY;
        geometry.SetInterleaveY(r.interleaveY);
    }
    if (Has(kGroupOffsetX)) {
        old.groupOffsetX = s.fOffsetGroupX;
        geometry.SetGroupOffsetX(r.groupOffsetX);
    }
    if (Has(kGroupOffsetY)) {
        old.groupOffsetY = s.fOffsetGroupY;
        geometry.SetGroupOffsetY(r.groupOffsetY);
    }
    if (Has(kMarkingOrder)) {
        old.markingOrder = static_cast<int>(s.nMarkingOrder);
        m.SetMarkingOrder(static_cast<std::uint32_t>(r.markingOrder));
    }
}

// Skips nodes that are not matrices or have no properties, and reports success even if none was
// left to change.
bool CGraphMatrixCommand::Execute()
{
    for (Node* node : GetNodes()) {
        auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node);
        if (matrix == nullptr || matrix->GetMatrixProperties() == nullptr)
            continue;
        const IntRect before = matrix->GetBounds();
        Saved& saved = m_saved[node];
        // The entry for a node survives from an earlier run. Without this reset a repeated Execute
        // would keep the old cell copy, because saveContent returns early once the mark is set,
        // and a frame from the last run could remain.
        saved.hasContent = false;
        saved.frame.reset();
        Apply(*matrix, saved);
        // The derived data is rebuilt only after all settings are in place, once per matrix. The
        // bounds taken before Apply are handed over last, so that the component knows the area it
        // occupied before the change.
        matrix->RebuildTemplate();
        matrix->RecomputeRegion(true);
        matrix->SetPreviousBounds(before);
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    return true;
}

// Takes back the marked settings from the saved state. It relies on m_uChanges and, for the
// orientation, on m_requested being unchanged since Execute.
void CGraphMatrixCommand::Undo(CGraphMatrixComponent& m, const Saved& saved)
{
    CGraphMatrixProperties& s = *m.GetMatrixProperties();
    CMatrixGeometry& geometry = m.Geometry();
    const Values& old = saved.old;
    // Size steps that changed the cells end with this, so the cells come from the saved copy and
    // not from calculating backwards, which could lose precision.
    auto restoreContent = [&] {
        if (saved.hasContent)
            cmd::RestoreCells(m, saved.content);
    };
    if (Has(kTotalWidth)) {
        geometry.SetTotalWidth(old.totalWidth, -1, false);
        restoreContent();
    }
    if (Has(kTotalHeight)) {
        geometry.SetTotalHeight(old.totalHeight, -1, false);
        restoreContent();
    }
    if (Has(kReferencePoint) && old.referencePoint <= 8) {
        // The point is written straight into the properties, without a geometry setter, so the
        // component has to be notified explicitly.
        s.nReferencePoint = static_cast<std::int32_t>(old.referencePoint);
        m.OnPropertyChanged(CGraphMatrixProperties::kPropertyId);
    }
    if (Has(kCellWidth)) {
        geometry.SetCellWidth(old.cellWidth, false);
        restoreContent();
    }
    if (Has(kCellHeight)) {
        geometry.SetCellHeight(old.cellHeight, false);
        restoreContent();
    }
    if (Has(kCellOffsetX))
        geometry.SetCellToCellOffsetX(old.cellOffsetX);
    if (Has(kCellOffsetY))
        geometry.SetCellToCellOffsetY(old.cellOffsetY);
    if (Has(kFrameOffsetX))
        geometry.SetFrameOffsetX(old.frameOffsetX);
    if (Has(kFrameOffsetY))
        geometry.SetFrameOffsetY(old.frameOffsetY);
    // Sets the count directly in the properties instead of through the geometry's count setters.
    // The resize must come before the cells are restored, so that the grid has room for the old
    // arrangement.
    auto restoreCount = [&](bool columns) {
        if (columns) {
            s.ResizeColumns(old.columns);
            s.nColumns = old.columns;
        } else {
            s.ResizeRows(old.rows);
            s.nRows = old.rows;
        }
        if (saved.frame)
            geometry.SetFrameRectangle((*saved.frame)[0], (*saved.frame)[1], (*saved.frame)[2], (*saved.frame)[3]);
        restoreContent();
        m.OnPropertyChanged(CGraphMatrixProperties::kPropertyId);
    };
    // If both counts changed, say from 3 columns and 2 rows to 5 and 4, the first pass gives 3 by
    // 4 and only the second gives 3 by 2. That is why the frame and cells are restored in each
    // pass.
    if (Has(kColumns))
        restoreCount(true);
    if (Has(kRows))
        restoreCount(false);
    if (Has(kOrientation))
        geometry.RotateCells(-m_requested.orientation);
    if (Has(kGroupX))
        geometry.SetGroupX(old.groupX);
    if (Has(kGroupY))
        geometry.SetGroupY(old.groupY);
    if (Has(kInterleaveX))
        geometry.SetInterleaveX(old.interleaveX);
    if (Has(kInterleaveY))
        geometry.SetInterleaveY(old.interleaveY);
    if (Has(kGroupOffsetX))
        geometry.SetGroupOffsetX(old.groupOffsetX);
    if (Has(kGroupOffsetY))
        geometry.SetGroupOffsetY(old.groupOffsetY);
    if (Has(kMarkingOrder))
        m.SetMarkingOrder(static_cast<std::uint32_t>(old.markingOrder));
}

// Goes through the nodes in the opposite order to Execute, with the same rebuilding afterwards.
bool CGraphMatrixCommand::Revert()
{
    const auto& nodes = GetNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* matrix = dynamic_cast<CGraphMatrixComponent*>(*it);
        // Uses find because indexing would create an empty entry for a node that Execute skipped;
        // such a node is passed over here too.
        const auto saved = m_saved.find(*it);
        if (matrix == nullptr || matrix->GetMatrixProperties() == nullptr || saved == m_saved.end())
            continue;
        const IntRect before = matrix->GetBounds();
        Undo(*matrix, saved->second);
        matrix->RebuildTemplate();
        matrix->RecomputeRegion(true);
        matrix->SetPreviousBounds(before);
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    return true;
}

// Makes an independent command for the same document and the same nodes, with the same requests
// and change bits.
std::unique_ptr<qx::diagram::Command> CGraphMatrixCommand::Clone() const
{
    auto copy = std::make_unique<CGraphMatrixCommand>(GetDocument());
    copy->m_uChanges = m_uChanges;
    copy->m_requested = m_requested;
    // The saved content goes along; the old values and the frame do not.
    for (const auto& [node, saved] : m_saved) {
        Saved& into = copy->m_saved[node];
        // The cells are copied anew, so neither command's saved content depends on the other. The
        // keys remain pointers to the same nodes. Old values and frame are filled in when the copy
        // itself is executed.
        into.content = cmd::CopyCells(saved.content);
        into.hasContent = saved.hasContent;
    }
    copy->AddNodes(GetNodes());
    copy->SetUndoable(IsUndoable());
    return copy;
}
