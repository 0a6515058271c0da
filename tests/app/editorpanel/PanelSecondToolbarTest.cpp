// The second toolbar on the real panel, the database client and the automation server:
// new and save-as make jobs, an existing job is only overwritten after a question, the
// laser guard, and the printout through the printer dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/editcmds/layout/CGraphLayoutNewTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "core/persist/CPerDatabase.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "uikit/MessageBoxes.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/app/editorpanel/PanelFixture.h"

namespace qx::test {
namespace {

using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using Dlg = CLayoutEditGraphDialog;
using T = CGraphSecondToolbar;

// These tests run on an editor of their own beside the fixture's panel, while the client, the
// local database and the server stay those of the fixture.
class PanelSecondToolbar : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        editor = std::make_unique<TestPanel>(Services());
        // The toolbar belongs to the tool windows and toolbar() dereferences it unchecked, so the
        // dialog must be initialised before the first use.
        editor->OnInitDialog();
        toolbar().show();
    }
    void TearDown() override
    {
        // The editor was built on the fixture's services, so it has to go before the base class
        // takes them down.
        editor.reset();
        PanelTest::TearDown();
    }
    T& toolbar() { return *editor->GetToolWindows().GetToolbar(); }
    void LoadInEditor(const std::string& job)
    {
        // ReloadTemplate takes no name and works on the client's actual job, so the job is set
        // first.
        Client().SetActualJobName(job);
        editor->GetDirtyFlags().Set(CLayoutEditGraphDialog::kFlagContent);
        editor->ReloadTemplate();
    }
    // The name dialog answered with a name.
    static void ExpectName(const std::string& name)
    {
        // The answer is queued before the flow opens its dialog. The name is captured by value
        // because the callback runs after this function has returned.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [name](QWidget& dialog) {
                                          auto* edit = FindControl<CFilteredEdit>(&dialog, CGraphLayoutNewTemplateDlg::IDC_NAME);
                                          ASSERT_NE(edit, nullptr);
                                          edit->SetTextUtf8(name, false);
                                      }});
    }

    std::unique_ptr<TestPanel> editor;
};

// The link goes both ways: the toolbar knows the editor's controller, and that controller knows
// this very toolbar.
TEST_F(PanelSecondToolbar, TheEditorHandsTheToolbarItsFlowsAndController)
{
    EXPECT_NE(toolbar().GetLayoutEditor(), nullptr);
    EXPECT_EQ(toolbar().GetController(), editor->GetController());
    EXPECT_EQ(editor->GetController()->GetToolbar(), &toolbar());
}

// Undo, redo, cut and copy follow the log and the selection whatever made the change
// (here the controller, as keys and the canvas reach it), once the change is done.
TEST_F(PanelSecondToolbar, UndoRedoAndCopyFollowChangesMadeOutsideTheToolbar)
{
    LoadInEditor("Plain");
    // A button that is not found counts as disabled, so a check for enabled also proves that the
    // button exists.
    auto enabled = [this](int id) {
        QWidget* button = toolbar().GetDlgItem(id);
        return button != nullptr && button->isEnabled();
    };
    // The buttons are brought up to date from the event loop once a change is done, so pending
    // events must run before their state is read.
    auto settle = [] { QCoreApplication::processEvents(); };
    settle();
    EXPECT_FALSE(enabled(T::IDC_UNDO));
    EXPECT_FALSE(enabled(T::IDC_REDO));
    EXPECT_FALSE(enabled(T::IDC_COPY));

    std::vector<qx::diagram::Node*> all;
    for (const auto& node : editor->GetModel().GetNodes())
        all.push_back(node.get());
    ASSERT_FALSE(all.empty());
    CGraphController& controller = *editor->GetController();
    controller.SelectComponents(all);
    settle();
    EXPECT_TRUE(enabled(T::IDC_COPY));
    EXPECT_TRUE(enabled(T::IDC_CUT));

    // A move enters the log, which enables undo and leaves nothing to redo; undoing it swaps the
    // two, and redoing swaps them back.
    ASSERT_TRUE(controller.CreateMoveCommand(10000, 0));
    settle();
    EXPECT_TRUE(enabled(T::IDC_UNDO));
    EXPECT_FALSE(enabled(T::IDC_REDO));
    controller.Commands().OnUndo();
    settle();
    EXPECT_FALSE(enabled(T::IDC_UNDO));
    EXPECT_TRUE(enabled(T::IDC_REDO));
    controller.Commands().OnRedo();
    settle();
    EXPECT_TRUE(enabled(T::IDC_UNDO));
    EXPECT_FALSE(enabled(T::IDC_REDO));

    controller.DeselectAll();
    settle();
    EXPECT_FALSE(enabled(T::IDC_COPY));
}

