// The text field dialog ("Textfeld") and the ring marking dialog ("Ringbeschriftung").
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "app/editcmds/CGraphTextFieldDlg.h"
#include "app/editcmds/CGraphTextRingmarking.h"
#include "app/editcmds/PageControls.h"
#include "app/editorbase/IEditorSession.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::FindControl;
using Field = CGraphTextFieldDlg;
using Ring = CGraphTextRingmarking;

namespace {

// Tests on this fixture set values before show(), drive the open dialog through its controls or by
// calling its handlers directly, and read the outcome from the getters after OnOK. Where the
// outcome does not matter they close it with EndDialog(2).
class TextFieldDialog : public qx::test::PageFixture {
protected:
    // Looks the picture control up by id and returns the bitmap number it holds now, for
    // comparison with kSelectedBitmap or kNormalBitmap. The id of a table entry is also the id of
    // its picture control.
    static int Bitmap(const Field& dialog, int id) { return qx::editcmds::GetBitmap(FindControl(&dialog, id)); }
};

TEST_F(TextFieldDialog, EachPictureSetsItsReferencePointAndASecondClickClearsIt)
{
    // Each entry gets a new dialog, so a selection left over from one picture cannot hide a
    // mistake in the next.
    for (const Field::Reference& r : Field::kReferences) {
        SCOPED_TRACE(r.id);
        Field dialog;
        dialog.SetReferencePoint(r.horizontal, r.vertical);
        dialog.show();
        EXPECT_EQ(dialog.GetSelectedPicture(), r.id);
        EXPECT_EQ(Bitmap(dialog, r.id), Field::kSelectedBitmap);
        dialog.OnReferenceClicked(r.id);
        // Starting at -1 shows that the getter really writes both values, because the expected
        // answer after clearing is 0, 0.
        int h = -1, v = -1;
        dialog.GetReferencePoint(h, v);
        EXPECT_EQ(std::pair(h, v), std::pair(0, 0));
        EXPECT_EQ(dialog.GetSelectedPicture(), 0);
        EXPECT_EQ(Bitmap(dialog, r.id), Field::kNormalBitmap);
        // Another picture moves the selection.
        const Field::Reference& other = Field::kReferences[(&r - Field::kReferences.data() + 4) % 9];
        // The click above cleared the selection, so this one selects r again and the next has
        // something to move. The other entry lies four places on, wrapping at nine: index 0 pairs
        // with 4, index 7 with 11 % 9 = 2. It can therefore never be r itself.
        dialog.OnReferenceClicked(r.id);
        dialog.OnReferenceClicked(other.id);
        dialog.OnOK();
        dialog.GetReferencePoint(h, v);
        EXPECT_EQ(std::pair(h, v), std::pair(other.horizontal, other.vertical));
        EXPECT_EQ(Bitmap(dialog, r.id), Field::kNormalBitmap);
        EXPECT_EQ(dialog.result(), qx::ui::IDOK);
    }
}

TEST_F(TextFieldDialog, AReferencePointOutsideTheGridStaysAsGiven)
{
    Field dialog;
    // No picture stands for 5, 5, so nothing is highlighted and the selected id is 0. OnOK must
    // not take that 0 for a cleared selection and overwrite the point with 0, 0.
    dialog.SetReferencePoint(5, 5);
    dialog.SetFieldWidth(20);
    dialog.show();
    EXPECT_EQ(dialog.GetSelectedPicture(), 0);
    for (const Field::Reference& r : Field::kReferences)
        EXPECT_EQ(Bitmap(dialog, r.id), Field::kNormalBitmap) << r.id;
    dialog.OnOK();
    int h = 0, v = 0;
    dialog.GetReferencePoint(h, v);
    EXPECT_EQ(std::pair(h, v), std::pair(5, 5));
}

TEST_F(TextFieldDialog, StepsAndLimitsPerUnit)
{
    // A step is 1 in mm and 0.1 in inch, and the result is held within 1 to 200 in either unit. So
    // 1.5 - 1 = 0.5 becomes 1.0, 199.5 + 1 = 200.5 becomes 200.0, and 0.12345 + 0.1 in inch is
    // raised to 1.0.
    struct Case {
        bool inch;
        const char* shown;
        int delta;
        const char* after;
    } cases[] = {
        {false, "1.5", -1, "1.0"},   {false, "199.5", 1, "200.0"}, {false, "12", 1, "13.0"},
        {true, "2.0", 1, "2.1"},     {true, "1.05", -1, "1.0"},    {true, "199.95", 1, "200.0"},
        {true, "0.12345", 1, "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.inch ? " in" : " mm"));
        // Nothing in the loop switches back to mm, so rows in mm have to stay ahead of the inch
        // rows. The unit is set before the dialog is constructed.
        if (c.inch)
            SetInch();
        Field dialog;
        // Without a fixed width the width edit and its up-down are disabled.
        dialog.SetFixedWidth(1);
        dialog.show();
        auto* edit = FindControl<CNumEdit>(&dialog, Field::IDC_WIDTH);
        // Inch gets one decimal more than mm, which leaves room for the five places of 0.12345 in
        // the last row.
        EXPECT_EQ(edit->GetDecimals(), c.inch ? 5 : 4);
        EXPECT_EQ(qx::appui::GetWindowTextW(*FindControl(&dialog, Field::IDC_UNIT)), c.inch ? u"in" : u"mm");
        edit->setText(c.shown);
        // The handler returns 0 when it has carried out the step and 1 when it refuses it.
        EXPECT_EQ(dialog.OnWidthSpin(c.delta), 0);
        EXPECT_EQ(edit->text().toStdString(), c.after);
        dialog.EndDialog(2);
    }
}

TEST_F(TextFieldDialog, WidthsAreClampedSilentlyAndAnEmptyFieldKeepsTheValue)
{
    // A width can be out of range through the setter or through typing, and both ways end within 1
    // to 200: 0.5 gives 1, a typed 250 gives 200. An empty edit is not read as 0, which would give
    // 1, but leaves the 20 that was set.
    struct Case {
        float given;
        const char* typed;  // null: untouched
        float result;
    } cases[] = {{0.5f, nullptr, 1.0f}, {300.0f, nullptr, 200.0f}, {20.0f, "250", 200.0f}, {20.0f, "", 20.0f},
                 {20.0f, "0.25", 1.0f}, {20.0f, "37.5", 37.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Field dialog;
        dialog.SetFieldWidth(c.given);
        dialog.SetFixedWidth(1);
        dialog.show();
        // Null and the empty string are different cases: null leaves the edit as the dialog filled
        // it, while "" clears it.
        if (c.typed != nullptr)
            Type(&dialog, Field::IDC_WIDTH, c.typed);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), qx::ui::IDOK);
        EXPECT_FLOAT_EQ(dialog.GetFieldWidth(), c.result);
        // An empty log means that no message box came up, so the correction happens without
        // telling the user.
        EXPECT_TRUE(qx::ui::ModalHost::Log().empty());
    }
}

TEST_F(TextFieldDialog, AStepOnATextThatIsNoNumberIsRefused)
{
    Field dialog;
    dialog.SetFixedWidth(1);
    dialog.show();
    Type(&dialog, Field::IDC_WIDTH, "");
    // An empty edit offers no number to add to. The step returns 1 and the edit stays empty
    // instead of jumping to the lower limit.
    EXPECT_EQ(dialog.OnWidthSpin(1), 1);
    EXPECT_EQ(Text(&dialog, Field::IDC_WIDTH), "");
}

TEST_F(TextFieldDialog, TheFixedWidthBoxSwitchesTheWidthControls)
{
    Field dialog;
    dialog.SetFieldWidth(30);
    dialog.show();
    // The edit, its up-down, the unit and the label form one group that follows the box together.
    // A new dialog starts with the box off.
    const int ids[] = {Field::IDC_WIDTH, Field::IDC_WIDTH_SPIN, Field::IDC_UNIT, Field::IDC_WIDTH_LABEL};
    for (int id : ids)
        EXPECT_FALSE(FindControl(&dialog, id)->isEnabled()) << id;
    // setChecked() does not emit clicked(), so the handler that switches the controls is called by
    // hand afterwards.
    FindControl<QAbstractButton>(&dialog, Field::IDC_FIXED)->setChecked(true);
    dialog.OnFixedWidthClicked();
    for (int id : ids)
        EXPECT_TRUE(FindControl(&dialog, id)->isEnabled()) << id;
    dialog.OnOK();
    EXPECT_EQ(dialog.IsFixedWidth(), 1);
    // The width given before show() survives the time in which its controls were disabled.
    EXPECT_FLOAT_EQ(dialog.GetFieldWidth(), 30.0f);
}

// Without an open editor the text field dialog takes the unit from the profile; the ring
// dialog then shows millimetres.
class DialogsWithoutEditor : public qx::test::EditorDatabase {};

TEST_F(DialogsWithoutEditor, TheProfilesUnitDecides)
{
    // With a session open the unit would not have to come from the profile and the loop would
    // prove nothing, so the test stops here in that case.
    ASSERT_EQ(qx::editor::GetEditorSession(), nullptr);
    for (int unit : {0, 1}) {
        // 0 stands for mm and 1 for inch. The entry is written before the dialogs are constructed,
        // and GetUnitCode() has to hand back the same number.
        profile.WriteProfileInt("Unit", "Unit", unit);
        Field field;
        field.SetFixedWidth(1);
        field.show();
        EXPECT_EQ(field.GetUnitCode(), unit);
        EXPECT_EQ(qx::appui::GetWindowTextW(*FindControl(&field, Field::IDC_UNIT)), unit == 1 ? u"in" : u"mm");
        field.EndDialog(2);
        // The ring dialog is opened in both rounds, so its label also has to read mm while the
        // profile says inch.
        Ring ring(1.0f);
        ring.show();
        EXPECT_EQ(qx::appui::GetWindowTextW(*FindControl(&ring, 15207)), u"mm");
        ring.EndDialog(2);
    }
}

// ---------------------------------------------------------------- ring marking

class RingDialog : public qx::test::PageFixture {
protected:
    static bool Enabled(const Ring& dialog, int id) { return FindControl(&dialog, id)->isEnabled(); }
    // QAbstractButton is the common base of check boxes and radio buttons, so one helper serves
    // the ring box and the inside and outside choice.
    static bool Checked(const Ring& dialog, int id) { return FindControl<QAbstractButton>(&dialog, id)->isChecked(); }
};

TEST_F(RingDialog, WithoutRingMarkingItShowsTheDefaultsDisabled)
{
    for (bool inch : {false, true}) {
        SCOPED_TRACE(inch);
        if (inch)
            SetInch();
        // The argument is the number of millimetres in one displayed unit. The default radius of
        // 10 mm is therefore shown as 10 / 25.4 = 0.3937 in inch, while the angles read 180 in
        // both rounds.
        Ring dialog(inch ? 25.4f : 1.0f);
        dialog.show();
        EXPECT_EQ(Text(&dialog, Ring::IDC_RADIUS), inch ? "0.3937" : "10.0");
        EXPECT_EQ(Text(&dialog, Ring::IDC_START), "180");
        EXPECT_EQ(Text(&dialog, Ring::IDC_END), "180");
        EXPECT_TRUE(Checked(dialog, Ring::IDC_INSIDE));
        EXPECT_FALSE(Checked(dialog, Ring::IDC_OUTSIDE));
        EXPECT_FALSE(Checked(dialog, Ring::IDC_RING_ON));
        for (int id : {Ring::IDC_RADIUS, Ring::IDC_RADIUS_SPIN, Ring::IDC_START, Ring::IDC_END_SPIN, Ring::IDC_INSIDE,
                       Ring::IDC_CENTRE_X, Ring::IDC_CENTRE_Y_SPIN, 15104, 15256, 14995, 15207})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        // The box has to stay usable, or the ring could not be switched on from this state. So do
        // the buttons 1 and 2, of which 1 is OK.
        for (int id : {Ring::IDC_RING_ON, 1, 2})
            EXPECT_TRUE(Enabled(dialog, id)) << id;
        EXPECT_EQ(qx::appui::GetWindowTextW(*FindControl(&dialog, 15243)), inch ? u"in" : u"mm");
        EXPECT_EQ(qx::appui::GetWindowTextW(*FindControl(&dialog, 15206)), u"deg");
        // Ticking the box switches them on.
        FindControl<QAbstractButton>(&dialog, Ring::IDC_RING_ON)->setChecked(true);
        // Ticking the box from code does not run the click handler, and the controls change their
        // state only through it.
        dialog.OnRingClicked();
        EXPECT_TRUE(Enabled(dialog, Ring::IDC_RADIUS));
        EXPECT_TRUE(Enabled(dialog, 15104));
        dialog.EndDialog(2);
    }
}

TEST_F(RingDialog, ResultsWithTheRingOnAndOff)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        Ring dialog(1.0f);
        dialog.SetRingOn();
        dialog.SetRadius(25.0f);
        dialog.SetStartAngle(90);
        dialog.SetEndAngle(270);
        dialog.SetCentre(3.0f, -4.0f);
        dialog.show();
        EXPECT_TRUE(Checked(dialog, Ring::IDC_RING_ON));
        EXPECT_TRUE(Enabled(dialog, Ring::IDC_RADIUS));
        // The choice is made while the ring is still on, so the second round shows what becomes of
        // it when the ring is switched off afterwards.
        FindControl<QAbstractButton>(&dialog, Ring::IDC_OUTSIDE)->setChecked(true);
        if (!on) {
            FindControl<QAbstractButton>(&dialog, Ring::IDC_RING_ON)->setChecked(false);
            dialog.OnRingClicked();
        }
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), qx::ui::IDOK);
        EXPECT_EQ(dialog.IsRingOn(), on ? 1 : 0);
        // With the ring off, the radius and both angles come back as -1 in place of the 25, 90 and
        // 270 that were set.
        EXPECT_FLOAT_EQ(dialog.GetRadius(), on ? 25.0f : -1.0f);
        EXPECT_EQ(dialog.GetStartAngle(), on ? 90 : -1);
        EXPECT_EQ(dialog.GetEndAngle(), on ? 270 : -1);
        // Ring type and centre are returned in both rounds. A caller has to ask IsRingOn() and
        // cannot tell from these values that there is no ring.
        EXPECT_EQ(dialog.GetRingType(), 1);
        EXPECT_FLOAT_EQ(dialog.GetCentreX(), 3.0f);
        EXPECT_FLOAT_EQ(dialog.GetCentreY(), -4.0f);
    }
}

