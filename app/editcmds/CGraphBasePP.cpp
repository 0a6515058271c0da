/*
 * Steps the number in a page's length and rotation fields when a spin button is used. The position
 * and size spins work out limits in 1/10000 mm and leave the reading, stepping, clamping and
 * writing to StepSpinValue. The field's text is what changes; nothing here touches a component.
 */
#include "app/editcmds/CGraphBasePP.h"

#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/ui/controls/CNumEdit.h"
#include "core/persist/NumberText.h"

namespace {

bool IsInch()
{
    const IEditorSession* session = qx::editor::GetEditorSession();
    return session != nullptr && session->GetUnitSettings().m_iUnit == 1;
}

float UnitScale() { return IsInch() ? 25.4f : 1.0f; }

}  // namespace

void CGraphBasePP::GetDisplayPrecision(int& decimals, float& scale)
{
    const IEditorSession* session = qx::editor::GetEditorSession();
    const int unit = session != nullptr ? session->GetUnitSettings().m_iUnit : 0;
    decimals = unit == 1 ? 5 : 4;
    scale = unit == 1 ? 25.4f : 1.0f;
}

int CGraphBasePP::OnPositionSpin(int delta, CNumEdit& field) const
{
    const float unitScale = UnitScale();
    // Internal units per display unit: 10000 in millimetre, 254000 in inch. The limit of 600
    // inches is then 152400000, which still fits an int.
    const float f = static_cast<float>(unitScale * 10000.0);
    return StepSpinValue(delta, field, static_cast<int>(-600.0f * f), static_cast<int>(600.0f * f), unitScale);
}

int CGraphBasePP::OnSizeSpin(int delta, CNumEdit& field) const
{
    const float unitScale = UnitScale();
    const float f = static_cast<float>(unitScale * 10000.0);
    return StepSpinValue(delta, field, static_cast<int>(m_fMinSize * f), static_cast<int>(f * m_fMaxSize), unitScale);
}

int CGraphBasePP::StepSpinValue(int delta, CNumEdit& field, int minimum, int maximum, float unitScale) const
{
    int value = 0;
    bool ok = false;
    field.GetScaledValue(value, ok);
    if (!ok)
        return 1;
    float step = static_cast<float>(unitScale * 10000.0);
    // The unit is asked again here, not taken from unitScale, so the caller must pass the scale of
    // the current unit. An inch step is 254000 * 0.1 = 25400 units.
    if (IsInch())
        step = static_cast<float>(step * static_cast<double>(0.1f));
    // In double: a step near the int limits must not overflow before the clamp.
    double next = value;
    // Only the sign of delta counts: a delta of 3 still makes one step.
    if (delta > 0)
        next = static_cast<double>(static_cast<long long>(value + static_cast<double>(step)));
    else if (delta < 0)
        next = static_cast<double>(static_cast<long long>(value - static_cast<double>(step)));
    // The clamp also runs for a delta of 0, so a typed value outside the range is pulled in by any
    // readable spin call.
    if (next < minimum)
        next = minimum;
    if (next > maximum)
        next = maximum;
    field.SetScaledValue(static_cast<int>(next));
    return 0;
}

int CGraphBasePP::OnRotationSpin(int delta, CNumEdit& field) const
{
    // An empty rotation is no number either (a length field reads it as 0).
    float value = 0.0f;
    bool ok = false;
    field.GetValue(value, ok);
    if (!ok || field.text().isEmpty())
        return 1;
    if (delta > 0)
        value += 1.0f;
    else if (delta < 0)
        value -= 1.0f;
    // A step past the end stops there: 359.5 goes to 360.0 and does not wrap to 0.5.
    if (value < -360.0f)
        value = -360.0f;
    if (value > 360.0f)
        value = 360.0f;
    field.SetText(qx::FormatFixed(value, 1));
    return 0;
}
