/*
 * Scales the selected nodes about one kept handle and records what undo and redo need. Execute
 * sends bar codes, texts, matrices and groups down their own paths and scales the remaining
 * template components last. The special paths write to m_records, keyed by node pointer.
 * MakeInverse copies these records into a command with reciprocal factors and m_bRestore set,
 * whose Execute reads them back, so it must be made after Execute. ScaleGroup uses the code and
 * text routines for its leaves, and pass tells the two steps of a very small factor apart.
 */
#include "app/editcmds/CGraphScaleCommand.h"

#include <cmath>
#include <utility>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/internal/CommandSupport.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "platform/diagram/Document.h"
#include "platform/diagram/KitCommands.h"
#include "platform/sys/TextFormat.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;
using qx::diagram::Xform;
namespace cmd = qx::editcmds;

namespace {

constexpr std::uint32_t kModuleWidthMask = 2;
constexpr std::uint32_t kHeightMask = 4;
// Factors below this are applied in two steps, the second by the tiny step.
constexpr double kTinyFactor = 0.001;
// The two steps multiply to the factor asked for: 0.0005 is applied as 0.005 and then 0.1.
constexpr double kTinyStep = 0.1;

double Sign(double value) { return value > 0.0 ? 1.0 : -1.0; }

// The signed x and y scale of a transform: the lengths of the axes' images, negative
// where the axis points the other way.
void SignedScale(const std::optional<Xform>& transform, double& x, double& y)
{
    if (!transform) {
        x = y = 1.0;
        return;
    }
    x = transform->GetScaleX() * (transform->m11 < 0.0f ? -1.0 : 1.0);
    y = transform->GetScaleY() * (transform->m22 < 0.0f ? -1.0 : 1.0);
}

PointF ToPoint(IntPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

}  // namespace

CGraphScaleCommand::CGraphScaleCommand(qx::diagram::Document& model) : Command(model, qx::diagram::kCmdScale)
{
    SetUpdateCode(2);
}

CGraphScaleCommand::~CGraphScaleCommand() = default;

void CGraphScaleCommand::SetRect(int left, int top, int right, int bottom)
{
    m_rcLimit = {left, top, right, bottom};
    m_bLimitValid = true;
}

bool CGraphScaleCommand::GetRecordedFactors(const Node* component, double& x, double& y) const
{
    const auto it = m_records.find(component);
    if (it == m_records.end())
        return false;
    x = it->second.x;
    y = it->second.y;
    return true;
}

int CGraphScaleCommand::MirrorReferencePoint(int point, double x, double y)
{
    auto swap = [point](std::initializer_list<std::pair<int, int>> pairs) {
        for (const auto& [a, b] : pairs) {
            if (point == a)
                return b;
            if (point == b)
                return a;
        }
        return point;
    };
    if (x < 0.0 && y < 0.0)
        return swap({{0, 4}, {2, 6}});
    // Mirrored left to right about handle 2 (lower-right), the figure ends up on the right of that
    // point, which is then its handle 0. Handles 1 and 5 lie on the middle line and stay.
    if (x < 0.0)
        return swap({{0, 2}, {3, 7}, {4, 6}});
    if (y < 0.0)
        return swap({{0, 6}, {1, 5}, {2, 4}});
    return point;
}

std::string CGraphScaleCommand::GetDescription() const
{
    return qx::platform::FormatText("Scale Command: x = %.1f%%  y = %.1f%%  ref point = %d",
                                    {m_fX * 100.0, m_fY * 100.0, m_iReference});
}

PointF CGraphScaleCommand::AnchorOf(const Node& node) const
{
    return ToPoint(node.GetHandle(m_iReference >= 0 && m_iReference <= 7 ? m_iReference : 8));
}

void CGraphScaleCommand::ScaleBarcode(CGraphBarcodeComponent& code, double x, double y, PointF about, int pass)
{
    const CGraphBarcodeProperties* set = code.GetSymbology();
    const bool linear = code.IsNotIDMatrix();
    if (m_bRestore) {
        const auto it = m_records.find(&code);
        if (it == m_records.end())
            return;
        const Record& record = it->second;
        // For a linear code just the signs of these are used: with x recorded as -2, ix is -0.5
        // and the code is mirrored back by -1, while the recorded bar sizes bring back its size.
        const double ix = 1.0 / record.x, iy = 1.0 / record.y;
        if (linear) {
            if (set != nullptr && record.barWidth > 0.0f && record.barHeight > 0.0f) {
                code.SetAnchorsFromHandle(m_iReference);
                CGraphBarcodeProperties values(*set);
                values.SetModuleWidth(record.barWidth);
                code.ChangeSymbology(values, kModuleWidthMask);
                values.SetHeight(record.barHeight);
                code.ChangeSymbology(values, kHeightMask);
                code.ScaleAbout(Sign(ix), Sign(iy), about);
            }
        } else if (record.hasTransform) {
            // The whole transform is put back, or its absence, so no rounding from a reciprocal
            // scaling comes in.
            code.SetTransform(record.transform);
            code.RecomputeRegion(false);
        }
        return;
    }
    // A tiny split does not come this way: the record pass 1 writes leaves done false, so both
    // steps are scaled again. This branch leaves the record as it is, which keeps the sizes from
    // before the first execution for the next undo.
    if (const auto it = m_records.find(&code);
        linear && pass == 0 && set != nullptr && it != m_records.end() && it->second.done) {
        // Done again (a redo): the bars as the first execution made them.
        const Record& record = it->second;
        code.SetAnchorsFromHandle(m_iReference);
        CGraphBarcodeProperties values(*set);
        values.SetModuleWidth(record.doneWidth);
        code.ChangeSymbology(values, kModuleWidthMask);
        values.SetHeight(record.doneHeight);
        code.ChangeSymbology(values, kHeightMask);
        code.ScaleAbout(Sign(record.x), Sign(record.y), about);
        return;
    }
    Record record;
    // Sizes and transform are read before BeginScale and ScaleAbout, which may change them; undo
    // depends on these values.
    if (linear && set != nullptr) {
        record.barWidth = set->GetModuleWidth();
        record.barHeight = set->GetHeight();
    }
    double beforeX = 1.0, beforeY = 1.0;
    SignedScale(code.GetTransform(), beforeX, beforeY);
    if (!linear) {
        record.hasTransform = true;
        record.transform = code.GetTransform();
    }
    code.BeginScale();
    code.ScaleAbout(x, y, about);
    double afterX = 1.0, afterY = 1.0;
    SignedScale(code.GetTransform(), afterX, afterY);
    if (!linear) {
        // Records the scale the code really took, which can differ from the one asked for: going
        // from 2 to 3 gives 1.5.
        record.x = afterX / beforeX;
        record.y = afterY / beforeY;
    } else {
        // The factors asked for are kept, except that a mirror is dropped when the sign of the x
        // scale did not change: -1.5 is then stored as 1.5, so undo passes +1 to ScaleAbout.
        record.x = x;
        record.y = y;
        // Bars are only mirrored: a mirror the code did not make is nothing to undo.
        if (x < 0.0 && Sign(beforeX) == Sign(afterX))
            record.x = -x;
    }
    if (linear && pass == 0) {
        if (const CGraphBarcodeProperties* now = code.GetSymbology()) {
            record.done = true;
            record.doneWidth = now->GetModuleWidth();
            record.doneHeight = now->GetHeight();
        }
    }
    if (pass == 1) {
        // What pass 1 found is already the result of pass 0, so the sizes and transform from pass
        // 0 are kept for undo, and the factors are multiplied: 0.005 and 0.1 give 0.0005.
        if (const auto it = m_records.find(&code); it != m_records.end()) {
            record.barWidth = it->second.barWidth;
            record.barHeight = it->second.barHeight;
            record.hasTransform = it->second.hasTransform;
            record.transform = it->second.transform;
            record.x *= it->second.x;
            record.y *= it->second.y;
        }
    }
    m_records[&code] = std::move(record);
}

// Texts are undone by scaling with the reciprocals of the recorded factors, not from a saved
// state; the x and y passed in are ignored then. The recorded y is therefore read after
// ClampScale, as the very value ScaleAbout got.
void CGraphScaleCommand::ScaleText(CGraphTextFieldComponent& text, double x, double y, PointF about, int pass)
{
    if (m_bRestore) {
        const auto it = m_records.find(&text);
        if (it == m_records.end())
            return;
        float iy = static_cast<float>(1.0 / it->second.y);
        text.BeginScale();
        text.ClampScale(iy);
        text.ScaleAbout(1.0 / it->second.x, iy, about);
    } else {
        float fy = static_cast<float>(y);
        text.BeginScale();
        text.ClampScale(fy);
        text.ScaleAbout(x, fy, about);
        Record record;
        record.x = x;
        record.y = fy;
        if (pass == 1)
            if (const auto it = m_records.find(&text); it != m_records.end()) {
                record.x *= it->second.x;
                record.y *= it->second.y;
            }
        m_records[&text] = record;
    }
}

void CGraphScaleCommand::ScaleMatrix(CGraphMatrixComponent& matrix)
{
    const auto it = m_records.find(&matrix);
    const MatrixRecord* recorded = it != m_records.end() ? it->second.matrix.get() : nullptr;
    // Undone, and done again: the matrix exactly as it was before and after the first
    // execution.
    if (m_bRestore || recorded != nullptr) {
        if (recorded == nullptr)
            return;
        const MatrixState& state = m_bRestore ? recorded->before : recorded->after;
        matrix.Geometry().SetShape(state.shape);
        cmd::RestoreCells(matrix, state.cells);
        matrix.ResetActiveCell();
        return;
    }
    // The snapshots own their nodes through unique_ptr and so cannot be copied; holding them by
    // shared_ptr keeps Record copyable for CopyStateInto.
    auto made = std::make_shared<MatrixRecord>();
    made->before = {matrix.Geometry().GetShape(), cmd::CopyCells(matrix.GetCells())};
    // Local copies are clamped, so the limits of one matrix do not alter the factors for the rest
    // of the selection.
    double x = m_fX, y = m_fY;
    matrix.Layout().ClampScaleFactors(x, y);
    // The factors are to the size it has now, not to one kept from an earlier scaling.
    matrix.RequestRebuild();
    matrix.ScaleAboutHandle(x, y, m_iReference >= 0 && m_iReference <= 7 ? m_iReference : 8);
    made->after = {matrix.Geometry().GetShape(), cmd::CopyCells(matrix.GetCells())};
    Record record;
    record.x = x;
    record.y = y;
    record.matrix = std::move(made);
    m_records[&matrix] = std::move(record);
}

void CGraphScaleCommand::ScaleGroup(Node& group, int pass)
{
    // Codes and texts inside keep their proportions: each is scaled by the factors'
    // sizes about its own anchor, then counter-scaled about that point in its own
    // transform, so that the group's scaling that follows leaves only the shift that
    // takes its anchor where the group puts it.
    cmd::NodeList leaves;
    cmd::CollectTemplateComponents(&group, leaves);
    cmd::NodeList updated;
    for (Node* leaf : leaves) {
        auto* code = dynamic_cast<CGraphBarcodeComponent*>(leaf);
        auto* text = dynamic_cast<CGraphTextFieldComponent*>(leaf);
        if (code == nullptr && text == nullptr)
            continue;
        updated.push_back(leaf);
        // The recorded transform of a 2-D code predates the counter-scaling too, so putting it
        // back is enough; going on would counter-scale it a second time.
        if (m_bRestore && code != nullptr && !code->IsNotIDMatrix()) {
            ScaleBarcode(*code, m_fX, m_fY, {}, pass);
            continue;
        }
        auto* component = static_cast<CGraphTemplateComponent*>(leaf);
        // The parent is not notified until the leaf has had both its scaling and its
        // counter-scaling.
        component->SetNotifyParent(false);
        component->RecomputeRegion(false);
        const PointF anchor = AnchorOf(*leaf);
        // The anchor is mapped into the parent's space, where the leaf's own transform acts; a
        // parent transform without an inverse is replaced by the identity.
        Xform toParent = leaf->GetParent() != nullptr ? leaf->GetParent()->GetAccumulatedXform() : Xform{};
        if (!toParent.Invert())
            toParent = Xform{};
        const PointF local = toParent.Map(anchor);
        const double ax = std::fabs(m_fX), ay = std::fabs(m_fY);
        if (code != nullptr)
            ScaleBarcode(*code, ax, ay, local, pass);
        else
            ScaleText(*text, ax, ay, local, pass);
        // With m_fX at -2 the leaf took 2, this adds -0.5 and the group's scaling adds -2: the
        // product is 2, so the leaf grows but is not mirrored.
        leaf->SetTransform(leaf->GetLocalXform().Then(Xform::Scaling(1.0 / m_fX, 1.0 / m_fY, local.x, local.y)));
        leaf->RecomputeRegion(false);
        component->SetNotifyParent(true);
    }
    group.ScaleAbout(m_fX, m_fY, AnchorOf(group));
    if (!updated.empty())
        cmd::Announce(GetDocument(), updated, cmd::kUpdateChanged, this);
    group.RecomputeRegion(true);
}

bool CGraphScaleCommand::Execute()
{
    // A factor of 0 (or one that is no number) has no inverse: nothing to scale.
    if (!std::isfinite(m_fX) || !std::isfinite(m_fY) || m_fX == 0.0 || m_fY == 0.0)
        return false;
    cmd::NodeList generic;
    for (Node* node : GetNodes()) {
        const IntRect before = node->GetBounds();
        if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(node)) {
            ScaleBarcode(*code, m_fX, m_fY, AnchorOf(*node), 0);
        } else if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node)) {
            ScaleMatrix(*matrix);
            cmd::Announce(GetDocument(), {node}, cmd::kUpdateRestored, this);
        } else if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(node)) {
            ScaleText(*text, m_fX, m_fY, AnchorOf(*node), 0);
            cmd::Announce(GetDocument(), {node}, cmd::kUpdateRestored, this);
        } else if (dynamic_cast<CGraphTemplateComponent*>(node) != nullptr) {
            // This test must stay below those for codes and texts, which are template components
            // too and would be caught here. The nodes collected need no record: the inverse undoes
            // them with its reciprocal factors.
            generic.push_back(node);
            continue;
        } else {
            // ScaleGroup reads the factors from the members, so they are changed for the two
            // passes and put back for the next node.
            const double keptX = m_fX, keptY = m_fY;
            // Very small factors in two steps (magnitudes: a mirror is no small factor).
            if (!m_bRestore) {
                // Undo is not split, as the records already hold the product of both passes. For
                // -0.0005 the first step takes -0.005 and the second +0.1, so the mirror happens
                // once.
                if (std::fabs(m_fX) < kTinyFactor) {
                    m_fTinyX = kTinyStep;
                    m_fX /= kTinyStep;
                }
                if (std::fabs(m_fY) < kTinyFactor) {
                    m_fTinyY = kTinyStep;
                    m_fY /= kTinyStep;
                }
            }
            ScaleGroup(*node, 0);
            if (m_fTinyX != 0.0 || m_fTinyY != 0.0) {
                // An axis that was not split gets 1, which leaves its size alone in the second
                // pass.
                m_fX = m_fTinyX != 0.0 ? m_fTinyX : 1.0;
                m_fY = m_fTinyY != 0.0 ? m_fTinyY : 1.0;
                ScaleGroup(*node, 1);
            }
            m_fX = keptX;
            m_fY = keptY;
        }
        node->SetPreviousBounds(before);
    }
    m_bRestore = false;
    for (Node* node : generic)
        node->ScaleAbout(m_fX, m_fY, AnchorOf(*node));

    bool ok = true;
    // Checked once all nodes are scaled, so a single node outside takes the whole selection back.
    // The records must be complete by now for Revert to work from them.
    if (m_bLimitValid && cmd::FirstOutside(GetNodes(), m_rcLimit) != nullptr) {
        Revert();
        ok = false;
    }
    cmd::Announce(GetDocument(), GetNodes(), 0, this);
    return ok;
}