TEST_F(RingDialog, LengthsAreClampedIntoTheirLimits)
{
    // The radius is held within 0.0001 to 2250 and the centre within -2250 to 2250. In inch a
    // typed 2300 also gives 2250, not a limit converted by 25.4. Each row types both fields, so
    // one OnOK checks two limits.
    struct Case {
        bool inch;
        const char* radius;
        const char* centreX;
        float wantRadius, wantX;
    } cases[] = {
        {false, "0", "-3000", 0.0001f, -2250.0f},
        {false, "5000", "12.5", 2250.0f, 12.5f},
        {true, "0.00001", "3000", 0.0001f, 2250.0f},  // the limits stay numbers in inch too
        {true, "2300", "-2250", 2250.0f, -2250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        if (c.inch)
            SetInch();
        Ring dialog(c.inch ? 25.4f : 1.0f);
        dialog.SetRingOn();
        dialog.show();
        Type(&dialog, Ring::IDC_RADIUS, c.radius);
        Type(&dialog, Ring::IDC_CENTRE_X, c.centreX);
        dialog.OnOK();
        EXPECT_FLOAT_EQ(dialog.GetRadius(), c.wantRadius);
        EXPECT_FLOAT_EQ(dialog.GetCentreX(), c.wantX);
    }
}

TEST_F(RingDialog, StepsPerUnitAndTheRadiusNeverReachesZero)
{
    // Steps are 1 in mm and 0.1 in inch. A radius that would fall to zero or below stops at
    // 0.0001: 0.5 - 1 = -0.5 and 0.05 - 0.1 = -0.05 both end there. The centre may go negative, so
    // 0.0 - 1 is -1.0.
    struct Case {
        bool inch;
        int spin;
        int edit;
        const char* shown;
        int delta;
        const char* after;
    } cases[] = {
        {false, Ring::IDC_RADIUS_SPIN, Ring::IDC_RADIUS, "0.5", -1, "0.0001"},
        {false, Ring::IDC_RADIUS_SPIN, Ring::IDC_RADIUS, "2249.5", 1, "2250.0"},
        {false, Ring::IDC_CENTRE_X_SPIN, Ring::IDC_CENTRE_X, "0.0", -1, "-1.0"},
        {true, Ring::IDC_CENTRE_Y_SPIN, Ring::IDC_CENTRE_Y, "1.0", 1, "1.1"},
        {true, Ring::IDC_RADIUS_SPIN, Ring::IDC_RADIUS, "0.05", -1, "0.0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        if (c.inch)
            SetInch();
        Ring dialog(c.inch ? 25.4f : 1.0f);
        dialog.SetRingOn();
        dialog.show();
        Type(&dialog, c.edit, c.shown);
        // OnStep() is given the id of the up-down, not of the edit, and has to find the edit that
        // belongs to it.
        EXPECT_EQ(dialog.OnStep(c.spin, c.delta), 0);
        EXPECT_EQ(Text(&dialog, c.edit), c.after);
        dialog.EndDialog(2);
    }
    Ring dialog(1.0f);
    dialog.SetRingOn();
    dialog.show();
    Type(&dialog, Ring::IDC_CENTRE_X, "");
    // As in the text field dialog, a step on an empty edit returns 1 and leaves the text alone.
    EXPECT_EQ(dialog.OnStep(Ring::IDC_CENTRE_X_SPIN, 1), 1);
    EXPECT_EQ(Text(&dialog, Ring::IDC_CENTRE_X), "");
    dialog.EndDialog(2);
}

TEST_F(RingDialog, ARefusedCharacterBringsBackTheDialogsValue)
{
    Ring dialog(1.0f);
    dialog.SetRingOn();
    dialog.SetRadius(7.5f);
    dialog.SetStartAngle(45);
    dialog.show();
    // A typed radius that was never taken, then a second point: the dialog's 7.5 returns.
    Type(&dialog, Ring::IDC_RADIUS, "8.25");
    // The edit shows 8.25, but the dialog's own radius is still 7.5 because OnOK has not run. That
    // is why the refusal below falls back to 7.5 and not to 8.25.
    EXPECT_EQ(Text(&dialog, Ring::IDC_RADIUS), "8.25");
    Type(&dialog, Ring::IDC_RADIUS, "8.25.");
    EXPECT_EQ(Text(&dialog, Ring::IDC_RADIUS), "7.5");
    // The radius takes no minus sign, unlike the centre further down.
    Type(&dialog, Ring::IDC_RADIUS, "-3");
    EXPECT_EQ(Text(&dialog, Ring::IDC_RADIUS), "7.5");
    // Angles come back whole, so that OK still takes them.
    Type(&dialog, Ring::IDC_START, "4x");
    EXPECT_EQ(Text(&dialog, Ring::IDC_START), "45");
    // No end angle was set, so the value that returns is the default of 180.
    Type(&dialog, Ring::IDC_END, "-1");
    EXPECT_EQ(Text(&dialog, Ring::IDC_END), "180");
    // The centre takes negative numbers.
    Type(&dialog, Ring::IDC_CENTRE_Y, "-2.5");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), qx::ui::IDOK);
    EXPECT_EQ(dialog.GetStartAngle(), 45);
    EXPECT_FLOAT_EQ(dialog.GetCentreY(), -2.5f);
}

