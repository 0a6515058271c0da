// The property container as the program hands it to the layout editor panel.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/componentpages/CGraphBarcodePP.h"
#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/CGraphTemplatePropsDlg.h"
#include "app/editcmds/CGraphZoomPP.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/AppServices.h"
#include "app/program/EditorToolWindows.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// Opens OnInitDialog to the tests, which set up the panel without showing it modally.
class OpenPanel : public CLayoutEditGraphDialog {
public:
    explicit OpenPanel(const qx::shell::AppServices& services) : CLayoutEditGraphDialog(services) {}
    using CLayoutEditGraphDialog::OnInitDialog;
};

// Runs the panel with the tool windows the program installs, in place of hand-made ones. What the
// tests leave in static places is cleared in TearDown.
class Wiring : public qx::test::EditorDatabase {
protected:
    void TearDown() override
    {
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kZoom, nullptr);
        // An answer left over means that an expected dialog never came up. This has to be checked
        // before Reset, which clears the host for the next test.
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        qx::ui::ModalHost::Reset();
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kBarcode, nullptr);
        EditorDatabase::TearDown();
    }
};

TEST_F(Wiring, ThePanelDrivesTheProgramsContainer)
{
    qx::program::InstallEditorToolWindows();
    // A QPointer turns null when its object is destroyed. It is declared outside the block so that
    // it can still be asked after the panel is gone.
    QPointer<CGraphPropertyContainer> watched;
    {
        OpenPanel panel(services);
        panel.OnInitDialog();
        CGraphPropertyContainer* host = panel.GetToolWindows().GetContainer();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(panel.GetToolWindows().GetPropertyContainer(), host);
        watched = host;
        EXPECT_EQ(host->GetPageCount(), 12);
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(host->GetController(), panel.GetController());

        auto rect = qx::test::Rect(0, 0, 0, 100000, 50000);
        rect->qx::diagram::Node::SetName("RectComponent");
        qx::diagram::Node* node = panel.GetModel().Append(std::move(rect));
        panel.GetController()->SelectComponents({node});
        // The container follows the selection on this update: the rectangle brings up its own
        // page, with the component and the panel's model attached.
        panel.GetController()->UpdateEditorState();
        EXPECT_EQ(host->GetActiveIndex(), IEditorWindows::kPageRect);
        EXPECT_EQ(host->GetComponent(), node);
        EXPECT_EQ(host->GetModel(), &panel.GetModel());
        EXPECT_TRUE(panel.GetController()->GetPanel()->CanChangeAspect());
        // Nothing selected: the selection page without a component.
        panel.GetController()->SelectComponents({});
        panel.GetController()->UpdateEditorState();
        EXPECT_EQ(host->GetActiveIndex(), IEditorWindows::kPageSelection);
        EXPECT_EQ(host->GetComponent(), nullptr);
    }
    // The panel's end ends the container.
    EXPECT_TRUE(watched.isNull());
}

