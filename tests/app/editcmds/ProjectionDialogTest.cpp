// The projection dialog alone and as the layout editor panel opens it for the controller.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "app/editcmds/CGraphProjectionPropertiesDlg.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/AppServices.h"
#include "app/editcmds/PageControls.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::FindControl;
using ProjectionDlg = CGraphProjectionPropertiesDlg;

namespace {

// Tests the dialog on its own. It works on a record that the test owns and writes to it on OK, so
// the record is declared first and outlives the dialog.
class ProjectionDialog : public qx::test::PageFixture {
protected:
    // A sphere record: centre 1, 2, 3, radii 40, 50, 60, angles 10, 20, 30.
    static void MakeSphere(CGraphComponentProperties& record)
    {
        record.m_nKind = ProjectionDlg::kSphere;
        for (int i = 0; i < 3; ++i) {
            record.m_fCentre[i] = float(i + 1);
            record.m_fRadius[i] = float(40 + 10 * i);
            record.m_fRotation[i] = float(10 * (i + 1));
        }
    }
    // The states come in the order of kEdits: three centre edits, three radii, three angles.
    static std::vector<bool> EditStates(const ProjectionDlg& dialog)
    {
        std::vector<bool> states;
        for (int id : ProjectionDlg::kEdits)
            states.push_back(FindControl(&dialog, id)->isEnabled());
        return states;
    }
    static void ChooseType(ProjectionDlg& dialog, int type)
    {
        // The list position equals the kind, so a kind constant serves as the index. The handler
        // is then called directly, as after a choice made by the user.
        FindControl<QComboBox>(&dialog, ProjectionDlg::IDC_TYPE)->setCurrentIndex(type);
        dialog.OnTypeChanged();
    }
};

TEST_F(ProjectionDialog, TheTypeDecidesWhichEditsAreOn)
{
    const std::vector<bool> none(9, false), all(9, true);
    // A plane has a centre and angles but no radii, hence the three false entries in the middle.
    const std::vector<bool> plane{true, true, true, false, false, false, true, true, true};
    struct Case {
        int kind;
        const char* shown;
        std::vector<bool> edits;
    } cases[] = {{ProjectionDlg::kNone, "None", none}, {ProjectionDlg::kPlane, "Plane", plane}, {ProjectionDlg::kSphere, "Sphere", all}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CGraphComponentProperties record;
        record.m_nKind = c.kind;
        ProjectionDlg dialog(&record);
        dialog.show();
        EXPECT_EQ(FindControl<QComboBox>(&dialog, ProjectionDlg::IDC_TYPE)->currentText().toStdString(), c.shown);
        EXPECT_EQ(FindControl<QComboBox>(&dialog, ProjectionDlg::IDC_TYPE)->count(), 3);
        EXPECT_EQ(EditStates(dialog), c.edits);
        // The list switches them at once.
        ChooseType(dialog, ProjectionDlg::kPlane);
        EXPECT_EQ(EditStates(dialog), plane);
        dialog.EndDialog(2);
    }
}

TEST_F(ProjectionDialog, OpeningCopiesOnlyWhatTheTypeUses)
{
    CGraphComponentProperties record;
    MakeSphere(record);
    // Only the kind is overridden, so the radii 40, 50 and 60 are still in the record, and the
    // edit must show 0 all the same.
    record.m_nKind = ProjectionDlg::kPlane;
    ProjectionDlg dialog(&record);
    dialog.show();
    EXPECT_EQ(Text(&dialog, ProjectionDlg::IDC_CENTRE_Y), "2");
    EXPECT_EQ(Text(&dialog, ProjectionDlg::IDC_ANGLE_Z), "30");
    EXPECT_EQ(Text(&dialog, ProjectionDlg::IDC_RADIUS_X), "0");  // a plane has no radii
    dialog.EndDialog(2);
}

TEST_F(ProjectionDialog, SphereToPlaneWritesRadiiZero)
{
    CGraphComponentProperties record;
    MakeSphere(record);
    ProjectionDlg dialog(&record);
    dialog.show();
    EXPECT_EQ(Text(&dialog, ProjectionDlg::IDC_RADIUS_Y), "50");
    // The dialog opened with the sphere's radii. After the switch, OK must write zeros over them
    // in the record, while the newly typed centre -12.5 and the untouched angle 30 are kept.
    ChooseType(dialog, ProjectionDlg::kPlane);
    Type(&dialog, ProjectionDlg::IDC_CENTRE_X, "-12.5");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), qx::ui::IDOK);
    EXPECT_EQ(record.m_nKind, ProjectionDlg::kPlane);
    for (float radius : record.m_fRadius)
        EXPECT_EQ(radius, 0.0f);
    EXPECT_FLOAT_EQ(record.m_fCentre[0], -12.5f);
    EXPECT_FLOAT_EQ(record.m_fRotation[2], 30.0f);
}