TEST_F(RingDialog, AnAngleOutsideTheCircleKeepsTheDialogOpen)
{
    Ring dialog(1.0f);
    dialog.SetRingOn();
    dialog.show();
    Type(&dialog, Ring::IDC_END, "400");
    // The answer has to be queued before OnOK, because the message box opens and is answered
    // inside that call.
    qx::ui::ModalHost::Expect(1);
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    // This is an ASSERT because back() on an empty log would be undefined behaviour.
    ASSERT_EQ(qx::ui::ModalHost::Log().size(), 1u);
    EXPECT_NE(qx::ui::ModalHost::Log().back().text.find("360"), std::string::npos);
    // 360 itself still counts as inside the circle, so the corrected entry is taken by the same
    // dialog that refused 400.
    Type(&dialog, Ring::IDC_END, "360");
    dialog.OnOK();
    EXPECT_EQ(dialog.GetEndAngle(), 360);
}

TEST_F(RingDialog, AngleUpDownsStepTheirEditsWithinTheCircle)
{
    Ring dialog(1.0f);
    dialog.SetRingOn();
    // Starting on the upper limit, a step up must neither pass 360 nor wrap round to 0, and a step
    // down must still work.
    dialog.SetStartAngle(360);
    dialog.show();
    auto* spin = FindControl<qx::editcmds::CSpinButton>(&dialog, Ring::IDC_START_SPIN);
    // The angle up-downs are clicked as controls and change their edit without a call to OnStep(),
    // which the length fields use.
    spin->Click(1);
    EXPECT_EQ(Text(&dialog, Ring::IDC_START), "360");
    spin->Click(-1);
    EXPECT_EQ(Text(&dialog, Ring::IDC_START), "359");
    dialog.EndDialog(2);
}

