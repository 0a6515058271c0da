/*
 * Answers questions about a component by walking one flat list of template components: its members
 * when there are any, otherwise the component itself. The two property getters take the first
 * property they find as the reference and compare the rest with it, reporting only a difference.
 * The resize and fill flags come from the same walk but work in opposite directions: one unfit
 * component clears the first, one fillable component sets the second.
 */
#include "app/editor/CommonProperties.h"

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/CPerDatabase.h"
#include "platform/diagram/Node.h"

namespace qx::editor {

namespace {

// A single component counts as its own content (the fill and resize answers); a group
// answers for its members.
std::vector<CGraphTemplateComponent*> Inside(const qx::diagram::Node* component)
{
    std::vector<CGraphTemplateComponent*> list = MemberTemplateComponents(component);
    // Null lands here too: the cast of null gives null, so the list stays empty and the callers'
    // loops do not run.
    if (list.empty())
        if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(const_cast<qx::diagram::Node*>(component)))
            list.push_back(templ);
    return list;
}

}  // namespace

std::vector<CGraphTemplateComponent*> MemberTemplateComponents(const qx::diagram::Node* component)
{
    std::vector<CGraphTemplateComponent*> list;
    if (component == nullptr)
        return list;
    if (auto members = GetTemplateComponents(component))
        list = *members;
    return list;
}

// same is cleared here but not set, so the caller starts it as true. For members with fills A, A
// and B, fill becomes A, the second changes nothing and the third clears same.
bool GetCommonFillProperties(CGraphFillProperties& fill, const qx::diagram::Node* component, bool& same)
{
    bool found = false;
    for (CGraphTemplateComponent* templ : Inside(component)) {
        const auto* own = dynamic_cast<const CGraphFillProperties*>(templ->GetProperties().Find(CGraphFillProperties::kPropertyId));
        if (own == nullptr)
            continue;
        if (!found) {
            fill.CopyValues(own, 0xFFFFFFFFu);
            found = true;
        } else if (!fill.IsEqual(*own)) {
            same = false;
        }
    }
    return found;
}

// Both numbers have to agree: (3, 1) and (3, 2) clear same. As above, the caller sets same
// beforehand.
bool GetCommonIndexProperty(CGraphTwoIntProperty& index, const qx::diagram::Node* component, bool& same)
{
    bool found = false;
    for (CGraphTemplateComponent* templ : Inside(component)) {
        const auto* own = dynamic_cast<const CGraphTwoIntProperty*>(templ->GetProperties().Find(CGraphTemplateComponent::kParameterProperty));
        if (own == nullptr)
            continue;
        if (!found) {
            index.SetInt(own->GetInt());
            index.SetSecond(own->GetSecond());
            found = true;
        } else if (own->GetInt() != index.GetInt() || own->GetSecond() != index.GetSecond()) {
            same = false;
        }
    }
    return found;
}

bool IsFillable(const CGraphTemplateComponent& component)
{
    if (dynamic_cast<const CGraphBarcodeComponent*>(&component) != nullptr ||
        dynamic_cast<const CGraphMatrixComponent*>(&component) != nullptr)
        return false;
    if (const auto* logo = dynamic_cast<const CGraphLogoComponent*>(&component)) {
        // Without a database, with an empty name, or when the entry is missing or no CGraphObject,
        // the logo counts as not fillable.
        CPerDatabase* database = qx::editor::GetEditorDatabase();
        const std::string name = logo->GetLogoName();
        return database != nullptr && !name.empty() &&
               dynamic_cast<CGraphObject*>(database->GetEntry("Logo", name.c_str())) != nullptr;
    }
    return true;
}

void GetResizeAndFillFlags(const qx::diagram::Node* component, bool& freeResize, bool& fill)
{
    // These starting values are also the answer for an empty list.
    freeResize = true;
    fill = false;
    // Inside a group a linear code may never be stretched (strict).
    const bool strict = !MemberTemplateComponents(component).empty();
    for (CGraphTemplateComponent* templ : Inside(component)) {
        if (!CGraphTemplateComponent::CanScaleFreely(*templ, strict))
            freeResize = false;
        if (IsFillable(*templ))
            fill = true;
    }
}

}  // namespace qx::editor