TEST_F(Wiring, ClicksZoomThroughTheZoomPageAndTheSheetRunsFromTheController)
{
    qx::program::InstallEditorToolWindows();
    OpenPanel panel(services);
    panel.OnInitDialog();
    CGraphPropertyContainer* host = panel.GetToolWindows().GetContainer();
    auto* zoom = dynamic_cast<CGraphZoomPP*>(host->GetPage(CGraphPropertyContainer::kZoom));
    ASSERT_NE(zoom, nullptr);
    CGraphViewport& viewport = *panel.GetViewport();
    // The viewport gets a fixed size, so that the clicks at (200, 150) fall inside it.
    viewport.SetClientSize({600, 400});
    // The view as the panel shows its template (fitted to the field, where there is one) is
    // 100 % on the zoom page, whatever the view's own percentage: the factor is its inverse.
    viewport.SetZoomPercent(250);
    ASSERT_TRUE(panel.ShowEditor(false));
    const int shown = viewport.GetZoomPercent();
    // If the view stands at 250 percent, for instance, the factor is 0.4, and the product is 100
    // again. The tolerance allows for the view's whole-number percentage.
    EXPECT_NEAR(panel.GetZoomFactor() * shown, 100.0, 0.5);
    host->SelectPage(CGraphPropertyContainer::kZoom);
    EXPECT_EQ(zoom->GetLevelBox().currentText().toStdString(), "100 %");
    EXPECT_TRUE(zoom->GetDlgItem(CGraphZoomPP::IDC_ZOOM_IN)->isEnabled());
    CGraphController& controller = *panel.GetController();
    // Press and release at the same point make a click and not a dragged frame. With the zoom page
    // active it enlarges by a tenth: the view goes to 1.1 times its percentage and the page from
    // 100 % to 110 %.
    controller.OnLButtonDown(Qt::NoModifier, QPoint(200, 150));
    controller.OnLButtonUp(Qt::NoModifier, QPoint(200, 150));
    EXPECT_NEAR(viewport.GetZoomPercent(), shown * 1.1, 1.0);
    EXPECT_EQ(zoom->GetLevelBox().currentText().toStdString(), "110 %");
    const std::size_t entries = zoom->GetHistory().size();
    panel.ReloadTemplate();  // a new template: the history starts again
    EXPECT_LE(zoom->GetHistory().size(), entries);

    // The controller's "template properties" run the program's sheet modally.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{CGraphTemplatePropsDlg::IDC_CANCEL, {}, {}});
    controller.Commands().OnTemplateProperties();
    ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
    EXPECT_EQ(qx::ui::ModalHost::Log().back().caption, "Vorlage Eigenschaften");
    EXPECT_FALSE(panel.GetToolWindows().IsTemplateSheetChanged());
    // OK with a new sort angle; the selection page is not active, so the flag stays clear.
    host->SelectPage(CGraphPropertyContainer::kZoom);
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{CGraphTemplatePropsDlg::IDC_OK, {}, [](QWidget& shown) {
                                                      // The line edit is found by its object name, which
                                                      // is the control id written as text.
                                                      shown.findChild<QLineEdit*>("15197")->setText("45");
                                                  }});
    EXPECT_TRUE(panel.GetToolWindows().RunTemplateProperties());
    // Confirming writes the angle to the model's units. The changed flag is a separate matter and
    // stays clear here, although the sheet did change something.
    EXPECT_EQ(panel.GetModel().GetUnits().m_iSortAngle, 45);
    EXPECT_FALSE(panel.GetToolWindows().IsTemplateSheetChanged());
}

TEST_F(Wiring, TextEditWindowsGetTheFormatToolbar)
{
    // The window is built alone, without a panel or a container, and still has to come with the
    // program's toolbar.
    CGraphEditTextDialog window(nullptr);
    auto* bar = dynamic_cast<CGraphTextEditToolbar*>(window.GetToolbar());
    ASSERT_NE(bar, nullptr);
    // As a child of the window the toolbar is destroyed together with it.
    EXPECT_EQ(bar->parentWidget(), &window);
    // The window's modes reach the toolbar's controls by id.
    window.SetIDMatrixMode(true);
    // isEnabledTo looks only at the widgets up to the toolbar, so the result does not depend on
    // the state of the window around it.
    EXPECT_FALSE(bar->GetFontBox().isEnabledTo(bar));
    window.SetIDMatrixMode(false);
    EXPECT_TRUE(bar->GetFontBox().isEnabledTo(bar));
}

TEST_F(Wiring, DoubleClickOnABarcodeOpensItsContent)
{
    // The font has to be in the database before the panel is opened and the barcode is built.
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    qx::program::InstallEditorToolWindows();
    OpenPanel panel(services);
    panel.OnInitDialog();
    CGraphPropertyContainer* host = panel.GetToolWindows().GetContainer();
    ASSERT_NE(dynamic_cast<CGraphBarcodePP*>(host->GetPage(CGraphPropertyContainer::kBarcode)), nullptr);

    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->SetLayerId(0, false);
    code->GetSymbology()->SetCodeType(7);
    // The content is a list of field references, each owning its field. Here it is a single field
    // of type 'C' with the value ABC.
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    auto field = std::make_unique<CPrompt>();
    field->SetType('C');
    field->SetValue("ABC");
    content.push_back(std::make_unique<CDynamicFieldRef>());
    content.back()->SetField(std::move(field));
    code->SetBarcodeText(content, true, false);
    // The region is updated after code type and content are both set, so that it reflects the
    // finished barcode.
    code->UpdateRegion();
    code->qx::diagram::Node::SetName("BarcodeComponent");
    qx::diagram::Node* node = panel.GetModel().Append(std::move(code));
    panel.GetController()->SelectComponents({node});
    panel.GetController()->UpdateEditorState();
    ASSERT_EQ(host->GetActiveIndex(), IEditorWindows::kPageBarcode);
    // Called through the panel interface in place of a real double click. The container's edit
    // window, shared with the text page, has to open for the barcode too.
    panel.GetController()->GetPanel()->EditContent(false);
    EXPECT_TRUE(host->GetTextEditWindow()->isVisible());
    host->GetTextEditWindow()->hide();
}

}  // namespace