TEST_F(ProjectionDialog, NoneClearsEverything)
{
    CGraphComponentProperties record;
    MakeSphere(record);
    ProjectionDlg dialog(&record);
    dialog.show();
    // Choosing none must clear the nine numbers as well as the kind, so that no values of the old
    // sphere are left in the record.
    ChooseType(dialog, ProjectionDlg::kNone);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), qx::ui::IDOK);
    EXPECT_EQ(record.m_nKind, ProjectionDlg::kNone);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(record.m_fCentre[i] == 0 && record.m_fRadius[i] == 0 && record.m_fRotation[i] == 0) << i;
}

TEST_F(ProjectionDialog, OkWithoutAChangeIsCancel)
{
    CGraphComponentProperties record;
    MakeSphere(record);
    ProjectionDlg dialog(&record);
    dialog.show();
    // OK with nothing changed ends as IDCANCEL, so a caller that acts only on IDOK makes no
    // update.
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), qx::ui::IDCANCEL);
    EXPECT_FALSE(dialog.IsModified());
}

TEST_F(ProjectionDialog, AnAngleOutsideTheCircleIsRefused)
{
    for (int id : {ProjectionDlg::IDC_ANGLE_X, ProjectionDlg::IDC_ANGLE_Z}) {
        CGraphComponentProperties record;
        MakeSphere(record);
        ProjectionDlg dialog(&record);
        dialog.show();
        // 400 lies beyond the limit of 360. The check has to come before anything is written, so
        // after the refusal the record still holds its kind, the angle 10 and the radius 40.
        Type(&dialog, id, "400");
        EXPECT_TRUE(dialog.IsModified());
        qx::ui::ModalHost::Expect(1);
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
        EXPECT_NE(qx::ui::ModalHost::Log().back().text.find("-360"), std::string::npos);
        EXPECT_EQ(record.m_nKind, ProjectionDlg::kSphere);
        EXPECT_FLOAT_EQ(record.m_fRotation[0], 10.0f);
        EXPECT_FLOAT_EQ(record.m_fRadius[0], 40.0f);
        // Corrected, it goes through.
        Type(&dialog, id, "-360");
        // The limit is inclusive, so -360 itself is accepted. The refused attempt has not used up
        // the change, and this OK ends with IDOK.
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), qx::ui::IDOK);
    }
}

TEST_F(ProjectionDialog, UpDownsStepTheirEditsAndMarkAChange)
{
    CGraphComponentProperties record;
    record.m_nKind = ProjectionDlg::kSphere;
    // The angle starts at its upper limit, so the first click up neither passes 360 nor wraps
    // round to -360. The click down then gives 360 - 1 = 359.
    record.m_fRotation[0] = 360;
    ProjectionDlg dialog(&record);
    dialog.show();
    // 14538 is the up-down that belongs to the X angle edit, as the clicks below show.
    auto* angle = FindControl<qx::editcmds::CSpinButton>(&dialog, 14538);
    ASSERT_NE(angle, nullptr);
    EXPECT_TRUE(angle->IsAccelerated());
    EXPECT_EQ(angle->GetLower(), -360);
    EXPECT_EQ(FindControl<qx::editcmds::CSpinButton>(&dialog, 14532)->GetUpper(), 20000);
    angle->Click(1);  // stays at the top of its range
    EXPECT_EQ(Text(&dialog, ProjectionDlg::IDC_ANGLE_X), "360");
    angle->Click(-1);
    EXPECT_EQ(Text(&dialog, ProjectionDlg::IDC_ANGLE_X), "359");
    // A step of the up-down counts as a change just as typing does. Without that, OK would end as
    // Cancel and the 359 would be lost.
    EXPECT_TRUE(dialog.IsModified());
    dialog.OnOK();
    EXPECT_FLOAT_EQ(record.m_fRotation[0], 359.0f);
}

