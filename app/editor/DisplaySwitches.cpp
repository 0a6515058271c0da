// The display switches of the layout: marking-order numbers, point markers and their scale.
#include "app/editor/DisplaySwitches.h"

#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorbase/CGraphTemplateComponent.h"

// Keeps the marker scale, the point-marker switch and the number switch, and pushes a change at
// once into the nodes already in the model before repainting the whole view. The stored marker
// settings also serve components made later, which receive them through ApplyToNew.
CDisplaySwitches::CDisplaySwitches(CGraphModel& model, CGraphViewport& viewport)
    : m_model(model), m_viewport(viewport)
{
}

void CDisplaySwitches::SetNewMarkerScale(float scale)
{
    m_fNewMarkerScale = scale;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::SetMarkerScaleRecursive(node.get(), scale);
    m_viewport.InvalidateAll();
}

void CDisplaySwitches::SetNewDrawSwitch(unsigned char on)
{
    m_bNewDrawSwitch = on;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::SetPointMarkersRecursive(node.get(), on != 0 ? 1 : 0);
    m_viewport.InvalidateAll();
}

void CDisplaySwitches::SetShowNumbers(bool on)
{
    m_bShowNumbers = on;
    // One counter is passed along the top-level nodes, so the numbers run on through the layout.
    // The count is taken again even when the numbers are being switched off.
    int counter = 1;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::CountComponents(node.get(), counter);
    m_model.SetNumberingShown(on);
    m_viewport.InvalidateAll();
}

void CDisplaySwitches::ApplyToNew(CGraphTemplateComponent& component) const
{
    component.SetPointMarkers(m_bNewDrawSwitch != 0 ? 1 : 0);
    component.SetMarkerScale(m_fNewMarkerScale);
}
