// The property bar's selection page: grid spacing with its link, steps and range, the
// answers for the selection (free scaling, fill), the template name, the index command
// and the measuring switch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/CGraphSelectionPP.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/componentpages/PageFixture.h"

namespace {

using qx::test::FindControl;
using qx::ui::ModalHost;
using P = CGraphSelectionPP;
constexpr int kSelMm = 10000;  // one millimetre

// Puts the selection page into a real page host. The page factory is registered before the base
// SetUp, which creates the pages, and removed after the base TearDown, so it does not carry over
// into the next fixture.
class SelectionPage : public qx::test::PageFixture {
protected:
    void SetUp() override
    {
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kSelection,
                                                [] { return std::make_unique<CGraphSelectionPP>(); });
        PageFixture::SetUp();
        // The host owns the page; the pointer is good between SetUp and TearDown. A missing page
        // stops the test here, before the null pointer is used.
        page = dynamic_cast<P*>(host->GetPage(CGraphPropertyContainer::kSelection));
        ASSERT_NE(page, nullptr);
        host->SelectPage(CGraphPropertyContainer::kSelection);
    }
    void TearDown() override
    {
        PageFixture::TearDown();
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kSelection, nullptr);
    }
    CUnitSettings& Units() { return model->GetUnits(); }
    // Refreshes the page by hand, so the checks that follow do not depend on when it hears of the
    // new selection.
    void Select(const std::vector<Node*>& nodes)
    {
        controller->SelectComponents(nodes);
        page->RefreshPage();
    }
    // Makes a code 10 mm square whose left edge is at the given position. The type is set before
    // the node joins the model, so it is no undoable step.
    Node* AddCode(int left, int codeType)
    {
        auto code = std::make_unique<CGraphBarcodeComponent>();
        code->GetSymbology()->SetCodeType(codeType);
        code->SetPoints({{left, 0}, {left, 10 * kSelMm}, {left + 10 * kSelMm, 10 * kSelMm}, {left + 10 * kSelMm, 0}});
        return Add(std::move(code));
    }

    P* page = nullptr;
};

TEST_F(SelectionPage, LinkedGridFollowsXAndTheSettingsKeepMillimetres)
{
    // The link keeps the ratio of the two spacings, here 4 to 2. Typing 10 for x therefore gives
    // 20 for y, and the y field is locked while the link is on.
    Units().m_fGridSpacingX = 2.0f;
    Units().m_fGridSpacingY = 4.0f;
    Units().m_bSecondSwitch = 1;
    page->RefreshPage();
    EXPECT_TRUE(page->IsLinked());
    EXPECT_FALSE(FindControl(page, P::IDC_GRID_Y)->isEnabled());
    Type(page, P::IDC_GRID_X, "10");
    page->OnGridXCommitted();
    EXPECT_EQ(Text(page, P::IDC_GRID_Y), "20.00000");
    EXPECT_FLOAT_EQ(Units().m_fGridSpacingX, 10.0f);
    EXPECT_FLOAT_EQ(Units().m_fGridSpacingY, 20.0f);
    // The viewport has taken over the new y spacing too, not just the settings; false asks for y.
    EXPECT_DOUBLE_EQ(viewport->GetGridSpacingMeasure(false), 20.0);

    // In inch the page shows inches and stores millimetres.
    Units().m_bSecondSwitch = 0;
    // The link was switched off just before, so y has to stay at 20 mm while 0.1 inch for x is
    // stored as 2.54 mm.
    SetInch();
    page->RefreshPage();
    Type(page, P::IDC_GRID_X, "0.1");
    page->OnGridXCommitted();
    EXPECT_NEAR(Units().m_fGridSpacingX, 2.54f, 1e-5);
    EXPECT_NEAR(Units().m_fGridSpacingY, 20.0f, 1e-5);
}

