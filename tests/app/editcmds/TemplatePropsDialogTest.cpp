// The template property dialog: its tabs, "Übernehmen", the unit switch, the grid and sort
// checks, and what an apply does depending on the property bar's active page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/shell/AppServices.h"
#include "app/editcmds/CGraphTabCtrl.h"
#include "app/editcmds/CGraphTemplatePropsDlg.h"
#include "app/editcmds/CGraphTemplatePropsPages.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "tests/app/editor/EditorWindowsStub.h"
#include "app/editorbase/CUnitSettings.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

using TemplatePropsDlg = CGraphTemplatePropsDlg;
using General = CGraphTemplatePropsGeneralPage;
using Grid = CGraphTemplatePropsGridPage;
using Sort = CGraphTemplatePropsSortPage;
using qx::ui::ModalHost;

// Takes the place of the editor's windows and counts the refreshes that an apply asks for. A test
// sets activePage to choose the page that the dialog finds active; storing the template succeeds
// without doing anything.
class RecordingPanel : public qx::test::EditorWindowsStub {
public:
    QWidget* GetWindow(Window) override { return nullptr; }
    bool StoreTemplate() override { return true; }
    void ReloadTemplate() override {}
    void UpdateControls() override { ++refreshes; }
    int GetActivePage() const override { return activePage; }
    void UpdateMatrixDialogUnits() override { ++matrixUnits; }
    int activePage = kPageSelection;
    int refreshes = 0;
    int matrixUnits = 0;
};

class TemplatePropsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue of prepared answers is static, so leftovers of an earlier test would answer
        // this test's message boxes.
        ModalHost::Reset();
        // Each object is built on the one before it: the viewport refers to the model, the
        // controller to the viewport, and the dialog gets the controller.
        model = std::make_unique<CGraphModel>(services.Get());
        viewport = std::make_unique<CGraphViewport>(*model);
        viewport->SetClientSize({600, 400});
        controller = std::make_unique<CGraphController>(*viewport);
        controller->SetPanel(&panel);
        // Unit 0 is millimetres and 1 is inches, while the record itself stays in millimetres. The
        // centre of 25.4 is exactly one inch, which keeps the converted numbers easy to follow.
        units().m_iUnit = 0;
        units().m_fCentreX = 25.4f;
        units().m_fCentreY = 0.0f;
        units().m_fGridSpacingX = 2.0f;
        units().m_fGridSpacingY = 2.0f;
        // The record is filled before the dialog gets its controller and is shown, so the fields
        // start with these values: 25.4 appears as "25.40000".
        dialog = std::make_unique<TemplatePropsDlg>();
        dialog->SetController(controller.get());
        dialog->show();
    }
    void TearDown() override
    {
        // Reverse order of creation, so nothing outlives the object it points to.
        dialog.reset();
        controller.reset();
        viewport.reset();
        model.reset();
        // An answer still waiting means that a message box or modal run the test counted on did
        // not come up. This has to be checked before Reset empties the queue.
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        ModalHost::Reset();
    }

    CUnitSettings& units() { return model->GetUnits(); }
    QLineEdit* Edit(int page, int id) const { return qx::test::FindControl<QLineEdit>(dialog->GetPage(page), id); }
    std::string Text(int page, int id) const
    {
        // Reads the Qt property by name instead of casting, so one helper serves edits, labels and
        // buttons. A control that is not found gives "?", which fails the comparison instead of
        // crashing.
        QWidget* control = qx::test::FindControl(dialog->GetPage(page), id);
        return control != nullptr ? control->property("text").toString().toStdString() : "?";
    }
    bool ApplyEnabled() const { return dialog->GetDlgItem(TemplatePropsDlg::IDC_APPLY)->isEnabled(); }
    void Press(int id) { dialog->DispatchCommand(id); }
    // The next message box is answered with OK; its text is returned after the call.
    std::string MessageOf(const std::function<void()>& action)
    {
        ModalHost::Expect(qx::ui::IDOK);
        // The log keeps growing during a test, so only an entry added by the action counts. When
        // no box appears the result is empty, and the unused answer also makes TearDown fail.
        const std::size_t before = ModalHost::Log().size();
        action();
        return ModalHost::Log().size() > before ? ModalHost::Log().back().text : std::string();
    }
    void SwitchToInch()
    {
        // Selects the second entry, inch, and runs the page's handler directly. This changes only
        // the dialog; m_iUnit follows when the dialog is applied.
        auto* unit = qx::test::FindControl<QComboBox>(dialog->GetPage(TemplatePropsDlg::kGeneral), General::IDC_UNIT);
        unit->setCurrentIndex(1);
        static_cast<General*>(dialog->GetPage(TemplatePropsDlg::kGeneral))->OnUnitSelected();
    }

    RecordingPanel panel;
    // The editor works on services of its own: nothing of the process is shared.
    qx::shell::AppServiceSet services;
    std::unique_ptr<CGraphModel> model;
    std::unique_ptr<CGraphViewport> viewport;
    std::unique_ptr<CGraphController> controller;
    std::unique_ptr<TemplatePropsDlg> dialog;
};

}  // namespace

