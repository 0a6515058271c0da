/*
 * Applies one edit to the text field or code among the command's nodes, takes it back, and applies
 * it again on redo. The setters supply the mode, the target kind and the new values before Execute
 * runs; Execute then calls the apply method for that target and afterwards carries shared fields
 * into the scope. While applying, the old state goes into the saved members, and Revert reads
 * them, both for an undo and when Execute itself fails halfway. Those members hold the state of a
 * single component, whereas the propagated lists hold one entry for each component touched.
 */
#include "app/editcmds/CGraphTextCommand.h"

#include <algorithm>
#include <cstring>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/internal/CommandSupport.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "platform/diagram/Document.h"

using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::Xform;
namespace cmd = qx::editcmds;

namespace {

// Serves both as the key for finding a component's text settings among its properties and as the
// code passed to OnPropertyChanged after they were changed.
constexpr std::uint32_t kTextSettings = 0x10000;
// Passed to ChangeSymbology to name the size being handed back; undo sends module width and height
// in separate calls.
constexpr std::uint32_t kBarWidthMask = 2;
constexpr std::uint32_t kBarHeightMask = 4;

// Tells whether a run holds a field that other components may share by name; runs without a field
// do not count.
bool IsSharedField(const CDynamicFieldRef& run)
{
    const PDynamic* field = run.GetField();
    // The test against '\0' is needed because strchr also finds the terminating zero of "SDTP", so
    // a field without a type would otherwise pass as shared.
    return field != nullptr && field->GetType() != '\0' && std::strchr("SDTP", field->GetType()) != nullptr;
}

// A code's symbology sizes and transform scale.
struct CodeSizes {
    float first = 0, second = 0;
    double scaleX = 1, scaleY = 1;
};

// Takes a snapshot that ApplyBarcodes compares before and after fitting. Without a symbology the
// defaults (sizes 0, scales 1) come back, so two such snapshots show no difference.
CodeSizes ReadSizes(const CGraphBarcodeComponent& code)
{
    CodeSizes sizes;
    if (const CGraphBarcodeProperties* set = code.GetSymbology()) {
        sizes.first = set->GetModuleWidth();
        sizes.second = set->GetHeight();
        if (code.GetTransform()) {
            sizes.scaleX = code.GetTransform()->GetScaleX();
            sizes.scaleY = code.GetTransform()->GetScaleY();
        }
    }
    return sizes;
}

}  // namespace

