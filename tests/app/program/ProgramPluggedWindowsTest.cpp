// Windows that join a host of another folder, each in the running program: the matrix bar,
// which the program plugs into the property container; the editor's character table on the
// TrueType import sheet, the logo page with its fill dialog, the floating text-edit window
// and the matrix dialog's marking-order tab, which their hosts make themselves; and each
// component kind's page and palette tool.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <filesystem>

#include "app/components/CGraphLogoComponent.h"
#include "app/componentpages/CGraphMatrixMarkingOrderPage.h"
#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/CGraphTabCtrl.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLogoPP.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/ComponentKinds.h"
#include "app/editor/CreationTools.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "app/matrixui/CGraphMatrixPP.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "app/matrixui/IMatrixTabPage.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphPrimitive.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/CPerDatabase.h"
#include "tests/app/program/RunningProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

const std::string kPlugAck = "0000000005:ACK:";

class ProgramPluggedWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files from peers only below this folder.
        std::filesystem::create_directories(In(""));
        program.world.WriteProfile("[RemoteControl]\nBasePort=" + std::to_string(program.world.port) +
                                   "\nPathRoots=" + In("") + "\n");
        program.Start();
        ASSERT_NE(program.Editor(), nullptr);
    }
    std::string In(const std::string& name) const { return program.world.dir.file("in") + "/" + name; }
    void ShowEditor()
    {
        ASSERT_EQ(program.Remote({":ShowTemplateDlg:"}), std::vector<std::string>{kPlugAck});
        ASSERT_TRUE(program.Editor()->IsEditorShown());
        container = program.Editor()->GetToolWindows().GetContainer();
        ASSERT_NE(container, nullptr);
    }
    CGraphController& Controller() const { return *program.Editor()->GetController(); }
    // Puts the component into the editor and selects it alone, as a click does.
    qx::diagram::Node* AddAndSelect(std::unique_ptr<qx::diagram::Node> component)
    {
        qx::diagram::Node* node = program.Editor()->GetModel().Append(std::move(component));
        Controller().SelectComponents({node});
        Controller().Cells().SetHitComponent(node);
        Controller().UpdateEditorState();
        return node;
    }
    CGraphMatrixComponent* AddMatrix()
    {
        auto matrix = std::make_unique<CGraphMatrixComponent>();
        matrix->qx::diagram::Node::SetName("MatrixComponent");  // the kind, as the reader names it
        matrix->InitFromRectangle(0, 0, 200000, 100000);
        matrix->TakeCellContents(std::vector<CGraphMatrixComponent::CellList>(9));
        matrix->RebuildTemplate();
        matrix->RecomputeRegion(false);
        return static_cast<CGraphMatrixComponent*>(AddAndSelect(std::move(matrix)));
    }
    // The container shown over the panel with its active page, grabbed.
    QImage GrabBar(const std::string& name)
    {
        container->show();
        container->raise();
        ProcessEvents(50);
        return SaveGrab(*container, name);
    }

    RunningProgram program;
    CGraphPropertyContainer* container = nullptr;
};

}  // namespace

