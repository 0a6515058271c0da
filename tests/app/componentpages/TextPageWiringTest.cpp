// The program puts the text page into slot 0, and the editor's "edit the text" reaches it.
#include <gtest/gtest.h>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/componentpages/CGraphTextPP.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/AppServices.h"
#include "app/program/EditorToolWindows.h"
#include "tests/app/editcmds/CommandFixtures.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// Makes OnInitDialog callable, so that a test can set up the panel without running it as a dialog.
class OpenTextPanel : public CLayoutEditGraphDialog {
public:
    explicit OpenTextPanel(const qx::shell::AppServices& services) : CLayoutEditGraphDialog(services) {}
    using CLayoutEditGraphDialog::OnInitDialog;
};

class TextPageWiring : public qx::test::EditorDatabase {
protected:
    void TearDown() override
    {
        // The page factories are static and would carry over into later tests, so the slot is
        // emptied again.
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kText, nullptr);
        EditorDatabase::TearDown();
    }
};

TEST_F(TextPageWiring, ATextSelectedShowsTheTextPageAndEditingOpensTheWindow)
{
    // The program's tool windows have to be installed before the panel is set up, since the panel
    // gets its container from them.
    qx::program::InstallEditorToolWindows();
    OpenTextPanel panel(services);
    panel.OnInitDialog();
    CGraphPropertyContainer* host = panel.GetToolWindows().GetContainer();
    ASSERT_NE(dynamic_cast<CGraphTextPP*>(host->GetPage(CGraphPropertyContainer::kText)), nullptr);
    auto made = qx::test::TextWith(qx::test::ConstantField("AB"), 4.0f);
    made->SetLayerId(0, false);
    made->qx::diagram::Node::SetName("TextComponent");
    // Append takes over the component and returns the node, which the checks below compare by
    // address.
    qx::diagram::Node* text = panel.GetModel().Append(std::move(made));
    panel.GetController()->SelectComponents({text});
    // Selecting alone is not checked to switch the page; the update of the editor state follows
    // before the active slot is read.
    panel.GetController()->UpdateEditorState();
    ASSERT_EQ(host->GetActiveIndex(), CGraphPropertyContainer::kText);
    EXPECT_EQ(host->GetComponent(), text);
    // The request goes through the panel interface and not to the page, so it covers the whole way
    // from the editor to the edit window.
    panel.GetController()->GetPanel()->EditText(false);
    auto* window = dynamic_cast<CGraphEditTextDialog*>(host->GetTextEditWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetEditedComponent(), text);
    window->EndEdit(false);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