CGraphTextCommand::CGraphTextCommand(qx::diagram::Document& model) : Command(model, kType)
{
    SetUpdateCode(2);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete,
// and the destructor needs them complete.
CGraphTextCommand::~CGraphTextCommand() = default;

// Without this call there is no limit: FitIntoRect then accepts any size, even in strict mode.
void CGraphTextCommand::SetRect(int left, int top, int right, int bottom)
{
    m_rcLimit = {left, top, right, bottom};
    m_bLimitValid = true;
}

void CGraphTextCommand::SetNewElements(const Runs& runs) { m_newRuns = cmd::CopyRuns(runs); }

void CGraphTextCommand::SetTextProperties(const qx::diagram::Property& properties)
{
    m_pTextProperties = properties.Clone();
}

// The nodes are kept as plain pointers the command does not own, so they must still exist at each
// later Execute, a redo included.
void CGraphTextCommand::SetScope(const std::vector<Node*>& scope)
{
    m_scope = scope;
    m_bWholeModel = false;
}

void CGraphTextCommand::SetFieldWidth(int fixed, float width)
{
    m_iNewFixed = fixed;
    m_fNewWidth = width;
}

void CGraphTextCommand::SetReferencePoint(int horizontal, int vertical)
{
    m_iNewRefX = horizontal;
    m_iNewRefY = vertical;
}

void CGraphTextCommand::SetRing(int on, float radius, float startAngle, float endAngle, int type, float centreX,
                                float centreY)
{
    m_newRing = {on, radius, startAngle, endAngle, type, centreX, centreY};
}

// ---------------------------------------------------------------- execute

bool CGraphTextCommand::Execute()
{
    // Nothing to do is no change to take back.
    if (m_iMode == kModeNone)
        return false;
    // The lists of an earlier run must go before anything can fail; otherwise the Revert below
    // would put outdated contents back into components this run has not touched.
    FreePropagated();
    m_iErrorId = 0;
    const bool ok = m_bBarcodeTarget ? ApplyBarcodes() : ApplyTextFields();
    // The apply methods may stop with the component half changed, so the cleanup is left to
    // Revert. The error id is set last and tells this case from a field conflict.
    if (!ok) {
        Revert();
        cmd::Announce(GetDocument(), GetNodes(), 0, this);
        m_iErrorId = kRenderError;
        return false;
    }
    std::vector<Node*> scope;
    if (m_bWholeModel) {
        // Children need not be listed here, since PropagateInto goes down into them itself.
        for (const auto& node : GetDocument().GetNodes())
            scope.push_back(node.get());
    } else {
        scope = m_scope;
    }
    // An empty scope means the change stays with the component itself, which counts as success.
    if (scope.empty() || PropagateDynamicFields(scope))
        return true;
    // A conflicting field undoes the component's own change too, together with the components that
    // had already taken the new fields.
    Revert();
    cmd::Announce(GetDocument(), GetNodes(), 0, this);
    m_iErrorId = 0;
    return false;
}

// Writes the values straight into the text properties, so OnPropertyChanged has to follow. Undo
// passes keepValues because the saved radius, angles and centre must return even if the ring was
// off before.
void CGraphTextCommand::ApplyRing(CGraphTextFieldComponent& text, const Ring& ring, bool keepValues)
{
    CGraphTextProperties* p = text.GetTextProperties();
    if (p == nullptr)
        return;
    p->m_iRinged = ring.on;
    // Switching the ring off keeps its last values for the next time it is on.
    if (ring.on != 0 || keepValues) {
        p->m_fRadius = ring.radius;
        p->m_fStartAngle = ring.startAngle;
        p->m_fEndAngle = ring.endAngle;
        p->m_iRingType = ring.type;
        text.SetOffset(ring.centreX, ring.centreY, true);
    }
    text.OnPropertyChanged(kTextSettings);
}

bool CGraphTextCommand::ApplyTextFields()
{
    if (m_iMode == kModeNone)
        return false;
    for (Node* node : GetNodes()) {
        auto* text = dynamic_cast<CGraphTextFieldComponent*>(node);
        if (text == nullptr)
            continue;
        // Bounds are read before anything changes: the corner is what undo moves back to, and the
        // whole rectangle is handed over as the previous bounds at the end.
        const IntRect before = text->GetBounds();
        m_savedPosition = {before.left, before.top};
        bool strict = false;
        if (m_iMode == kModeContent) {
            m_savedRuns = cmd::CopyRuns(text->GetItems());
            // When the new runs are refused, the old ones are put back at once, before Execute
            // starts its own Revert.
            if (!text->SetCharacterData(m_newRuns, true, false)) {
                text->SetCharacterData(m_savedRuns, true, false);
                return false;
            }
            text->RecomputeRegion(false);
        } else if (m_iMode == kModeRing) {
            // Every ring change drops rotation, scaling and shear; the translation stays.
            if (std::optional<Xform> t = text->GetTransform()) {
                // The four factors are kept for undo before they are overwritten with the
                // identity. GetTransform yields a copy, so the change takes effect only through
                // SetTransform.
                m_savedMatrix[0] = t->a11();
                m_savedMatrix[1] = t->a12();
                m_savedMatrix[2] = t->a21();
                m_savedMatrix[3] = t->a22();
                t->m11 = 1.0f, t->m12 = 0.0f, t->m21 = 0.0f, t->m22 = 1.0f;
                text->SetTransform(t);
            }
            if (const CGraphTextProperties* p = text->GetTextProperties())
                m_savedRing = {p->m_iRinged, p->m_fRadius,    p->m_fStartAngle,   p->m_fEndAngle,
                               p->m_iRingType, text->GetOffsetX(), text->GetOffsetY()};
            ApplyRing(*text, m_newRing, false);
            text->RecomputeRegion(false);
            if (!FitIntoRect(*text, false)) {
                if (std::optional<Xform> t = text->GetTransform()) {
                    t->m11 = m_savedMatrix[0], t->m21 = m_savedMatrix[1];
                    t->m12 = m_savedMatrix[2], t->m22 = m_savedMatrix[3];
                    text->SetTransform(t);
                }
                // All zeros mean that nothing is saved. The transform has just been put back, so
                // the Revert that follows in Execute must not write it again.
                std::fill(std::begin(m_savedMatrix), std::end(m_savedMatrix), 0.0f);
                return false;
            }
            text->UpdateTemplate();
        } else {
            m_iSavedFixed = text->IsFixedWidth() ? 1 : 0;
            m_fSavedWidth = text->GetFieldWidth();
            // The width is passed on only for a fixed field; with m_iNewFixed 0 the value given to
            // SetFieldWidth is ignored.
            text->SetFixedWidth(m_iNewFixed);
            if (m_iNewFixed != 0)
                text->SetFieldWidth(m_fNewWidth, true);
            m_iSavedRefX = text->GetAlignment().GetFirst();
            m_iSavedRefY = text->GetAlignment().GetSecond();
            text->SetAlignment(m_iNewRefX, m_iNewRefY);
            text->UpdateTemplate();
            text->RecomputeRegion(false);
            // A field's width was asked for explicitly, so it must not be shrunk to fit; a field
            // larger than the limit is refused.
            strict = true;
        }
        // The ring branch has fitted once already, but UpdateTemplate ran since then, so the
        // bounds are measured again here for each of the modes.
        if (!FitIntoRect(*text, strict))
            return false;
        text->SetPreviousBounds(before);
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    return true;
}

bool CGraphTextCommand::ApplyBarcodes()
{
    if (m_iMode == kModeNone)
        return false;
    // Size 0 and ratio 1 mean "not changed by fitting". They are reset on each run so that a redo
    // which needs no shrinking leaves no old values for the next undo.
    m_fSavedSize1 = m_fSavedSize2 = 0.0f;
    m_fRatioX = m_fRatioY = 1.0f;
    for (Node* node : GetNodes()) {
        auto* code = dynamic_cast<CGraphBarcodeComponent*>(node);
        if (code == nullptr)
            continue;
        const IntRect before = code->GetBounds();
        m_savedPosition = {before.left, before.top};
        m_savedRuns = cmd::CopyRuns(code->GetDynamicElements());
        if (!code->SetBarcodeText(m_newRuns, true, false)) {
            code->SetBarcodeText(m_savedRuns, true, false);
            return false;
        }
        // The settings to apply and the ones replaced change places.
        std::unique_ptr<qx::diagram::Property> replaced;
        // A clone is taken because Set replaces the component's own settings just below. After the
        // exchange m_pTextProperties holds the replaced ones, ready for RevertBarcodes, which
        // exchanges them again.
        if (const qx::diagram::Property* own = code->GetProperties().Find(kTextSettings))
            replaced = own->Clone();
        if (m_pTextProperties != nullptr) {
            code->GetProperties().Set(std::shared_ptr<qx::diagram::Property>(std::move(m_pTextProperties)));
            code->OnPropertyChanged(kTextSettings);
        }
        m_pTextProperties = std::move(replaced);
        code->RecomputeRegion(false);
        code->UpdateDynamicPaths();
        // Read after text and settings are in place but before the fit, so the differences found
        // below come from the shrinking alone.
        const CodeSizes earlier = ReadSizes(*code);
        code->UpdateDynamicPaths();
        const bool fits = FitIntoRect(*code, false);
        const CodeSizes later = ReadSizes(*code);
        if (later.first != earlier.first)
            m_fSavedSize1 = earlier.first;
        if (later.second != earlier.second)
            m_fSavedSize2 = earlier.second;
        // The ratio is the factor that undoes the shrinking: a scale reduced from 2 to 1.5 gives 2
        // / 1.5 = 1.333, and 1.5 times that is 2 again. A later scale of 0 is left out to avoid
        // dividing by it.
        if (later.scaleX != earlier.scaleX && later.scaleX != 0.0)
            m_fRatioX = static_cast<float>(earlier.scaleX / later.scaleX);
        if (later.scaleY != earlier.scaleY && later.scaleY != 0.0)
            m_fRatioY = static_cast<float>(earlier.scaleY / later.scaleY);
        code->SetPreviousBounds(before);
        // Failure is reported only now, after sizes and ratios were noted, because the Revert that
        // Execute then calls depends on them.
        if (!fits || !code->IsTemplateValid())
            return false;
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    return true;
}

// Returns whether the component ends up inside the limit. A component with empty bounds has
// nothing to fit and is accepted as it is.
bool CGraphTextCommand::FitIntoRect(Node& component, bool strict)
{
    if (!m_bLimitValid)
        return true;
    IntRect b = component.GetBounds();
    if (b.IsEmpty())
        return true;
    const double limitWidth = double(m_rcLimit.right) - m_rcLimit.left;
    const double limitHeight = double(m_rcLimit.bottom) - m_rcLimit.top;
    const double width = double(b.right) - b.left, height = double(b.bottom) - b.top;
    double fx = 1.0, fy = 1.0;
    if (width > limitWidth) {
        if (strict)
            return false;
        // The 1 % margin leaves room below the exact fit. With a limit of 100 x 50 and a component
        // of 200 x 60, fx is 0.495 and fy 0.825.
        fx = limitWidth / width * 0.99;
    }
    if (height > limitHeight) {
        if (strict)
            return false;
        fy = limitHeight / height * 0.99;
    }
    // The smaller factor serves both directions, which keeps the proportions: 200 x 60 becomes
    // about 99 x 29.7. When nothing is too large the factor is 1 and only the shift below matters.
    const double f = std::min(fx, fy);
    const qx::diagram::IntPoint corner = component.GetHandle(0);
    // BeginScale has to come before ScaleAbout; it exists only for template components, hence the
    // cast.
    if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(&component))
        templ->BeginScale();
    component.ScaleAbout(f, f, {static_cast<double>(corner.x), static_cast<double>(corner.y)});
    component.RecomputeRegion(false);
    b = component.GetBounds();
    // Bounds are taken again after scaling. Per axis one edge is corrected, left and top first: a
    // right edge at 112 with the limit at 100 gives dx = -12.
    double dx = 0.0, dy = 0.0;
    if (b.left < m_rcLimit.left)
        dx = double(m_rcLimit.left) - b.left;
    else if (b.right > m_rcLimit.right)
        dx = double(m_rcLimit.right) - b.right;
    if (b.top < m_rcLimit.top)
        dy = double(m_rcLimit.top) - b.top;
    else if (b.bottom > m_rcLimit.bottom)
        dy = double(m_rcLimit.bottom) - b.bottom;
    if (dx != 0.0 || dy != 0.0)
        component.MoveBy(dx, dy);
    component.RecomputeRegion(false);
    // The final check is made on recomputed bounds, so a component that still sticks out after
    // shrinking and shifting is reported as a failure.
    return cmd::Inside(component.GetBounds(), m_rcLimit);
}

// ---------------------------------------------------------------- propagation

bool CGraphTextCommand::PropagateDynamicFields(const std::vector<Node*>& scope)
{
    // One pass carries every shared field of the runs; it starts at the first one.
    const bool any = std::any_of(m_newRuns.begin(), m_newRuns.end(),
                                 [](const auto& run) { return run != nullptr && IsSharedField(*run); });
    if (!any)
        return true;
    // Holds the scope's own entries for the announcement, so a group appears once however many of
    // its children changed; m_propagated holds the changed children themselves.
    std::vector<Node*> changed;
    bool ok = true;
    for (Node* node : scope) {
        if (node == nullptr || cmd::Contains(GetNodes(), node))
            continue;
        if (PropagateInto(*node, m_newRuns, ok))
            changed.push_back(node);
        // Components changed so far are left as they are and not announced; they are already
        // recorded, and Execute's Revert restores them.
        if (!ok)
            return false;
    }
    if (!changed.empty())
        cmd::Announce(GetDocument(), changed, cmd::kUpdateRestored, this);
    return true;
}

// Returns whether something below or at the node changed. A conflict is reported separately by
// setting ok to false, which ends the recursion at every level.
bool CGraphTextCommand::PropagateInto(Node& node, const Runs& runs, bool& ok)
{
    if (!node.GetChildren().empty()) {
        bool result = false;
        for (const auto& child : node.GetChildren()) {
            if (PropagateInto(*child, runs, ok))
                result = true;
            if (!ok)
                return false;
        }
        return result;
    }
    auto* component = dynamic_cast<CGraphTemplateComponent*>(&node);
    // Tested here as well as in the caller, because a target of the command can sit inside a group
    // of the scope.
    if (component == nullptr || cmd::Contains(GetNodes(), &node))
        return false;
    // The copies must be made before ApplyDynamicFields, which alters the contents in place. Other
    // kinds of template leave both copies empty.
    Runs beforeRuns;
    cmd::CellCopies beforeCells;
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(component);
    if (matrix != nullptr)
        beforeCells = cmd::CopyCells(matrix->GetCells());
    else if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(component))
        beforeRuns = cmd::CopyRuns(text->GetItems());
    else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(component))
        beforeRuns = cmd::CopyRuns(code->GetDynamicElements());
    if (!component->ApplyDynamicFields(runs, ok))
        return false;
    // The three lists run in parallel: index i means the same component in each, so they must grow
    // and be cleared together.
    m_propagated.push_back(&node);
    m_propagatedRuns.push_back(std::move(beforeRuns));
    m_propagatedCells.push_back(std::move(beforeCells));
    return true;
}