void CGraphScaleCommand::CopyStateInto(CGraphScaleCommand& copy) const
{
    CopyBaseInto(copy);
    copy.m_records = m_records;
}

std::unique_ptr<qx::diagram::Command> CGraphScaleCommand::MakeInverse() const
{
    // The limit is not passed on, so an undo is not refused for its result; nor are the tiny
    // steps, so groups are scaled back in one pass.
    auto inverse = std::make_unique<CGraphScaleCommand>(GetDocument());
    CopyStateInto(*inverse);
    inverse->m_fX = 1.0 / m_fX;
    inverse->m_fY = 1.0 / m_fY;
    inverse->m_iReference = MirrorReferencePoint(m_iReference, m_fX, m_fY);
    inverse->m_bRestore = true;
    return inverse;
}

std::unique_ptr<qx::diagram::Command> CGraphScaleCommand::Clone() const
{
    auto copy = std::make_unique<CGraphScaleCommand>(GetDocument());
    // With the records copied, executing the clone on the same components takes the redo paths for
    // matrices and for bar codes marked done.
    CopyStateInto(*copy);
    copy->m_fX = m_fX;
    copy->m_fY = m_fY;
    copy->m_iReference = m_iReference;
    copy->m_fTinyX = m_fTinyX;
    copy->m_fTinyY = m_fTinyY;
    copy->m_rcLimit = m_rcLimit;
    copy->m_bLimitValid = m_bLimitValid;
    return copy;
}