TEST_F(SelectionPage, StepsStayWithinTheGridRange)
{
    // In millimetres a click moves by 1, in inches by 0.1. A step past an end stops there: 99.5 +
    // 1 gives 99.999, and 0.5 - 1 gives 0.001.
    struct Case {
        int unit;
        const char* start;
        int delta;
        const char* shown;
    } cases[] = {
        {0, "99.5", 1, "99.99900"}, {0, "0.5", -1, "0.00100"}, {0, "2", 1, "3.00000"}, {1, "0.5", 1, "0.60000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The unit goes to the model, then to the viewport, then to the page, so that the typed
        // text is read in the unit of the case.
        model->SetUnit(c.unit);
        viewport->ApplyUnitSettings();
        page->RefreshPage();
        Type(page, P::IDC_GRID_X, c.start);
        FindControl<qx::editcmds::CSpinButton>(page, P::IDC_SPIN_GRID_X)->Click(c.delta);
        EXPECT_EQ(Text(page, P::IDC_GRID_X), c.shown);
    }
    // A text that is no number refuses the step.
    Type(page, P::IDC_GRID_X, "");
    EXPECT_EQ(page->OnGridSpin(P::IDC_SPIN_GRID_X, 1), 1);
}

TEST_F(SelectionPage, SpacingOutsideTheRangeIsRefusedAndTheOldOneStays)
{
    page->RefreshPage();
    // 0 and 100 lie just beyond the two ends of the range from 0.001 to 99.999.
    for (const char* bad : {"0", "100"}) {
        SCOPED_TRACE(bad);
        Type(page, P::IDC_GRID_X, bad);
        // Queued first, because the message opens inside the commit and needs its answer there.
        ModalHost::Expect(qx::ui::IDOK);
        page->OnGridXCommitted();
        ASSERT_FALSE(ModalHost::Log().empty());
        EXPECT_EQ(ModalHost::Log().back().text,
                  "Bitte geben Sie für den Gitterabstand nur Werte zwischen 0.001 und 99.999 ein.");
        // The field shows the stored spacing again, not the refused text, so page and settings
        // agree.
        EXPECT_EQ(Text(page, P::IDC_GRID_X), "2.00000");
        EXPECT_FLOAT_EQ(Units().m_fGridSpacingX, 2.0f);
    }
}

TEST_F(SelectionPage, SelectionDecidesFreeScalingFillAndLists)
{
    // Without a selection the lists and the fill button rest.
    Select({});
    EXPECT_FALSE(FindControl(page, P::IDC_FILL)->isEnabled());
    EXPECT_FALSE(FindControl(page, P::IDC_INDEX)->isEnabled());
    EXPECT_TRUE(host->IsFreeResize());

    Node* rect = Add(qx::test::Rect(0, 0, 0, 10 * kSelMm, 10 * kSelMm));
    // One code of this type takes free scaling away from the whole selection, even with a
    // rectangle beside it, but the fill button stays usable. With the rectangle alone, free
    // scaling returns.
    Node* qr = AddCode(20 * kSelMm, 20);
    Select({rect, qr});
    EXPECT_FALSE(host->IsFreeResize());
    EXPECT_TRUE(FindControl(page, P::IDC_FILL)->isEnabled());
    Select({rect});
    EXPECT_TRUE(host->IsFreeResize());

    Node* barcode = AddCode(40 * kSelMm, 1);
    Node* matrix = Add(std::make_unique<CGraphMatrixComponent>());
    // Neither of these two takes a fill, so the button rests, while the layer list still works
    // because something is selected.
    Select({barcode, matrix});
    EXPECT_FALSE(FindControl(page, P::IDC_FILL)->isEnabled());
    EXPECT_TRUE(FindControl(page, P::IDC_LAYER)->isEnabled());
}

TEST_F(SelectionPage, ChoosingAnIndexSendsOneUndoableCommandForTheSelection)
{
    AddParameterSet(4, "4");
    Node* a = Add(qx::test::Rect(0, 0, 0, 10 * kSelMm, 10 * kSelMm));
    Node* b = Add(qx::test::Rect(0, 20 * kSelMm, 0, 30 * kSelMm, 10 * kSelMm));
    Select({a, b});
    auto* list = FindControl<QComboBox>(page, P::IDC_INDEX);
    // Four entries for the indexes 1 to 4. List positions count from 0, so choosing position 2
    // sets index 3.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), 0);
    const std::size_t before = Commands();
    page->OnIndexChanged(2);
    ASSERT_EQ(Commands(), before + 1);
    const CGraphPropertyCommand* command = LastPropertyCommand();
    ASSERT_NE(command, nullptr);
    const auto held = command->GetHeldProperties();
    // Checked before front() is called, which must not be done on an empty list.
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front()->GetId(), CGraphTemplateComponent::kParameterProperty);
    for (Node* n : {a, b})
        EXPECT_EQ(dynamic_cast<CGraphTemplateComponent*>(n)->GetParameterIndex(), 3);
    model->GetHistory();
    controller->OnCommand(57643);  // undo
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent*>(a)->GetParameterIndex(), 1);

    // Inside an edited cell the command carries the cell's rectangle: a component outside
    // it makes the model refuse the change.
    CGraphMatrixComponent matrix;
    std::vector<Node*> cell;
    // The cell reaches from 0 to 15 mm. The first rectangle, 0 to 10 mm, fits; the second, 20 to
    // 30 mm, lies outside, so the change for both is refused.
    controller->Cells().BeginCellEdit(&matrix, &cell, {0, 0, 15 * kSelMm, 15 * kSelMm});
    const std::size_t inCell = Commands();
    ModalHost::Expect(qx::ui::IDOK);
    page->OnIndexChanged(3);
    EXPECT_EQ(ModalHost::Log().back().text, "Changes can not be applied because of limited cell size.");
    EXPECT_EQ(Commands(), inCell);
    // The rectangle that fits is put back as well: a command applies to its whole selection or to
    // none of it.
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent*>(a)->GetParameterIndex(), 1);
    // With only the fitting rectangle selected the same choice goes through, and position 3 gives
    // index 4.
    Select({a});
    page->OnIndexChanged(3);
    EXPECT_EQ(Commands(), inCell + 1);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent*>(a)->GetParameterIndex(), 4);
    // Ends the cell edit before the local matrix and list go out of scope; the controller was
    // given their addresses.
    controller->Cells().BeginCellEdit(nullptr, nullptr, {});

    // A job naming a set that is missing offers no index.
    db.EraseEntry("PSet", "PSet1");
    page->RefreshPage();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(SelectionPage, FillDialogChangesTheWholeSelectionInOneStep)
{
    qx::editcmds::SetFillDialogChoice([] { return true; });
    Node* a = Add(qx::test::Rect(0, 0, 0, 10 * kSelMm, 10 * kSelMm));
    Node* b = Add(qx::test::Rect(0, 20 * kSelMm, 0, 30 * kSelMm, 10 * kSelMm));
    Select({a, b});
    // OK without a change: no empty undo step.
    ModalHost::Expect(qx::ui::IDOK);
    page->OnFill();
    EXPECT_EQ(Commands(), 0u);
    qx::ui::ModalAnswer answer;
    answer.result = qx::ui::IDOK;
    // Runs on the open dialog before it is closed with OK, and so stands in for the user's typing.
    answer.drive = [](QWidget& dialog) {
        auto* lineDistance = FindControl<QLineEdit>(&dialog, 14338);
        ASSERT_NE(lineDistance, nullptr);
        lineDistance->setText("2");
    };
    ModalHost::Expect(answer);
    page->OnFill();
    // One command for both rectangles, so a single undo takes the fill back from the two together.
    ASSERT_EQ(Commands(), 1u);
    for (Node* n : {a, b}) {
        const auto* fill = dynamic_cast<const CGraphFillProperties*>(n->GetProperties().Find(CGraphFillProperties::kPropertyId));
        ASSERT_NE(fill, nullptr);
        // The 2 typed into the dialog is stored as 2000, a thousand times the shown number.
        EXPECT_FLOAT_EQ(fill->GetFloatValue(CGraphFillProperties::kLineDistance), 2000.0f);
    }
}