TEST_F(ProgramPluggedWindows, ASelectedMatrixShowsTheMatrixBarWhichAnswersThroughTheContainer)
{
    ShowEditor();
    CGraphMatrixComponent* matrix = AddMatrix();
    ASSERT_EQ(container->GetActiveIndex(), CGraphPropertyContainer::kMatrix);
    auto* bar = dynamic_cast<CGraphMatrixPP*>(container->GetActivePage());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(container->GetPage(CGraphPropertyContainer::kMatrix), bar);
    EXPECT_EQ(bar->objectName(), "CGraphMatrixPP") << "the view's live values find the bar by it";
    EXPECT_EQ(bar->GetWidthValue(), 200000);
    EXPECT_EQ(bar->GetHeightValue(), 100000);

    // The container's proportion answers are the bar's: free at 0°, locked at 30°.
    EXPECT_FALSE(container->IsKeepRatio());
    EXPECT_TRUE(container->IsFreeResize());
    const auto b = matrix->GetBounds();
    matrix->Rotate(300, qx::diagram::PointF{(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0});
    matrix->RecomputeRegion(false);
    container->SetComponent(matrix);
    EXPECT_TRUE(container->IsKeepRatio());
    EXPECT_FALSE(container->IsFreeResize());
    matrix->Rotate(-300, qx::diagram::PointF{(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0});
    matrix->RecomputeRegion(false);
    container->SetComponent(matrix);

    // Live values written by the view raise the container's flag: the next size apply only
    // takes it back; the one after applies.
    auto* width = FindControl<CNumEdit>(bar, CGraphMatrixPP::IDC_WIDTH);
    ASSERT_NE(width, nullptr);
    width->SetScaledValue(300000);
    container->SetSkipNextApply(1);
    bar->OnSizeDone();
    EXPECT_EQ(container->GetSkipNextApply(), 0);
    EXPECT_EQ(matrix->GetBounds().right - matrix->GetBounds().left, 200000);
    width->SetScaledValue(300000);
    bar->OnSizeDone();
    EXPECT_EQ(matrix->GetBounds().right - matrix->GetBounds().left, 300000);

    // The view's live values of a drag reach the bar's fields (by the bar's name) and raise
    // the container's flag; the position is the chosen reference point's, as the bar shows
    // it after the move.
    CGraphViewport* view = program.Editor()->GetViewport();
    for (int point : {0, 4, 8}) {
        SCOPED_TRACE(point);
        bar->OnReferencePoint(point);
        const int x = bar->GetX(), y = bar->GetY();
        container->SetSkipNextApply(0);
        ASSERT_EQ(view->OnMoveFeedback({-50000, 20000}), 1);
        EXPECT_EQ(FindControl<CNumEdit>(bar, CGraphMatrixPP::IDC_X)->text().toStdString(),
                  CGraphViewport::FormatValue((x - 50000) / 10000.0));
        EXPECT_EQ(FindControl<CNumEdit>(bar, CGraphMatrixPP::IDC_Y)->text().toStdString(),
                  CGraphViewport::FormatValue((y + 20000) / 10000.0));
        EXPECT_EQ(container->GetSkipNextApply(), 1);
    }
    container->SetSkipNextApply(0);
    bar->OnReferencePoint(8);

    // As the active page, and only then, the bar follows what the matrix dialog changes.
    const auto turned = matrix->GetBounds();
    const qx::diagram::PointF centre{(turned.left + turned.right) / 2.0, (turned.top + turned.bottom) / 2.0};
    matrix->Rotate(900, centre);
    matrix->RecomputeRegion(false);
    CGraphMatrixPP::RefreshIfActive();
    EXPECT_EQ(bar->GetRotation(), 900);
    container->SelectPage(CGraphPropertyContainer::kSelection);
    matrix->Rotate(-900, centre);
    matrix->RecomputeRegion(false);
    CGraphMatrixPP::RefreshIfActive();
    EXPECT_EQ(bar->GetRotation(), 900);
    container->SelectPage(CGraphPropertyContainer::kMatrix);
    EXPECT_EQ(bar->GetRotation(), 0);

    const QImage grab = GrabBar("program_bar_matrix");
    EXPECT_EQ(PixelAt(grab, 1, 1), (Rgb{234, 234, 234}));
    EXPECT_EQ("", ClippedTexts(*bar));
}

TEST_F(ProgramPluggedWindows, TheMatrixDialogsFifthTabIsTheMarkingOrderPageOnTheSelectedMatrix)
{
    ShowEditor();
    CGraphMatrixComponent* matrix = AddMatrix();
    auto* dialog = dynamic_cast<CGraphMatrixPropDlg*>(program.Editor()->GetToolWindows().GetMatrixDialog());
    ASSERT_NE(dialog, nullptr);
    IMatrixTabPage* tab = dialog->GetPage(CGraphMatrixPropDlg::kMarkingOrder);
    ASSERT_NE(tab, nullptr);
    auto* order = dynamic_cast<CGraphMatrixMarkingOrderPage*>(tab->GetWindow());
    ASSERT_NE(order, nullptr) << "not the components' marking-order page";
    EXPECT_EQ(order->parentWidget(), dialog);

    // The controller's "Matrix Eigenschaften" shows the dialog over the selected matrix.
    Controller().Cells().ToggleMatrixPropDlg();
    ASSERT_TRUE(dialog->isVisible());
    dialog->GetTabCtrl()->setCurrentIndex(CGraphMatrixPropDlg::kMarkingOrder);
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(order->GetStartCell(), 16);
    EXPECT_EQ(order->GetDirection(), 2);
    EXPECT_EQ(order->GetMode(), 4);

    // A corner is one undoable matrix command on the matrix the editor shows.
    const std::size_t before = program.Editor()->GetModel().GetHistory().GetUndoList().size();
    order->OnStartCell(32);
    EXPECT_EQ(matrix->GetMatrixProperties()->nMarkingOrder, 2u + 4u + 32u);
    EXPECT_EQ(program.Editor()->GetModel().GetHistory().GetUndoList().size(), before + 1);
    EXPECT_EQ(order->GetShownPicture(), CGraphMatrixMarkingOrderPage::OrderPicture(2, 4, 32));
    // Undone elsewhere: the tab shows the matrix's order again with the others.
    matrix->SetMarkingOrder(2u + 8u + 128u);
    dialog->RefreshPages();
    EXPECT_EQ(order->GetStartCell(), 128);
    EXPECT_EQ(order->GetMode(), 8);

    const QImage grab = SaveGrab(*dialog, "program_matrix_dialog_order");
    EXPECT_EQ("", ClippedTexts(*dialog));

    // Off with the dialog: its choices too.
    dialog->SetEnabled(false);
    for (int id : {CGraphMatrixMarkingOrderPage::IDC_TOP_LEFT, CGraphMatrixMarkingOrderPage::IDC_ROWS,
                   CGraphMatrixMarkingOrderPage::IDC_MEANDER})
        EXPECT_FALSE(FindControl(order, id)->isEnabled()) << id;
    dialog->SetEnabled(true);
    EXPECT_TRUE(FindControl(order, CGraphMatrixMarkingOrderPage::IDC_TOP_LEFT)->isEnabled());
    Controller().Cells().ToggleMatrixPropDlg();
}

TEST_F(ProgramPluggedWindows, ASelectedLogoShowsTheLogoPageWithTheFillDialogs)
{
    // A line logo sent by a peer (on the server and in the copy) and a vector logo of
    // 30 x 10 mm in the open database file.
    WriteAll(In("line.mcl"), std::string("\x01\x00\x00\x00\x00\x04\xE8\x03\x00\x00\x4C\x00\x00\x00\x00", 15));
    ASSERT_EQ(program.Remote({":ImportMCL:L1:" + In("line.mcl") + ":"}), std::vector<std::string>{kPlugAck});
    // The refreshed file lists took the server's actual job (none): "J1" again, as at start.
    CDatabaseClient::GetInstance()->SetActualJobName("J1");
    CPerDatabase* database = CDatabaseClient::GetInstance()->GetDatabase();
    ASSERT_NE(database, nullptr);
    auto* drawing = new CGraphObject(database);
    auto* polygon = new CGraphPolygon();
    const CPointF corners[] = {{0, 0}, {30000, 0}, {30000, 10000}, {0, 10000}};
    polygon->AddPrimitive(new CGraphDot(corners[0]));
    for (int i = 0; i < 4; ++i)
        polygon->AddPrimitive(new CGraphVector(corners[i], corners[(i + 1) % 4]));
    polygon->m_bClosed = true;
    auto* shape = new CGraphShape();
    shape->AddPolygon(polygon);
    ASSERT_TRUE(drawing->AddShape(shape));
    drawing->SetWidth(30000);
    drawing->SetHeight(10000);
    ASSERT_TRUE(database->InsertEntry(drawing, "Logo", "M1"));
    ShowEditor();
    // Placed with the editor's logo tool.
    Controller().Tools().SetLogoName("M1");
    Controller().OnCommand(CGraphController::kIdLogoTool);
    Controller().OnLButtonDown({}, program.Editor()->GetViewport()->LPtoDP(qx::diagram::IntPoint{-200000, -100000}));
    ASSERT_FALSE(program.Editor()->GetModel().GetNodes().empty());
    auto* component = dynamic_cast<CGraphLogoComponent*>(program.Editor()->GetModel().GetNodes().back().get());
    ASSERT_NE(component, nullptr);
    Controller().UpdateEditorState();

    ASSERT_EQ(container->GetActiveIndex(), CGraphPropertyContainer::kLogo);
    auto* page = dynamic_cast<CGraphLogoPP*>(container->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetComponent(), component);
    EXPECT_EQ(page->GetShownLogoName(), "M1");
    EXPECT_EQ(FindControl<CUniComboBox>(page, CGraphLogoPP::IDC_LOGO)->currentText(), "M1");
    EXPECT_EQ(page->objectName(), "CGraphLogoPP");
    EXPECT_TRUE(FindControl(page, CGraphLogoPP::IDC_FILL)->isEnabled());
    EXPECT_EQ(container->IsKeepRatio(), page->IsKeepRatio());
    EXPECT_EQ(container->IsFreeResize(), page->IsFreeResize());
    // Placed, the logo keeps its drawing's proportions: the page's lock is on, for the page
    // and for the view's resizing through the container, and a new width takes the height
    // along.
    auto* keep = FindControl<QCheckBox>(page, CGraphLogoPP::IDC_KEEP);
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->isChecked());
    EXPECT_TRUE(page->IsKeepRatio());
    EXPECT_TRUE(container->IsKeepRatio());
    const qx::diagram::IntRect placed = component->GetBounds();
    FindControl<CNumEdit>(page, CGraphLogoPP::IDC_WIDTH)->SetScaledValue(2 * (placed.right - placed.left));
    page->OnApplySize();
    EXPECT_NEAR(component->GetBounds().bottom - component->GetBounds().top, 2.0 * (placed.bottom - placed.top), 2);

    // A vector logo opens the program's fill dialog on the component, with the container
    // as its host.
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                      auto* fill = dynamic_cast<CGraphFillParameterBaseDlg*>(&shown);
                                      ASSERT_NE(fill, nullptr);
                                      EXPECT_EQ(fill->m_pComponent, component);
                                      EXPECT_EQ(fill->m_pHost, static_cast<IPropertyHost*>(container));
                                      EXPECT_EQ(fill->m_pController, &Controller());
                                  }});
    page->DispatchCommand(CGraphLogoPP::IDC_FILL);
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);

    // The view's live values of a drag reach the page's fields by its name and raise the
    // container's flag: the next position apply only takes it back.
    auto* x = FindControl<CNumEdit>(page, CGraphLogoPP::IDC_X);
    ASSERT_NE(x, nullptr);
    const int left = component->GetBounds().left;
    ASSERT_EQ(program.Editor()->GetViewport()->OnMoveFeedback({50000, 0}), 1);
    EXPECT_EQ(x->text().toStdString(), CGraphViewport::FormatValue((left + 50000) / 10000.0));
    EXPECT_EQ(container->GetSkipNextApply(), 1);
    page->OnApplyPosition();
    EXPECT_EQ(container->GetSkipNextApply(), 0);
    EXPECT_EQ(component->GetBounds().left, left);
    x->SetScaledValue(left + 50000);
    page->OnApplyPosition();
    EXPECT_EQ(component->GetBounds().left, left + 50000);

    const QImage grab = GrabBar("program_bar_logo");
    EXPECT_EQ(PixelAt(grab, 1, 1), (Rgb{234, 234, 234}));
    EXPECT_EQ("", ClippedTexts(*page));
    // Its close picture hides the container.
    page->DispatchCommand(CGraphLogoPP::IDC_CLOSE);
    EXPECT_FALSE(container->isVisible());
}

