/*
 * Tests the steps of the up and down buttons beside number fields, and the number format that goes
 * with the editor's unit. Each case registers a session with the wanted unit, or none, and asks
 * CGraphBasePP for decimals and scale. The step tests then set up a field with these and send it
 * one click. The session is a local object behind a global registration, so it is unregistered
 * before the round ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/editcmds/CGraphBasePP.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/ui/controls/CNumEdit.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// The smallest session the pages can work with: fixed answers everywhere except for the layers and
// the units, which are public so that a test can set them directly.
class UnitSession final : public IEditorSession {
public:
    bool IsDrawingSuspended() const override { return false; }
    CSysFontPool* GetFontPool() override { return nullptr; }
    CLayerList* GetLayerList() override { return &layers; }
    const CUnitSettings& GetUnitSettings() const override { return units; }
    bool IsLayerTransparencyOn() const override { return false; }
    bool IsLiveTemplate() const override { return false; }
    bool IsNumberingShown() const override { return false; }
    void Repaint(CGraphTemplateComponent*) override {}
    bool MayRenewUids() const override { return false; }

    CLayerList layers;
    CUnitSettings units;
};

// Chooses the step method and with it the limits: -600 to 600 for a position, 0 upwards for a
// size, -360 to 360 for a rotation.
enum class Spin { Position, Size, Rotation };

// One click: the text before it, its direction, and the return value and text expected after it.
struct SpinCase {
    const char* what;
    int unit;  // -1: no editor
    Spin spin;
    const char* text;
    int delta;
    int result;
    const char* shown;
};

}  // namespace

// A click adds 1 mm, 0.1 inch or 1 degree and then clamps: 599.5 + 1 = 600.5 becomes 600.0. The
// limit applies to the number shown, so in inches 599.95 + 0.1 also stops at 600.0. Letters count
// as 0 in a size, giving 1.0, but a rotation returns 1 and keeps its text.
TEST(SpinSteps, OneClickPerUnitWithinTheLimits)
{
    const SpinCase cases[] = {
        {"mm X up to the limit", 0, Spin::Position, "599.5", 1, 0, "600.0"},
        {"mm X at the limit", 0, Spin::Position, "600.0", 1, 0, "600.0"},
        {"mm X down at the limit", 0, Spin::Position, "-600.0", -1, 0, "-600.0"},
        {"mm X no delta", 0, Spin::Position, "12.5", 0, 0, "12.5"},
        {"inch width up", 1, Spin::Size, "1.0", 1, 0, "1.1"},
        {"inch X up at the limit", 1, Spin::Position, "599.95", 1, 0, "600.0"},
        {"width at 0 down", 0, Spin::Size, "0.0", -1, 0, "0.0"},
        {"typed negative width up", 0, Spin::Size, "-5.0", 1, 0, "0.0"},
        {"typed negative width down", 0, Spin::Size, "-5.0", -1, 0, "0.0"},
        {"letters in width up", 0, Spin::Size, "abc", 1, 0, "1.0"},
        {"no editor counts as mm", -1, Spin::Size, "2.0", 1, 0, "3.0"},
        {"rotation up to 360", 0, Spin::Rotation, "359.5", 1, 0, "360.0"},
        {"rotation down at -360", 0, Spin::Rotation, "-360.0", -1, 0, "-360.0"},
        {"rotation whole number", 0, Spin::Rotation, "44", 1, 0, "45.0"},
        {"letters in rotation", 0, Spin::Rotation, "abc", 1, 1, "abc"},
        {"empty rotation", 0, Spin::Rotation, "", -1, 1, ""},
    };
    for (const SpinCase& c : cases) {
        UnitSession session;
        session.units.m_iUnit = c.unit < 0 ? 0 : c.unit;
        // Has to come before GetDisplayPrecision, which takes the unit from the registered
        // session.
        qx::editor::SetEditorSession(c.unit < 0 ? nullptr : &session);
        int decimals = 0;
        float scale = 0.0f;
        CGraphBasePP::GetDisplayPrecision(decimals, scale);
        CNumEdit field;
        field.SetDecimals(decimals);
        field.SetScale(scale);
        // The text as the field holds it, before the edit's own repair.
        field.blockSignals(true);
        field.setText(QString::fromLatin1(c.text));
        field.blockSignals(false);
        CGraphBasePP page;
        // No case expects -1, so a spin kind the switch does not handle would fail the check.
        int result = -1;
        switch (c.spin) {
        case Spin::Position: result = page.OnPositionSpin(c.delta, field); break;
        case Spin::Size: result = page.OnSizeSpin(c.delta, field); break;
        case Spin::Rotation: result = page.OnRotationSpin(c.delta, field); break;
        }
        qx::editor::SetEditorSession(nullptr);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(field.text().toStdString(), c.shown) << c.what;
    }
}

// Inches get one decimal more and a scale of 25.4 mm. Without an editor, or with an unknown unit
// such as 7, the millimetre values apply.
TEST(SpinSteps, DisplayPrecisionFollowsTheEditorUnit)
{
    struct Case {
        int unit;  // -1: no editor
        int decimals;
        float scale;
    } cases[] = {{0, 4, 1.0f}, {1, 5, 25.4f}, {-1, 4, 1.0f}, {7, 4, 1.0f}};
    for (const Case& c : cases) {
        UnitSession session;
        session.units.m_iUnit = c.unit;
        qx::editor::SetEditorSession(c.unit < 0 ? nullptr : &session);
        // Both start at values no case expects, so a call that left them unwritten would fail.
        int decimals = 0;
        float scale = 0.0f;
        CGraphBasePP::GetDisplayPrecision(decimals, scale);
        qx::editor::SetEditorSession(nullptr);
        EXPECT_EQ(decimals, c.decimals) << c.unit;
        EXPECT_EQ(scale, c.scale) << c.unit;
    }
}
