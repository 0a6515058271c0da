/*
 * Runs the file, name prompt and index level dialogs without a user. A test queues an answer with
 * ModalHost::Expect, and the following DoModal uses it as its outcome. An answer can carry paths,
 * or a callback that runs while the dialog is up and can read and operate its controls. A message
 * box raised from within such a callback needs an answer of its own, queued before the command
 * that opens it. Results are then read from the dialog object after DoModal has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/shell/CParameterPrintDlg.h"
#include "app/shell/CPromptDialog.h"
#include "app/shell/CQXFileDialog.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/CUniListBox.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::ui::IDCANCEL;
using qx::ui::IDOK;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

namespace {

// The texts of the message boxes the script answered, in order.
std::vector<std::string> Messages()
{
    // The log also holds requests of other kinds, so it is filtered. It is read from its
    // beginning, which means that a count of messages relies on the log being empty when the test
    // starts.
    std::vector<std::string> texts;
    for (const qx::ui::ModalRequest& request : ModalHost::Log())
        if (request.kind == ModalKind::MessageBox)
            texts.push_back(request.text);
    return texts;
}

}  // namespace

// --- file dialog ---

TEST(CQXFileDialog, FilterAndInitialName)
{
    // Longer than the 259 units that the dialog keeps, so the checks below see the cut.
    const std::u16string longName(300, u'n');
    CQXFileDialog dialog(true, u"txt", longName, 0, u"Verbindungen (*.txt)|*.txt|(*.*)|*.*|");
    ASSERT_EQ(2u, dialog.GetFilters().size());
    EXPECT_EQ((qx::ui::FileFilter{"Verbindungen (*.txt)", "*.txt"}), dialog.GetFilters()[0]);
    EXPECT_EQ((qx::ui::FileFilter{"(*.*)", "*.*"}), dialog.GetFilters()[1]);
    // The filter keeps each bar as a null. The length is given because a literal with embedded
    // nulls would otherwise end at the first one: 20 + 1 + 5 + 1 + 5 + 1 + 3 + 1 = 37.
    EXPECT_EQ(std::u16string(u"Verbindungen (*.txt)\0*.txt\0(*.*)\0*.*\0", 37), dialog.GetFilter());
    EXPECT_EQ(259u, dialog.m_szFileName.size());
    EXPECT_EQ(std::u16string(259, u'n'), dialog.GetPathName());
    EXPECT_TRUE(dialog.m_bOpenFileDialog);
    // The form the connections dialog fills in keeps its two entries too.
    EXPECT_EQ(2u, CQXFileDialog(false, u"txt", u"", 0, u"%s (*.txt)|*.txt|(*.*)|*.*|").GetFilters().size());
    // A cut never leaves half a surrogate pair.
    const std::u16string emoji = std::u16string(258, u'a') + u"\U0001F600";
    // 258 letters and a two-unit emoji make 260. Cutting at 259 would keep the first half of the
    // pair, so the cut moves back to 258.
    EXPECT_EQ(std::u16string(258, u'a'), CQXFileDialog(true, u"", emoji).m_szFileName);
}

TEST(CQXFileDialog, ResultsInUtf16)
{
    CQXFileDialog dialog(true, u"txt", u"", 0, u"Text (*.txt)|*.txt|");
    ModalHost::Expect(ModalAnswer{IDOK, "/a/b/c.txt", {}});
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(u"/a/b/c.txt", dialog.GetPathName());
    EXPECT_EQ(u"c.txt", dialog.GetFileName());
    EXPECT_EQ(u"c", dialog.GetFileTitle());
    EXPECT_EQ(u"txt", dialog.GetFileExt());
    EXPECT_EQ(u"/a/b", dialog.GetFolderPath());
    // This member holds the name with its extension, whereas GetFileTitle drops it.
    EXPECT_EQ(u"c.txt", dialog.m_szFileTitle);

    CQXFileDialog plain(true, u"", u"");
    // The dot belongs to the folder, so it must not be taken for the start of an extension.
    ModalHost::Expect(ModalAnswer{IDOK, "/a/Ωμέγα.d/readme", {}});
    ASSERT_EQ(IDOK, plain.DoModal());
    EXPECT_EQ(u"readme", plain.GetFileTitle());
    EXPECT_EQ(u"", plain.GetFileExt());
    EXPECT_EQ(u"/a/Ωμέγα.d", plain.GetFolderPath());

    CQXFileDialog cancelled(true, u"", u"start.txt");
    // After a cancel the path is still the initial name, and start position 0 says there is no
    // file to step through.
    ModalHost::Expect(IDCANCEL);
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    EXPECT_EQ(u"start.txt", cancelled.GetPathName());
    EXPECT_EQ(0, cancelled.GetStartPosition());
}

TEST(CQXFileDialog, SeveralFilesOneAfterTheOther)
{
    CQXFileDialog dialog(true, u"", u"", CQXFileDialog::OFN_ALLOWMULTISELECT);
    ModalAnswer answer{IDOK, {}, {}};
    answer.paths = {"/d/Straße.txt", "/d/b.txt"};
    ModalHost::Expect(answer);
    ASSERT_EQ(IDOK, dialog.DoModal());
    // The position is the one-based number of the next file and is moved on by GetNextPathName: 1,
    // then 2, then 0 after the last. Asking again with 0 throws.
    int position = dialog.GetStartPosition();
    EXPECT_EQ(1, position);
    EXPECT_EQ(u"/d/Straße.txt", dialog.GetNextPathName(position));
    EXPECT_EQ(2, position);
    EXPECT_EQ(u"/d/b.txt", dialog.GetNextPathName(position));
    EXPECT_EQ(0, position);
    EXPECT_THROW(dialog.GetNextPathName(position), std::invalid_argument);
}

TEST(CQXFileDialog, WhileShownItReadsTheDialog)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qx-shell-dialog-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    CQXFileDialog dialog(false, u"", u"", 0, u"Liste (*.txt)|*.txt|");
    dialog.SetFolder(folder);
    // Until the dialog is shown there are no controls to change, so these calls answer false; the
    // same kinds of call succeed inside the callback.
    EXPECT_FALSE(dialog.SetControlText(CQXFileDialog::IDOK, u"x"));
    EXPECT_FALSE(dialog.HideControl(CQXFileDialog::stc2));
    EXPECT_FALSE(dialog.SetDefExt(u"txt"));
    ModalHost::Expect(ModalAnswer{IDOK, {}, [&](QWidget& shown) {
        auto* name = shown.findChild<QLineEdit*>("fileNameEdit");
        // A failed ASSERT leaves just this callback, not the test; DoModal still returns and the
        // checks after it run.
        ASSERT_NE(nullptr, name);
        name->setText("Grüße");
        EXPECT_EQ(u"Grüße", dialog.GetFileName());
        // While the dialog is open the path is the folder plus the text as typed. The default
        // extension is set further down and shows up in the path after the dialog is accepted.
        EXPECT_EQ(qx::ui::ToU16(QString::fromStdString(folder)) + u"/Grüße", dialog.GetPathName());
        EXPECT_EQ(qx::ui::ToU16(QString::fromStdString(folder)), dialog.GetFolderPath());
        EXPECT_TRUE(dialog.SetControlText(CQXFileDialog::IDOK, u"Übernehmen"));
        EXPECT_TRUE(dialog.SetControlText(CQXFileDialog::stc3, u"Name:"));
        EXPECT_TRUE(dialog.HideControl(CQXFileDialog::stc2));
        EXPECT_FALSE(dialog.HideControl(4711));
        EXPECT_TRUE(dialog.SetDefExt(u"txt"));
        auto* buttons = shown.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(nullptr, buttons);
        // The button is found by its new text, so the check does not depend on the order of the
        // buttons in the box.
        bool renamed = false;
        for (QAbstractButton* button : buttons->buttons())
            renamed = renamed || button->text() == QStringLiteral("Übernehmen");
        EXPECT_TRUE(renamed);
        EXPECT_EQ(QStringLiteral("Name:"), shown.findChild<QLabel*>("fileNameLabel")->text());
        EXPECT_TRUE(shown.findChild<QLabel*>("fileTypeLabel")->isHidden());
        qx::test::SaveGrab(shown, "qx_file_dialog");
    }});
    // The answer names no paths, so the accepted path comes from the name typed in the callback:
    // "Grüße" plus the default extension gives "Grüße.txt".
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(qx::ui::ToU16(QString::fromStdString(folder)) + u"/Grüße.txt", dialog.GetPathName());
    EXPECT_EQ(u"txt", dialog.GetFileExt());
    std::filesystem::remove_all(folder);
}

// --- prompt ---

TEST(CPromptDialog, NamesAreCheckedBeforeItCloses)
{
    CPromptDialog dialog(u"Neuer Name für «Vorlage»:", "Vorschlag");
    // The two sides of the length limit: 30 characters are refused, 29 are accepted.
    const std::string thirty(30, 'x'), twentyNine(29, 'y');
    ModalHost::Expect(ModalAnswer{IDOK, {}, [&](QWidget&) {
        EXPECT_EQ("Eingabe", dialog.GetTitleUtf8());
        EXPECT_EQ(QStringLiteral("Abbrechen"), dialog.Item<QPushButton>(2)->text());
        EXPECT_EQ(QStringLiteral("OK"), dialog.Item<QPushButton>(1)->text());
        EXPECT_EQ(QStringLiteral("Neuer Name für «Vorlage»:"), dialog.Item<QLabel>(11143)->text());
        auto* edit = dialog.Item<CFilteredEdit>(11144);
        ASSERT_NE(nullptr, edit);
        EXPECT_EQ(QStringLiteral("Vorschlag"), edit->textCursor().selectedText()) << "selected at open";
        EXPECT_EQ(edit, dialog.focusWidget());
        qx::test::SaveGrab(dialog, "prompt_dialog");
        struct Row {
            std::string text;
            std::string message;
        };
        // Blanks alone count as no input and get the same message as an empty text.
        const Row refused[] = {{"", "Bitte geben Sie mindestens ein Zeichen ein!"},
                               {"   ", "Bitte geben Sie mindestens ein Zeichen ein!"},
                               {thirty, "Der eingegebene Name ist zu lang!"}};
        for (const Row& row : refused) {
            SCOPED_TRACE(row.text);
            edit->SetTextUtf8(row.text, false);
            // Takes the focus away from the edit field, so that the check below proves the refusal
            // put it back.
            dialog.Item<QPushButton>(2)->setFocus();
            // Queued first because the message box opens inside DispatchCommand. Command 1 is the
            // OK button, and the refusal has to leave the dialog visible.
            ModalHost::Expect(IDOK);
            dialog.DispatchCommand(1);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(row.message, Messages().back());
            EXPECT_EQ(edit, dialog.focusWidget());
        }
        // Leaves a valid name behind, so that the IDOK of the outer answer can close the dialog.
        edit->SetTextUtf8(twentyNine, false);
    }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(twentyNine, dialog.GetValue());
    // One message for each refused row; the accepted name raised none.
    EXPECT_EQ(3u, Messages().size());
}

TEST(CPromptDialog, TheValueComesBackAsUtf8AndCancelKeepsTheProposal)
{
    {
        CPromptDialog dialog(u"Name:", "alt");
        ModalHost::Expect(ModalAnswer{IDOK, {}, [&](QWidget&) {
            dialog.Item<CFilteredEdit>(11144)->SetTextW(u"Grüße", false);
        }});
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ("Grüße", dialog.GetValue());
    }
    {
        CPromptDialog dialog(u"Name:", "Ωμέγα");
        ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget&) {
            std::u16string shown;
            dialog.Item<CFilteredEdit>(11144)->GetTextW(shown, false);
            EXPECT_EQ(u"Ωμέγα", shown);
            // Changes the text before the cancel, so the check after DoModal shows that the edit
            // is discarded and not merely absent.
            dialog.Item<CFilteredEdit>(11144)->SetTextW(u"neu", false);
        }});
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ("Ωμέγα", dialog.GetValue());
    }
}

// --- index levels ---

namespace {

// What one run of the dialog left behind: the DoModal result, and the levels as GetChosenLevels
// reports them, which are read after a cancel too.
struct PrintRun {
    int result;
    std::vector<std::string> levels;
};

// Three levels, current level "2"; `drive` picks, `press` ends the dialog.
PrintRun RunPrint(std::function<void(CParameterPrintDlg&)> drive, int press)
{
    CParameterPrintDlg dialog;
    dialog.SetIndexLevelNames({"Stufe 1: Öl", "Stufe 2", "Stufe 3"});
    dialog.SetCurrentIndexLevel("2");
    // Capturing by reference is enough here, since the callback runs within the DoModal call
    // below.
    ModalHost::Expect(ModalAnswer{press, {}, [&](QWidget&) { drive(dialog); }});
    PrintRun run;
    run.result = dialog.DoModal();
    dialog.GetChosenLevels(run.levels);
    return run;
}

void Click(CParameterPrintDlg& dialog, int id)
{
    // Goes through the button itself, so its checked state and signals follow as for a user's
    // click. The id must exist in the dialog, as the pointer is used unchecked; Qt ignores click()
    // on a disabled button.
    dialog.Item<QAbstractButton>(id)->click();
}

CUniListBox& Levels(CParameterPrintDlg& dialog)
{
    return *dialog.Item<CUniListBox>(CParameterPrintDlg::IDC_LEVELS);
}

}  // namespace

TEST(CParameterPrintDlg, AllCurrentOrChosenLevels)
{
    PrintRun run = RunPrint(
        [](CParameterPrintDlg& d) {
            EXPECT_EQ("Indexstufen", d.GetTitleUtf8());
            EXPECT_TRUE(d.Item<QAbstractButton>(CParameterPrintDlg::IDC_ALL)->isChecked());
            // The list can be used just while the choice of single levels is active; with all
            // levels checked it is disabled.
            EXPECT_FALSE(Levels(d).isEnabled());
            ASSERT_EQ(3, Levels(d).GetCount());
            std::string text;
            Levels(d).GetItemText(text, 0);
            EXPECT_EQ("Stufe 1: Öl", text);
            EXPECT_EQ(QStringLiteral("Indexstufen auswählen"),
                      d.Item<QGroupBox>(CParameterPrintDlg::IDC_GROUP)->title());
            EXPECT_EQ(QStringLiteral("Aktuelle Indexstufe"),
                      d.Item<QAbstractButton>(CParameterPrintDlg::IDC_CURRENT)->text());
            EXPECT_EQ(QStringLiteral("Drucken"), d.Item<QAbstractButton>(CParameterPrintDlg::IDC_PRINT)->text());
            EXPECT_EQ(QStringLiteral("Abbrechen"), d.Item<QAbstractButton>(CParameterPrintDlg::IDC_CANCEL)->text());
            qx::test::SaveGrab(d, "parameter_print_dialog");
            // Three levels show whole, without a scroll bar.
            EXPECT_GE(Levels(d).viewport()->height(), 3 * Levels(d).sizeHintForRow(0));
            EXPECT_FALSE(Levels(d).verticalScrollBar()->isVisible());
        },
        CParameterPrintDlg::IDC_PRINT);
    EXPECT_EQ(IDOK, run.result);
    // Accepted levels come back as one-based numbers in text form, not as the names handed in.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), run.levels);

    run = RunPrint([](CParameterPrintDlg& d) { Click(d, CParameterPrintDlg::IDC_CURRENT); }, CParameterPrintDlg::IDC_PRINT);
    EXPECT_EQ(IDOK, run.result);
    EXPECT_EQ((std::vector<std::string>{"2"}), run.levels);

    run = RunPrint(
        [](CParameterPrintDlg& d) {
            Click(d, CParameterPrintDlg::IDC_CHOSEN);
            EXPECT_TRUE(Levels(d).isEnabled());
            EXPECT_TRUE(Levels(d).item(0)->isSelected()) << "the first level offered";
            // The first row is selected when the list is enabled, so it has to be deselected here.
            // Rows 2 and 1 are then picked in reverse, yet the result is "2", "3": it follows the
            // list, not the order of picking.
            Levels(d).item(0)->setSelected(false);
            Levels(d).item(2)->setSelected(true);
            Levels(d).item(1)->setSelected(true);
            qx::test::SaveGrab(d, "parameter_print_dialog_chosen");
        },
        IDOK);  // Enter
    EXPECT_EQ(IDOK, run.result);
    EXPECT_EQ((std::vector<std::string>{"2", "3"}), run.levels);

    run = RunPrint(
        [](CParameterPrintDlg& d) {
            Click(d, CParameterPrintDlg::IDC_CHOSEN);
            Levels(d).clearSelection();
        },
        CParameterPrintDlg::IDC_PRINT);
    EXPECT_EQ(IDOK, run.result);
    // Printing with nothing selected still ends with IDOK, so an empty result does not mean a
    // cancel.
    EXPECT_TRUE(run.levels.empty());
}

TEST(CParameterPrintDlg, BackToAllClearsAndDisablesTheList)
{
    const PrintRun run = RunPrint(
        [](CParameterPrintDlg& d) {
            Click(d, CParameterPrintDlg::IDC_CHOSEN);
            // Selects a row first, so that going back to all levels has a selection to clear; the
            // result is then all three levels.
            Levels(d).item(2)->setSelected(true);
            Click(d, CParameterPrintDlg::IDC_ALL);
            EXPECT_FALSE(Levels(d).isEnabled());
            EXPECT_TRUE(Levels(d).selectedItems().isEmpty());
        },
        CParameterPrintDlg::IDC_PRINT);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), run.levels);
}

TEST(CParameterPrintDlg, CancelLeavesTheLevelsAsHandedIn)
{
    // Both the dialog's own cancel button and the general cancel command must end in IDCANCEL.
    for (const int press : {int(CParameterPrintDlg::IDC_CANCEL), IDCANCEL}) {
        SCOPED_TRACE(press);
        const PrintRun run = RunPrint([](CParameterPrintDlg& d) { Click(d, CParameterPrintDlg::IDC_CURRENT); }, press);
        EXPECT_EQ(IDCANCEL, run.result);
        // The names are returned unchanged, not as numbers, although the current level had been
        // clicked. A caller therefore has to check the result before reading the levels as
        // numbers.
        EXPECT_EQ((std::vector<std::string>{"Stufe 1: Öl", "Stufe 2", "Stufe 3"}), run.levels);
    }
}