TEST_F(ProgramPluggedWindows, TheContainersTextEditWindowIsTheFloatingEditor)
{
    ShowEditor();
    CGraphEditTextDialog* window = container->GetTextEditWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), container);
    EXPECT_FALSE(window->isVisible());
}

// Each row of the editor's kind table joins the windows of the layers above the editor:
// a component of the kind, selected, shows the row's page (made by the container or, for
// the matrix bar, plugged in by the program), and the palette's button with the row's
// command starts the row's tool (the spline's stays greyed: no tool draws one).
TEST_F(ProgramPluggedWindows, EachComponentKindShowsItsPageAndItsPaletteButtonStartsItsTool)
{
    ShowEditor();
    CGraphBitmapButtonToolbarDialog* palette = program.Editor()->GetToolWindows().GetPalette();
    ASSERT_NE(palette, nullptr);
    for (const qx::editor::ComponentKind& kind : qx::editor::ComponentKinds()) {
        SCOPED_TRACE(std::string(kind.typeName) + " " + std::string(kind.pageClass));
        std::unique_ptr<CGraphTemplateComponent> component = kind.make();
        qx::editor::SetKindName(*component, kind.id);
        if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(component.get())) {
            matrix->InitFromRectangle(0, 0, 200000, 100000);
            matrix->TakeCellContents(std::vector<CGraphMatrixComponent::CellList>(9));
            matrix->RebuildTemplate();
            matrix->RecomputeRegion(false);
        } else {
            component->SetPoints({{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}});
        }
        AddAndSelect(std::move(component));
        EXPECT_EQ(container->GetActiveIndex(), kind.page);
        ASSERT_NE(container->GetActivePage(), nullptr);
        EXPECT_EQ(container->GetActivePage()->objectName().toStdString(), kind.pageClass);

        const CGraphBitmapButtonToolbarDialog::ToolButton* button = nullptr;
        for (const auto& b : CGraphBitmapButtonToolbarDialog::Buttons())
            if (b.command == kind.tool.command)
                button = &b;
        ASSERT_NE(button, nullptr) << "no palette button sends " << kind.tool.command;
        ASSERT_NE(palette->GetButton(button->id), nullptr);
        EXPECT_EQ(palette->GetButton(button->id)->isEnabled(), kind.tool.gesture >= 0);
        if (kind.tool.gesture < 0)
            continue;
        // The logo's button asks for a logo first (ToolPaletteTest), then sends its command.
        if (kind.id == qx::editor::ComponentKindId::Logo) {
            Controller().OnCommand(kind.tool.command);
        } else {
            palette->OnTool(button->id);
        }
        EXPECT_EQ(Controller().GetTool(), kind.tool.gesture);
        if (kind.tool.mode >= 0) {
            EXPECT_EQ(Controller().Tools().GetToolMode(), kind.tool.mode);
        }
        if (kind.tool.cursor != 0) {
            EXPECT_EQ(Controller().GetCursor(), kind.tool.cursor);
        }
        palette->ActivateSelectTool();
        EXPECT_EQ(Controller().GetTool(), qx::diagram::view::kStateSelect);
    }
}