// ---------------------------------------------------------------- grabs

TEST_F(TextFieldDialog, GrabsOfBothDialogs)
{
    Field field;
    field.SetFieldWidth(42.5f);
    field.SetFixedWidth(1);
    field.SetReferencePoint(2, 3);
    field.show();
    QImage image = qx::test::SaveGrab(field, "text-field-dialog");
    // The helper returns the texts that do not fit their controls, so an empty string means every
    // label is fully readable.
    EXPECT_EQ(qx::test::ClippedTexts(field), "");
    // A point close to the lower left corner shows the dialog background. The one three pixels
    // below the top edge of OK shows the button face, clear of its caption.
    EXPECT_EQ(qx::test::PixelAt(image, 2, image.height() - 2), (qx::test::Rgb{234, 234, 234}));
    QRect ok = FindControl(&field, 1)->geometry();
    EXPECT_EQ(qx::test::PixelAt(image, ok.center().x(), ok.top() + 3), (qx::test::Rgb{227, 227, 227}));
    // The size is given in dialog units and converted as the dialog does it, so the check does not
    // depend on a fixed pixel count.
    EXPECT_EQ(field.size(), QSize(Field::DluX(126), Field::DluY(126)));
    field.EndDialog(2);

    Ring ring(1.0f);
    ring.SetRingOn();
    ring.show();
    image = qx::test::SaveGrab(ring, "ring-dialog");
    EXPECT_EQ(qx::test::ClippedTexts(ring), "");
    EXPECT_EQ(qx::test::PixelAt(image, 2, image.height() - 2), (qx::test::Rgb{234, 234, 234}));
    ok = FindControl(&ring, 1)->geometry();
    EXPECT_EQ(qx::test::PixelAt(image, ok.center().x(), ok.top() + 3), (qx::test::Rgb{227, 227, 227}));
    EXPECT_EQ(ring.size(), QSize(Ring::DluX(141), Ring::DluY(178)));
    ring.EndDialog(2);
}

}  // namespace