TEST_F(TemplatePropsTest, TabsAndTheApplyButton)
{
    const char* texts[] = {"Allgemein", "Umschreibendes Rechteck", "Gitter", "Sortierung"};
    ASSERT_EQ(dialog->GetTabs().count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->GetTabs().tabText(i).toStdString(), texts[i]);
    EXPECT_EQ(dialog->GetUnicodeTitle(), u"Vorlage Eigenschaften");
    EXPECT_EQ(dialog->GetDlgItem(TemplatePropsDlg::IDC_APPLY)->property("text").toString().toStdString(), "Übernehmen");
    EXPECT_EQ(dialog->GetDlgItem(TemplatePropsDlg::IDC_CANCEL)->property("text").toString().toStdString(), "Abbrechen");
    // Nothing has been edited yet. The button becomes available with the first typed key below and
    // is disabled again once the apply is done.
    EXPECT_FALSE(ApplyEnabled());
    // Escape does nothing; Enter moves the focus on.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(Edit(TemplatePropsDlg::kGeneral, General::IDC_X), Qt::Key_5);
    EXPECT_TRUE(ApplyEnabled());
    Press(TemplatePropsDlg::IDC_APPLY);
    EXPECT_FALSE(ApplyEnabled());
    // Switching tabs shows one page at a time and writes nothing.
    Edit(TemplatePropsDlg::kGeneral, General::IDC_X)->setText("7");
    // The 7 typed just before stays in its field while another page is shown; the record must not
    // receive it without an apply.
    dialog->GetTabs().setCurrentIndex(TemplatePropsDlg::kGrid);
    EXPECT_TRUE(dialog->GetPage(TemplatePropsDlg::kGrid)->isVisible());
    EXPECT_FALSE(dialog->GetPage(TemplatePropsDlg::kGeneral)->isVisible());
    EXPECT_NE(units().m_fCentreX, 7.0f);
    QTest::mouseClick(qx::test::FindControl<QAbstractButton>(dialog->GetPage(TemplatePropsDlg::kBound), 15180), Qt::LeftButton);
    EXPECT_TRUE(ApplyEnabled());
}