void CGraphTextCommand::FreePropagated()
{
    m_propagated.clear();
    m_propagatedRuns.clear();
    m_propagatedCells.clear();
}

// Puts the recorded contents back but keeps the lists, which stay until the next Execute clears
// them.
void CGraphTextCommand::RestorePropagated()
{
    if (m_propagated.empty())
        return;
    for (std::size_t i = 0; i < m_propagated.size(); ++i) {
        Node* node = m_propagated[i];
        // The tests follow the order used in PropagateInto, so each component gets back the kind
        // of copy that was made for it.
        if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node)) {
            cmd::RestoreCells(*matrix, m_propagatedCells[i]);
        } else if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(node)) {
            text->SetCharacterData(m_propagatedRuns[i], true, false);
        } else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(node)) {
            code->SetBarcodeText(m_propagatedRuns[i], true, false);
        }
        node->RecomputeRegion(true);
    }
    cmd::Announce(GetDocument(), m_propagated, cmd::kUpdateRestored, this);
}

// ---------------------------------------------------------------- revert

bool CGraphTextCommand::Revert()
{
    // Both parts run even if the first returns false; the result speaks for the command's own
    // component only.
    const bool ok = m_bBarcodeTarget ? RevertBarcodes() : RevertTextFields();
    RestorePropagated();
    return ok;
}

