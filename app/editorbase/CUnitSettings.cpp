/*
 * Takes the starting unit from the application profile and writes the settings out as one
 * TemplateParam statement.
 */
#include "app/editorbase/CUnitSettings.h"

#include "app/screen/DeviceColours.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"

CUnitSettings::CUnitSettings() : m_iUnit(GetAppProfile().GetProfileInt("Unit", "Unit", 0)) {}

void CUnitSettings::GetTemplateParamText(std::string& text) const
{
    // Each float brings its own trailing comma, so only the switches and integers add one by hand.
    auto f = [](float v) { return qx::FormatFixed(v, 6) + ","; };
    text = "TemplateParam(" + f(m_fGridCentreX) + f(m_fGridCentreY) + f(m_fGridSpacingX) + f(m_fGridSpacingY) +
           OnOffText(m_bGrid) + "," + OnOffText(m_bSecondSwitch) + "," + f(m_fCentreX) + f(m_fCentreY) +
           std::to_string(m_iBoundMode) + "," + std::to_string(m_iUnit) + "," + std::to_string(m_iSortAngle) + "," +
           std::to_string(m_iSortMode) + ")";
}