// Follows one value through both directions of the conversion. The apply that carries out the
// switch reads the fields in the old unit, stores them and only then shows them in the new one;
// the next apply reads inches.
TEST_F(TemplatePropsTest, SwitchingToInchStoresMillimetresFirstThenShowsInches)
{
    EXPECT_EQ(Text(TemplatePropsDlg::kGeneral, General::IDC_X), "25.40000");
    EXPECT_EQ(Text(TemplatePropsDlg::kGrid, Grid::IDC_UNIT_1), "mm");
    // Still a millimetre value, because it is typed before the unit changes. After the apply 50.8
    // / 25.4 shows as 2.00000, and the untouched spacing of 2 mm shows as 0.07874.
    Edit(TemplatePropsDlg::kGeneral, General::IDC_X)->setText("50.8");
    SwitchToInch();
    Press(TemplatePropsDlg::IDC_APPLY);
    EXPECT_EQ(units().m_iUnit, 1);
    EXPECT_FLOAT_EQ(units().m_fCentreX, 50.8f);  // taken as millimetres
    EXPECT_FLOAT_EQ(units().m_fGridSpacingX, 2.0f);
    EXPECT_EQ(Text(TemplatePropsDlg::kGeneral, General::IDC_X), "2.00000");
    EXPECT_EQ(Text(TemplatePropsDlg::kGrid, Grid::IDC_SPACING_X), "0.07874");
    for (int id : {Grid::IDC_UNIT_1, Grid::IDC_UNIT_2, Grid::IDC_UNIT_3, Grid::IDC_UNIT_4})
        EXPECT_EQ(Text(TemplatePropsDlg::kGrid, id), "in");
    EXPECT_EQ(Text(TemplatePropsDlg::kGeneral, General::IDC_X_UNIT), "in");
    // Shown in inches now, stored back as millimetres.
    Edit(TemplatePropsDlg::kGeneral, General::IDC_X)->setText("1");
    // The switch is complete now, so the 1 is read as one inch and the record gets 25.4.
    Press(TemplatePropsDlg::IDC_APPLY);
    EXPECT_FLOAT_EQ(units().m_fCentreX, 25.4f);
}