// Compares recomputed bounds with the corner saved while applying. Saved at (10, 20) and now at
// (13, 18), the component moves by (-3, 2).
void CGraphTextCommand::MoveBackToSavedPosition(Node& component)
{
    component.RecomputeRegion(false);
    const IntRect now = component.GetBounds();
    const double dx = double(m_savedPosition.x) - now.left, dy = double(m_savedPosition.y) - now.top;
    if (dx != 0.0 || dy != 0.0) {
        component.MoveBy(dx, dy);
        component.RecomputeRegion(false);
    }
}

bool CGraphTextCommand::RevertTextFields()
{
    if (m_iMode == kModeNone)
        return false;
    const auto& nodes = GetNodes();
    // Runs backwards through the nodes, the reverse of the order in which they were changed.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* text = dynamic_cast<CGraphTextFieldComponent*>(*it);
        if (text == nullptr)
            continue;
        const IntRect before = text->GetBounds();
        if (m_iMode == kModeContent) {
            text->SetCharacterData(m_savedRuns, true, false);
        } else if (m_iMode == kModeRing) {
            ApplyRing(*text, m_savedRing, true);
            const bool saved = std::any_of(std::begin(m_savedMatrix), std::end(m_savedMatrix),
                                           [](float v) { return v != 0.0f; });
            // A text without a transform had nothing saved and is skipped. The values are cleared
            // after use, and a redo saves them afresh.
            if (saved)
                if (std::optional<Xform> t = text->GetTransform()) {
                    t->m11 = m_savedMatrix[0], t->m21 = m_savedMatrix[1];
                    t->m12 = m_savedMatrix[2], t->m22 = m_savedMatrix[3];
                    text->SetTransform(t);
                    std::fill(std::begin(m_savedMatrix), std::end(m_savedMatrix), 0.0f);
                }
            text->UpdateTemplate();
        } else {
            // Mirrors the apply step: the flag goes first, and the width follows only if the field
            // was fixed before.
            text->SetFixedWidth(m_iSavedFixed);
            if (m_iSavedFixed != 0)
                text->SetFieldWidth(m_fSavedWidth, true);
            text->SetAlignment(m_iSavedRefX, m_iSavedRefY);
            text->UpdateTemplate();
        }
        // Comes after the contents and settings are back, since the corner can be compared only
        // once the old shape is restored.
        MoveBackToSavedPosition(*text);
        text->SetPreviousBounds(before);
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    return true;
}

