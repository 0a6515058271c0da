/*
 * Walks the node tree to find, change or check template components, and adds two helpers, one for
 * the job's parameter set and one for shifting numbered values. The four walks go depth first and
 * stop at a template component, so nodes nested below one are not visited. A null root is
 * accepted: the search finds nothing, the setters do nothing and the check passes.
 */
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/EditorTree.h"
#include "app/editorbase/IEditorSession.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/Database.h"

using qx::diagram::Node;

CGraphTemplateComponent* CGraphTemplateComponent::FindFirstTemplateComponent(Node* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* t = dynamic_cast<CGraphTemplateComponent*>(component))
        return t;
    for (const auto& child : component->GetChildren()) {
        if (CGraphTemplateComponent* found = FindFirstTemplateComponent(child.get()))
            return found;
    }
    return nullptr;
}

void CGraphTemplateComponent::SetPointMarkersRecursive(Node* component, int on)
{
    if (component == nullptr)
        return;
    if (auto* t = dynamic_cast<CGraphTemplateComponent*>(component)) {
        t->SetPointMarkers(on);
        return;
    }
    for (const auto& child : component->GetChildren())
        SetPointMarkersRecursive(child.get(), on);
}

void CGraphTemplateComponent::SetMarkerScaleRecursive(Node* component, float markerScale)
{
    if (component == nullptr)
        return;
    if (auto* t = dynamic_cast<CGraphTemplateComponent*>(component)) {
        t->SetMarkerScale(markerScale);
        return;
    }
    for (const auto& child : component->GetChildren())
        SetMarkerScaleRecursive(child.get(), markerScale);
}

bool CGraphTemplateComponent::ValidateAll(const Node* component, bool strict)
{
    if (component == nullptr)
        return true;
    if (const auto* t = dynamic_cast<const CGraphTemplateComponent*>(component))
        return t->CanStretch(strict);
    for (const auto& child : component->GetChildren()) {
        // Below the root the check is strict whatever the caller passed, so a barcode inside a
        // group is refused at any angle, while one handed in directly follows the caller's flag.
        if (!ValidateAll(child.get(), true))
            return false;
    }
    return true;
}

bool CGraphTemplateComponent::CanStretch(bool strict) const
{
    if (m_bBarcode != 0) {
        if (strict)
            return false;
        // A barcode passes the non-strict check when both rotations are multiples of 90: 270 % 90
        // is 0, 45 % 90 is not.
        for (bool wholeChain : {false, true})
            if (GetScaledRotation(wholeChain, false) % 90 != 0)
                return false;
    }
    return IsOrthogonal();
}

namespace qx::editor {

CParameterSet* GetEditorJobParameterSet()
{
    COrder* job = GetEditorJob();
    if (job == nullptr)
        return nullptr;
    const char* name = job->GetParameterName();
    // A name on the job wins over its own set; an entry that is not a CParameterSet gives null,
    // with no fallback to the job's set.
    if (name != nullptr && *name != '\0')
        return dynamic_cast<CParameterSet*>(GetEditorDatabase()->GetEntry("PSet", name));
    return job->GetParameterSet();
}

// Values above the threshold move by amount, others stay: with threshold 3 and amount -1, 4
// becomes 3 and 3 stays 3. The two values are tested separately; true means a reset was done or at
// least one value passed the threshold.
bool ShiftParameterValues(CGraphTwoIntProperty* property, bool reset, int threshold, int amount)
{
    if (property == nullptr)
        return false;
    if (reset) {
        property->SetInt(1);
        property->SetSecond(0);
        return true;
    }
    bool indexGrew = false;
    bool secondGrew = false;
    if (property->GetInt() > threshold) {
        property->SetInt(property->GetInt() + amount);
        indexGrew = true;
    }
    if (property->GetSecond() > threshold) {
        property->SetSecond(property->GetSecond() + amount);
        secondGrew = true;
    }
    return secondGrew || indexGrew;
}

}  // namespace qx::editor