TEST_F(SelectionPage, LayerListShowsTheOneLayerOfTheSelectionAndMovesIt)
{
    auto second = std::make_unique<CLayer>();
    second->m_iNumber = 2;
    second->m_strName = "Zwei";
    model->GetLayerList()->AddLayer(std::move(second));
    Node* a = Add(qx::test::Rect(0, 0, 0, 10 * kSelMm, 10 * kSelMm));
    // The first argument of Rect is the layer number, so this one belongs to the second layer, as
    // do both members of the group below.
    Node* b = Add(qx::test::Rect(2, 20 * kSelMm, 0, 30 * kSelMm, 10 * kSelMm));
    Node* group = model->Group({Add(qx::test::Rect(2, 40 * kSelMm, 0, 50 * kSelMm, 10 * kSelMm)),
                                Add(qx::test::Rect(2, 60 * kSelMm, 0, 70 * kSelMm, 10 * kSelMm))});
    auto* list = FindControl<CUniComboBox>(page, P::IDC_LAYER);
    struct Case {
        const char* name;
        std::vector<Node*> selection;
        const char* shown;
    } cases[] = {{"one", {a}, "Default Layer"}, {"group and member of 2", {b, group}, "Zwei"}, {"mixed", {a, b}, ""}};
    // A group counts with the layer of its members. When the selected nodes lie on different
    // layers the list shows an empty text, not the layer of the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        EXPECT_EQ(list->currentText().toStdString(), c.shown);
    }
    // Choosing "Zwei" for the mixed selection moves both, undoably.
    list->setCurrentIndex(list->findText("Zwei"));
    page->OnLayerChanged();
    // The first rectangle was the one on the default layer; with both now on layer 2 the list can
    // show a single name again.
    EXPECT_EQ(CGraphTemplateComponent::GetLayerIdRecursive(a), 2);
    page->RefreshPage();
    EXPECT_EQ(list->currentText().toStdString(), "Zwei");
}