bool CGraphTextCommand::RevertBarcodes()
{
    if (m_iMode == kModeNone)
        return false;
    const auto& nodes = GetNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* code = dynamic_cast<CGraphBarcodeComponent*>(*it);
        if (code == nullptr)
            continue;
        const IntRect before = code->GetBounds();
        code->SetBarcodeText(m_savedRuns, true, false);
        // The settings of before go back; the ones of the change wait for the redo.
        std::unique_ptr<qx::diagram::Property> replaced;
        if (const qx::diagram::Property* own = code->GetProperties().Find(kTextSettings))
            replaced = own->Clone();
        if (m_pTextProperties != nullptr) {
            code->GetProperties().Set(std::shared_ptr<qx::diagram::Property>(std::move(m_pTextProperties)));
            code->OnPropertyChanged(kTextSettings);
        }
        m_pTextProperties = std::move(replaced);
        if (const CGraphBarcodeProperties* set = code->GetSymbology()) {
            // Works on a copy of the present symbology, so values other than the two sizes keep
            // what they are now.
            CGraphBarcodeProperties values(*set);
            if (m_fSavedSize1 != 0.0f) {
                values.SetModuleWidth(m_fSavedSize1);
                code->ChangeSymbology(values, kBarWidthMask);
            }
            if (m_fSavedSize2 != 0.0f) {
                values.SetHeight(m_fSavedSize2);
                code->ChangeSymbology(values, kBarHeightMask);
            }
            // Reverses the scaling that fitting applied to the transform; sizes changed in the
            // symbology were handled above.
            if (m_fRatioX != 1.0f || m_fRatioY != 1.0f)
                code->ScaleAtHandle(m_fRatioX, m_fRatioY, 6);
        }
        // The position is restored last because new text, sizes and scaling can each move the
        // corner.
        code->RecomputeRegion(false);
        MoveBackToSavedPosition(*code);
        code->SetPreviousBounds(before);
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    return true;
}