// A refused field must not hold up the others: each case pairs a bad spacing with a good centre,
// and one apply has to keep the old spacing and still store the centre.
TEST_F(TemplatePropsTest, GridValuesOutsideTheirRangeAreRefusedFieldByField)
{
    struct Case {
        int unit;
        const char* spacing;
        const char* message;
    };
    // The limits are the same lengths in both units. 99.999 mm is 3.937 in, and 0.001 mm is about
    // 0.00004 in, which three decimals show as 0.000. The 4 inches of the third case are 101.6 mm
    // and so too large. An empty field is refused like a number outside the range.
    const Case cases[] = {
        {0, "0", "Bitte geben Sie für den Gitterabstand nur Werte zwischen 0.001 und 99.999 ein."},
        {0, "100", "Bitte geben Sie für den Gitterabstand nur Werte zwischen 0.001 und 99.999 ein."},
        {1, "4", "Bitte geben Sie für den Gitterabstand nur Werte zwischen 0.000 und 3.937 ein."},
        {0, "", "Bitte geben Sie für den Gitterabstand nur Werte zwischen 0.001 und 99.999 ein."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        // Written straight into the record, without the unit box, so each case starts in its own
        // unit whatever the case before left behind.
        units().m_iUnit = c.unit;
        units().m_fGridSpacingX = 2.54f;
        units().m_fGridCentreY = 0.0f;
        // Hiding and showing the dialog lets the pages take up the record changed above; their
        // fields would otherwise still hold the previous case.
        dialog->hide();
        dialog->show();
        Edit(TemplatePropsDlg::kGrid, Grid::IDC_SPACING_X)->setText(c.spacing);
        // 0.5 in and 12.7 mm are the same length, so one expected value serves both units.
        Edit(TemplatePropsDlg::kGrid, Grid::IDC_CENTRE_Y)->setText(c.unit == 1 ? "0.5" : "12.7");
        EXPECT_EQ(MessageOf([&] { Press(TemplatePropsDlg::IDC_APPLY); }), c.message);
        EXPECT_FLOAT_EQ(units().m_fGridSpacingX, 2.54f);      // the old spacing kept
        EXPECT_FLOAT_EQ(units().m_fGridCentreY, 12.7f);       // the other fields still read
        // The refused text is replaced by the value that was kept: 2.54 mm, or 0.1 in.
        EXPECT_EQ(Text(TemplatePropsDlg::kGrid, Grid::IDC_SPACING_X), c.unit == 1 ? "0.10000" : "2.54000");
    }
    // A centre beyond 600 mm has its own limits.
    units().m_iUnit = 0;
    dialog->hide();
    dialog->show();
    // The smallest whole number past the limit of 600.
    Edit(TemplatePropsDlg::kGrid, Grid::IDC_CENTRE_X)->setText("601");
    EXPECT_EQ(MessageOf([&] { Press(TemplatePropsDlg::IDC_APPLY); }),
              "Bitte geben Sie für den Gitterabstand nur Werte zwischen -600.000 und 600.000 ein.");
}

// Works on the sort page directly, through its handler, Load and ReadControls. Apart from the
// enabled Apply button, what is checked here is the page's own state and not a write to the
// record.
TEST_F(TemplatePropsTest, SortSwitchAngleAndStandard)
{
    dialog->GetTabs().setCurrentIndex(TemplatePropsDlg::kSort);
    auto* sort = static_cast<Sort*>(dialog->GetPage(TemplatePropsDlg::kSort));
    auto enabled = [&](int id) { return qx::test::FindControl(sort, id)->isEnabled(); };
    EXPECT_TRUE(enabled(Sort::IDC_ANGLE));
    // The box is checked first and its handler run by hand afterwards. Turning it on also clears
    // the moving sort and disables the angle, its label and the standard button.
    qx::test::FindControl<QAbstractButton>(sort, Sort::IDC_STATIC_SORT)->setChecked(true);
    sort->OnSortBox(Sort::IDC_STATIC_SORT);
    EXPECT_TRUE(sort->IsStaticSort());
    EXPECT_FALSE(qx::test::FindControl<QAbstractButton>(sort, Sort::IDC_MOVING_SORT)->isChecked());
    for (int id : {Sort::IDC_ANGLE, Sort::IDC_DEGREES, Sort::IDC_STANDARD})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(ApplyEnabled());

    // A record with the switch on shows the angle 1.
    units().m_iSortAngle = 45;
    // The mode decides what Load shows, not what the record holds: with mode 1 the stored 45
    // appears as 1, and with mode 0 the same 45 is back.
    units().m_iSortMode = 1;
    sort->Load(&units());
    EXPECT_EQ(Text(TemplatePropsDlg::kSort, Sort::IDC_ANGLE), "1");
    units().m_iSortMode = 0;
    sort->Load(&units());
    EXPECT_EQ(Text(TemplatePropsDlg::kSort, Sort::IDC_ANGLE), "45");
    QTest::mouseClick(qx::test::FindControl<QAbstractButton>(sort, Sort::IDC_STANDARD), Qt::LeftButton);
    EXPECT_EQ(Text(TemplatePropsDlg::kSort, Sort::IDC_ANGLE), "1");

    // 400 stops the page's exchange with the range message; the previous angle stays.
    Edit(TemplatePropsDlg::kSort, Sort::IDC_ANGLE)->setText("400");
    // Starts as true so that the false expected below must come from ReadControls.
    bool read = true;
    EXPECT_EQ(MessageOf([&] { read = sort->ReadControls(); }), "Geben Sie eine Zahl zwischen 0 und 360 ein.");
    EXPECT_FALSE(read);
    // This is the 1 set by the standard button, not the 45 loaded before it.
    EXPECT_EQ(sort->GetAngle(), 1);
    Edit(TemplatePropsDlg::kSort, Sort::IDC_ANGLE)->setText("90.7");
    EXPECT_TRUE(sort->ReadControls());
    // The fraction is cut off, not rounded: 90.7 gives 90.
    EXPECT_EQ(sort->GetAngle(), 90);
}

// The record is written with either page active. The changed flag, the two panel refreshes and the
// viewport's new spacing follow only with the selection page.
TEST_F(TemplatePropsTest, ApplyRefreshesTheEditorOnlyWithTheSelectionPageActive)
{
    for (int active : {IEditorWindows::kPageSelection, IEditorWindows::kPageZoom}) {
        SCOPED_TRACE(active);
        // Assigned in place, so the pointer the controller holds stays valid while the counters go
        // back to 0.
        panel = RecordingPanel();
        panel.activePage = active;
        // The first round leaves the flag set, and without this the second round would read that
        // old value.
        dialog->SetChanged(false);
        units().m_fGridSpacingX = 2.0f;
        // Brings the viewport to a spacing of 2 before it is measured; otherwise the second round
        // would start from the 4 of the first.
        viewport->ApplyUnitSettings();
        const int before = viewport->GetGridSpacingX();
        Edit(TemplatePropsDlg::kGrid, Grid::IDC_SPACING_X)->setText("4");
        Press(TemplatePropsDlg::IDC_APPLY);
        EXPECT_FLOAT_EQ(units().m_fGridSpacingX, 4.0f);  // written either way
        const bool selection = active == IEditorWindows::kPageSelection;
        EXPECT_EQ(dialog->IsChanged(), selection);
        EXPECT_EQ(panel.matrixUnits, selection ? 1 : 0);
        EXPECT_EQ(panel.refreshes, selection ? 1 : 0);
        // Going from 2 to 4 doubles the viewport's spacing. With the zoom page active it has to
        // stay as it was, so the comparison itself must be false.
        EXPECT_EQ(viewport->GetGridSpacingX() == 2 * before, selection);
    }
}

TEST_F(TemplatePropsTest, OkAppliesAndCancelWritesNothing)
{
    // The fixture has shown the dialog already; Run is to open it on its own.
    dialog->hide();
    units().m_iSortAngle = 1;
    // The callback runs on the shown dialog before the answer takes effect, so the 30 is typed in
    // both runs and only the button differs.
    ModalHost::Expect(qx::ui::ModalAnswer{TemplatePropsDlg::IDC_CANCEL, {}, [](QWidget& shown) {
                                              qx::test::FindControl<QLineEdit>(&shown, Sort::IDC_ANGLE)->setText("30");
                                          }});
    EXPECT_FALSE(dialog->Run());
    EXPECT_EQ(units().m_iSortAngle, 1);
    ModalHost::Expect(qx::ui::ModalAnswer{TemplatePropsDlg::IDC_OK, {}, [](QWidget& shown) {
                                              qx::test::FindControl<QLineEdit>(&shown, Sort::IDC_ANGLE)->setText("30");
                                          }});
    EXPECT_TRUE(dialog->Run());  // the sort angle changed with OK
    EXPECT_EQ(units().m_iSortAngle, 30);
    EXPECT_TRUE(dialog->IsChanged());
    EXPECT_FALSE(dialog->isVisible());
}

// The dialog gets no controller here, so there is no settings record. Showing it and applying must
// both work with a null GetSettings, and the unit labels fall back to millimetres.
TEST_F(TemplatePropsTest, WithoutAnEditorThePagesHaveNoRecord)
{
    TemplatePropsDlg alone;
    alone.show();
    EXPECT_EQ(qx::test::FindControl(alone.GetPage(TemplatePropsDlg::kGrid), Grid::IDC_UNIT_1)->property("text").toString().toStdString(),
              "mm");
    alone.Apply();  // nothing to write, nothing to refresh
    EXPECT_FALSE(alone.IsChanged());
    EXPECT_EQ(alone.GetSettings(), nullptr);
}

TEST_F(TemplatePropsTest, Screenshots)
{
    const char* names[] = {"template_props_general", "template_props_bound", "template_props_grid", "template_props_sort"};
    for (int tab = 0; tab < TemplatePropsDlg::kPageCount; ++tab) {
        dialog->GetTabs().setCurrentIndex(tab);
        // Lets the page change be painted before the image is taken.
        qx::test::ProcessEvents();
        const QImage image = qx::test::SaveGrab(*dialog, names[tab]);
        EXPECT_EQ(qx::test::ClippedTexts(*dialog), "") << names[tab];
        // A point 4 pixels from the right edge at half height shows the dialog's background; the
        // one 3 pixels inside the OK button's corner shows the button face.
        EXPECT_EQ(qx::test::PixelAt(image, image.width() - 4, image.height() / 2), (qx::test::Rgb{234, 234, 234}));
        const QRect ok = dialog->GetDlgItem(TemplatePropsDlg::IDC_OK)->geometry();
        EXPECT_EQ(qx::test::PixelAt(image, ok.left() + 3, ok.top() + 3), (qx::test::Rgb{227, 227, 227}));
    }
}