TEST_F(ProjectionDialog, Grab)
{
    CGraphComponentProperties record;
    MakeSphere(record);
    ProjectionDlg dialog(&record);
    dialog.show();
    const QImage image = qx::test::SaveGrab(dialog, "projection-dialog");
    EXPECT_EQ(qx::test::ClippedTexts(dialog), "");
    EXPECT_EQ(qx::test::PixelAt(image, 2, image.height() - 2), (qx::test::Rgb{234, 234, 234}));
    const QRect ok = FindControl(&dialog, ProjectionDlg::IDC_OK)->geometry();
    // The probe sits at the middle of the button's width, 3 pixels below its top edge, to meet the
    // button face and not its label.
    EXPECT_EQ(qx::test::PixelAt(image, ok.center().x(), ok.top() + 3), (qx::test::Rgb{227, 227, 227}));
    EXPECT_EQ(dialog.size(), QSize(ProjectionDlg::DluX(173), ProjectionDlg::DluY(295)));
    dialog.EndDialog(2);
}

// The panel opens the dialog for the controller's projection command: OK after a change
// is one undoable property change, Cancel or OK without a change none.
class PanelProjection : public qx::test::EditorDatabase {};

TEST_F(PanelProjection, TheControllersProjectionCommandRunsTheDialog)
{
    // The modal host is shared by the tests, so answers and messages left by an earlier one are
    // dropped first.
    qx::ui::ModalHost::Reset();
    CLayoutEditGraphDialog panel(services);
    auto rect = qx::test::Rect(0, 0, 0, 100000, 50000);
    qx::diagram::Node* node = panel.GetModel().Append(std::move(rect));
    CGraphController* controller = panel.GetController();
    ASSERT_NE(controller, nullptr);
    controller->SelectComponents({node});
    // The property is looked up again on each call, because a command or an undo may put another
    // object in its place. A missing property gives -1, which is not a position in the type list.
    const auto kind = [node] {
        auto* settings = dynamic_cast<const CGraphComponentProperties*>(
            node->GetProperties().Find(CGraphTemplateComponent::kComponentProperty));
        return settings != nullptr ? settings->m_nKind : -1;
    };
    ASSERT_EQ(kind(), ProjectionDlg::kNone);
    const std::size_t before = panel.GetModel().GetHistory().GetUndoList().size();
    // OK without a change, then Cancel after one: nothing.
    qx::ui::ModalHost::Expect(ProjectionDlg::IDC_OK);
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{ProjectionDlg::IDC_CANCEL, {}, [](QWidget& w) {
                                                      FindControl<QComboBox>(&w, ProjectionDlg::IDC_TYPE)->setCurrentIndex(1);
                                                      static_cast<ProjectionDlg&>(w).OnTypeChanged();
                                                  }});
    controller->Commands().OnProjectionDialog();
    controller->Commands().OnProjectionDialog();
    EXPECT_EQ(panel.GetModel().GetHistory().GetUndoList().size(), before);
    EXPECT_EQ(kind(), ProjectionDlg::kNone);
    // A plane with OK: one step, undone as one.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{ProjectionDlg::IDC_OK, {}, [](QWidget& w) {
                                                      FindControl<QComboBox>(&w, ProjectionDlg::IDC_TYPE)->setCurrentIndex(1);
                                                      static_cast<ProjectionDlg&>(w).OnTypeChanged();
                                                      FindControl<QLineEdit>(&w, ProjectionDlg::IDC_ANGLE_Y)->setText("45");
                                                  }});
    controller->Commands().OnProjectionDialog();
    EXPECT_EQ(kind(), ProjectionDlg::kPlane);
    EXPECT_EQ(panel.GetModel().GetHistory().GetUndoList().size(), before + 1);
    controller->Commands().OnUndo();
    EXPECT_EQ(kind(), ProjectionDlg::kNone);
    // No answer is left over, so each of the three commands opened the dialog.
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
    qx::ui::ModalHost::Reset();
}

}  // namespace