TEST_F(PanelSecondToolbar, SaveAsOntoAnExistingJobAsksBeforeItOverwrites)
{
    LoadInEditor("Plain");
    const std::string before = LocalText("L3");
    struct Case {
        int answer;
        bool created;
    } cases[] = {{qx::ui::IDCANCEL, false}, {qx::ui::IDOK, true}};
    // Cancel comes first because OK overwrites L3, after which the text kept in before would no
    // longer be the stored one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The log is emptied for each round, so its three entries are this round's menu, name
        // dialog and question, and index 2 is the question.
        ModalHost::Reset();
        LoadInEditor("Plain");
        ModalHost::Expect(T::kCmdSaveAs);
        ExpectName("L3");
        ModalHost::Expect(c.answer);
        toolbar().OnSaveMenu();
        ASSERT_EQ(ModalHost::Log().size(), 3u);
        EXPECT_EQ(ModalHost::Log()[2].text, "Vorlage L3 existiert bereits.\n Überschreiben ?");
        EXPECT_EQ(Client().GetActualJobName(), c.created ? "L3" : "Plain");
        EXPECT_EQ(LocalText("L3") != before, c.created);
        // An overwritten job is no pending new template.
        EXPECT_FALSE(editor->IsNewTemplate());
    }
    // The editor shows the job it saved to, the text of the layout saved.
    EXPECT_NE(LocalText("L3").find("Rect("), std::string::npos);
    EXPECT_EQ(editor->GetModel().GetNodes().size(), 1u);
}

TEST_F(PanelSecondToolbar, NewTemplateMakesAnEmptyPendingJob)
{
    LoadInEditor("Plain");
    ExpectName("Neu");
    toolbar().OnNewTemplate();
    EXPECT_EQ(Client().GetActualJobName(), "Neu");
    EXPECT_NE(local.GetEntry("Order", "Neu"), nullptr);
    EXPECT_TRUE(editor->IsNewTemplate());
    EXPECT_TRUE(editor->GetModel().GetNodes().empty());

    // Saved as another existing job while pending: asked too; Cancel keeps "L3".
    const std::string before = LocalText("L3");
    // Making the new template has already left its name dialog in the log; without the reset the
    // count of three and the index of the question would be off.
    ModalHost::Reset();
    ModalHost::Expect(T::kCmdSaveAs);
    ExpectName("L3");
    ModalHost::Expect(qx::ui::IDCANCEL);
    toolbar().OnSaveMenu();
    ASSERT_EQ(ModalHost::Log().size(), 3u);
    EXPECT_EQ(ModalHost::Log()[2].text, "Vorlage L3 existiert bereits.\n Überschreiben ?");
    EXPECT_EQ(LocalText("L3"), before);
    EXPECT_EQ(Client().GetActualJobName(), "Neu");
}

TEST_F(PanelSecondToolbar, SavingWhileTheLaserMarksTheJobNeedsTheWarning)
{
    LoadInEditor("Plain");
    std::vector<qx::diagram::Node*> all;
    for (const auto& node : editor->GetModel().GetNodes())
        all.push_back(node.get());
    editor->GetController()->SelectComponents(all);
    // The move gives the save something to write. Without it the stored text could stay equal and
    // the last check would prove nothing.
    ASSERT_TRUE(editor->GetController()->CreateMoveCommand(10000, 0));
    const std::string before = LocalText("Plain");
    // Stands in for a laser that is marking this job and counts how often it is stopped: 0 after
    // Cancel, 1 after OK.
    MarkingLaser marking(own->LaserStatus(), "Plain");
    Client().SetOnline(true);
    // Cancel ends the flow: nothing stored, the laser goes on.
    ModalHost::Expect(T::kCmdSave);
    ModalHost::Expect(qx::ui::IDCANCEL);
    toolbar().OnSaveMenu();
    EXPECT_EQ(ModalHost::Log().back().kind, qx::ui::ModalKind::Dialog);
    EXPECT_EQ(LocalText("Plain"), before);
    EXPECT_EQ(marking.stops, 0);
    // OK stops the laser and stores.
    ModalHost::Expect(T::kCmdSave);
    ModalHost::Expect(qx::ui::IDOK);
    toolbar().OnSaveMenu();
    Client().SetOnline(false);
    EXPECT_EQ(marking.stops, 1);
    EXPECT_NE(LocalText("Plain"), before);
}

TEST_F(PanelSecondToolbar, PrintingTheWholeTemplateGivesOnePage)
{
    LoadInEditor("Plain");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath("layout.pdf");
    ModalHost::Expect(T::kCmdPrintAll);
    // The callback sends the output to a file in the temporary folder before the dialog is
    // accepted. Qt writes PDF for a name ending in .pdf, so no real printer is needed.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [pdf](QWidget& dialog) {
                                      auto* print = dynamic_cast<QPrintDialog*>(&dialog);
                                      ASSERT_NE(print, nullptr);
                                      print->printer()->setOutputFileName(pdf);
                                  }});
    toolbar().OnPrintMenu();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // Counts the page objects in the raw PDF. The character after "/Page" is part of the pattern,
    // since the page tree's "/Type /Pages" would otherwise be counted too and a single page would
    // give 2.
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 1)
        << data.left(400).toStdString();
}

}  // namespace
}  // namespace qx::test