TEST_F(SelectionPage, LongTemplateNameEndsInDots)
{
    client->SetActualJobName("Job");
    page->RefreshPage();
    EXPECT_EQ(FindControl<QLabel>(page, P::IDC_NAME)->text(), "Job");
    // 120 wide letters do not fit the label.
    const std::string longName(120, 'W');
    client->SetActualJobName(longName);
    page->RefreshPage();
    const QString shown = FindControl<QLabel>(page, P::IDC_NAME)->text();
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_LT(shown.size(), 120);
    // Only the label's text is shortened; the page still hands out the full name.
    EXPECT_EQ(page->GetTemplateName(), longName);
    client->SetActualJobName("Job");
}

TEST_F(SelectionPage, MeasuringSwapsTheLayerWidgetsAndSwitchesTheTool)
{
    // Qt reports a widget as not visible while its window is hidden, so the visibility checks
    // below need the host on screen.
    host->show();
    page->OnMeasure();
    EXPECT_TRUE(page->IsMeasuring());
    EXPECT_EQ(controller->Tools().GetToolMode(), CGraphController::kToolMeasure);
    EXPECT_FALSE(FindControl(page, P::IDC_LAYER)->isVisible());
    EXPECT_FALSE(FindControl(page, P::IDC_FILL)->isVisible());
    EXPECT_TRUE(FindControl(page, P::IDC_B)->isVisible());
    EXPECT_EQ(FindControl<QLabel>(page, P::IDC_W)->text(), QString::fromUtf8("0.0°    "));
    // The same call ends the measuring: it brings back the select tool and the layer widgets.
    page->OnMeasure();
    EXPECT_FALSE(page->IsMeasuring());
    EXPECT_EQ(controller->Tools().GetToolMode(), CGraphController::kToolSelect);
    EXPECT_TRUE(FindControl(page, P::IDC_LAYER)->isVisible());
    EXPECT_FALSE(FindControl(page, P::IDC_B)->isVisible());
}

TEST_F(SelectionPage, SwitchesReachTheControllerAndTheViewport)
{
    page->RefreshPage();
    page->OnWaypoints();
    EXPECT_TRUE(controller->Display().IsShowingWaypoints());
    page->OnJumps();
    EXPECT_TRUE(controller->Display().IsShowingJumps());
    // Remembered and compared, so the test does not depend on whether the grid starts on or off.
    const bool grid = viewport->IsGridVisible();
    page->OnGrid();
    EXPECT_NE(viewport->IsGridVisible(), grid);
    // The stored setting has to follow the viewport, otherwise the next time the settings are
    // applied the switch would be undone.
    EXPECT_EQ(Units().m_bGrid != 0, viewport->IsGridVisible());
}

TEST_F(SelectionPage, GrabShowsTheStripOnThePageColour)
{
    // Shown before it is measured and grabbed, so that its layout has been carried out.
    host->show();
    page->RefreshPage();
    // The size is given in dialog units and converted by the same functions the dialogs use, so
    // the expectation follows the font in use and is no fixed number of pixels.
    EXPECT_EQ(page->width(), CUnicodeDialog::DluX(451));
    EXPECT_EQ(page->height(), CUnicodeDialog::DluY(34));
    const QImage grab = qx::test::SaveGrab(*page, "selection-page");
    // A point close to the corner, where the plain background is expected.
    EXPECT_EQ(qx::test::PixelAt(grab, 2, 2), (qx::test::Rgb{234, 234, 234}));
    // An empty answer means that no text is cut off; otherwise the failure message prints what was
    // returned.
    EXPECT_EQ("", qx::test::ClippedTexts(*page));
}

}  // namespace
