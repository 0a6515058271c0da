/*
 * Checks the two file dialogs: the one that lists entries, either as not deletable or for
 * deletion, and the one that asks what to do when an element already exists. Each modal test first
 * queues an answer with ModalHost::Expect and then calls DoModal, which runs the queued function
 * on the shown dialog. Where a button or key should close the dialog, the queued code differs from
 * the expected result, so a pass proves that the dialog's own handling gave the answer. The last
 * test shows the dialogs without a modal loop and saves pictures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "app/ui/controls/CUniListBox.h"
#include "app/ui/dbclient/CQuorvantixFileActionDialog.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using ActionDlg = CQuorvantixFileActionDialog;
using TransferDlg = CQuorvantixFileTransferDialog;

namespace {

// A missing control reads as an empty text, so the comparison fails with a message instead of the
// test crashing.
std::string TextOf(const QWidget* control)
{
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string();
}

// The rows as displayed, top to bottom; the list control has to exist in the dialog given.
std::vector<std::string> Lines(QWidget& dialog)
{
    std::vector<std::string> lines;
    auto* list = FindControl<CUniListBox>(&dialog, ActionDlg::IDC_LIST);
    for (int i = 0; i < list->GetCount(); ++i) {
        std::string line;
        list->GetItemText(line, i);
        lines.push_back(line);
    }
    return lines;
}

bool Enabled(QWidget& dialog, int id)
{
    return FindControl<QWidget>(&dialog, id)->isEnabled();
}

// Changes the selection on the list item itself, and the dialog reacts by enabling or disabling
// its buttons, as the second test shows.
void Select(QWidget& dialog, int row, bool on)
{
    FindControl<CUniListBox>(&dialog, ActionDlg::IDC_LIST)->item(row)->setSelected(on);
}

TEST(FileActionDialog, ModeZeroListsWhatCannotBeDeletedAndClosesAsACancel)
{
    // No mode is set here, so this is also a check of the mode a new dialog starts in.
    ActionDlg dialog;
    dialog.SetItems({"Job", "Font", "PSet"}, {"J1", "F1", "P1"});
    // A second call adds to the list and does not replace it. "X" has no display name and is shown
    // as it stands.
    dialog.SetItems({"Product", "Logo", "X"}, {"C1", "L1", "y"});
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
        EXPECT_EQ((std::vector<std::string>{"Vorlagen - J1", "Zeichensätze - F1", "Parameter - P1",
                                            "Produkterfassungen - C1", "Logos - L1", "X - y"}),
                  Lines(shown));
        EXPECT_EQ("Die Elemente können nicht gelöscht werden", qx::ui::ToUtf8(shown.windowTitle()));
        EXPECT_EQ("Der ausgewählte Eintrag kann nicht gelöscht werden:",
                  qx::ui::ToUtf8(FindControl<QGroupBox>(&shown, ActionDlg::IDC_GROUP)->title()));
        for (const int id : {ActionDlg::IDC_DELETE, ActionDlg::IDC_SELECT_NONE, ActionDlg::IDC_SELECT_ALL})
            EXPECT_TRUE(FindControl<QWidget>(&shown, id)->isHidden()) << id;
        // The button labelled "OK" is the cancel control under another caption, which is why
        // DoModal returns IDCANCEL although the queued code is IDOK.
        auto* ok = FindControl<QPushButton>(&shown, ActionDlg::IDC_CANCEL);
        EXPECT_EQ("OK", TextOf(ok));
        ok->click();
    }});
    EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
}

TEST(FileActionDialog, ModeOneDeletesTheSelectedEntriesOnly)
{
    ActionDlg dialog;
    dialog.SetMode(ActionDlg::kModeUnused);
    dialog.SetItems({"Job", "Logo"}, {"A", "B"});
    bool stayedOpen = false;
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
        EXPECT_EQ("Elemente löschen", qx::ui::ToUtf8(shown.windowTitle()));
        EXPECT_EQ("Die folgenden Einträge werden nicht verwendet:",
                  qx::ui::ToUtf8(FindControl<QGroupBox>(&shown, ActionDlg::IDC_GROUP)->title()));
        EXPECT_EQ("Abbrechen", TextOf(FindControl<QWidget>(&shown, ActionDlg::IDC_CANCEL)));
        EXPECT_EQ("Löschen", TextOf(FindControl<QWidget>(&shown, ActionDlg::IDC_DELETE)));
        // With nothing selected neither deleting nor deselecting is possible; both buttons follow
        // the selection from here on.
        EXPECT_FALSE(Enabled(shown, ActionDlg::IDC_DELETE));
        EXPECT_FALSE(Enabled(shown, ActionDlg::IDC_SELECT_NONE));
        Select(shown, 1, true);
        EXPECT_TRUE(Enabled(shown, ActionDlg::IDC_DELETE));
        EXPECT_TRUE(Enabled(shown, ActionDlg::IDC_SELECT_NONE));
        Select(shown, 1, false);
        EXPECT_FALSE(Enabled(shown, ActionDlg::IDC_DELETE));
        FindControl<QPushButton>(&shown, ActionDlg::IDC_SELECT_ALL)->click();
        EXPECT_EQ(2, FindControl<CUniListBox>(&shown, ActionDlg::IDC_LIST)->selectedItems().size());
        EXPECT_TRUE(Enabled(shown, ActionDlg::IDC_DELETE));
        FindControl<QPushButton>(&shown, ActionDlg::IDC_SELECT_NONE)->click();
        EXPECT_TRUE(FindControl<CUniListBox>(&shown, ActionDlg::IDC_LIST)->selectedItems().isEmpty());
        EXPECT_FALSE(Enabled(shown, ActionDlg::IDC_DELETE));
        EXPECT_FALSE(Enabled(shown, ActionDlg::IDC_SELECT_NONE));
        // The command is sent directly because the delete button is disabled at this point. The
        // visibility is kept in a variable and checked after DoModal.
        dialog.DispatchCommand(qx::ui::IDOK);  // nothing selected: stays open
        stayedOpen = shown.isVisible();
        Select(shown, 1, true);
        FindControl<QPushButton>(&shown, ActionDlg::IDC_DELETE)->click();
    }});
    EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
    EXPECT_TRUE(stayedOpen);
    // GetItems appends to the vectors, so "before" survives. Positions are kept too: the
    // unselected Job "A" comes back as an empty pair and the selected Logo "B" stays at its index,
    // so whoever deletes must pass over the empty ones.
    std::vector<std::string> categories = {"before"}, names = {"before"};
    dialog.GetItems(categories, names);
    EXPECT_EQ((std::vector<std::string>{"before", "", "Logo"}), categories);
    EXPECT_EQ((std::vector<std::string>{"before", "", "B"}), names);
}

TEST(FileActionDialog, EqualEntriesGoTogetherNamesDifferingInCaseDoNot)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> kept;
    };
    // Only row 0 is selected in each case. With "abc" twice in the same category both are kept for
    // deletion; with "ABC" in the second row the comparison is by exact case and that row comes
    // back empty.
    const Case cases[] = {
        {{"abc", "abc"}, {"abc", "abc"}},
        {{"abc", "ABC"}, {"abc", ""}},
    };
    for (const Case& c : cases) {
        ActionDlg dialog;
        dialog.SetMode(ActionDlg::kModeUnused);
        dialog.SetItems({"Job", "Job"}, c.names);
        // This function only selects and leaves the dialog open, so here it is the queued IDOK
        // that closes it.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) { Select(shown, 0, true); }});
        EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
        std::vector<std::string> categories, names;
        dialog.GetItems(categories, names);
        EXPECT_EQ(c.kept, names) << c.names[1];
    }
}

TEST(FileActionDialog, UnpairedEntriesAreLeftOut)
{
    ActionDlg dialog;
    // The second category has no name to go with it, so the pair is dropped when the items are set
    // or read. Without a modal run nothing has been deselected, and the remaining pair comes back
    // whole.
    dialog.SetItems({"Job", "Font"}, {"A"});
    std::vector<std::string> categories, names;
    dialog.GetItems(categories, names);
    EXPECT_EQ((std::vector<std::string>{"Job"}), categories);
    EXPECT_EQ((std::vector<std::string>{"A"}), names);
    EXPECT_EQ("job", ActionDlg::GetCategoryDisplayName("job")) << "exact spelling only";
}

TEST(FileTransferDialog, EveryButtonAnswersWithItsCode)
{
    // The ids and result codes are written as numbers on purpose of comparison: renumbering a
    // constant in the dialog fails here. Code 14 belongs to one button and is also the result
    // before any button.
    const struct {
        int id;
        int code;
    } buttons[] = {{11222, 10}, {11223, 11}, {11224, 12}, {11225, 13}, {11226, 14}, {11228, 15}};
    for (const auto& button : buttons) {
        TransferDlg dialog(u"„Logo 1“ ist bereits vorhanden.");
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                          FindControl<QPushButton>(&shown, button.id)->click();
                                      }});
        // The queued IDCANCEL is none of the codes in the table, so the result must come from the
        // click.
        EXPECT_EQ(button.code, dialog.DoModal()) << button.id;
    }
    // Escape, or the close box (the dialog's cancel).
    for (const bool escape : {true, false}) {
        TransferDlg dialog(u"x");
        EXPECT_EQ(14, dialog.GetResult()) << "before any button";
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                          if (escape)
                                              QTest::keyClick(&shown, Qt::Key_Escape);
                                          else
                                              shown.close();
                                      }});
        // Dismissing the dialog has a code of its own, apart from the six buttons and from the
        // initial 14, so a caller can tell it from a button.
        EXPECT_EQ(16, dialog.DoModal());
    }
}

TEST(FileTransferDialog, TextsAndEnterOnTheFocusedButton)
{
    TransferDlg dialog(u"„Logo 1“ ist bereits vorhanden.");
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
        EXPECT_EQ("Quorvantix", qx::ui::ToUtf8(shown.windowTitle()));
        EXPECT_EQ("„Logo 1“ ist bereits vorhanden.", TextOf(FindControl<QWidget>(&shown, TransferDlg::IDC_MESSAGE)));
        EXPECT_EQ("Abbrechen", TextOf(FindControl<QWidget>(&shown, TransferDlg::IDC_ABORT)));
        const char* texts[] = {"Umbenennen", "Überschreiben", "Alle überschreiben", "Überspringen", "Alle überspringen"};
        // Relies on five consecutive ids from IDC_RENAME on, in the order of the captions.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(texts[i], TextOf(FindControl<QWidget>(&shown, TransferDlg::IDC_RENAME + i)));
        // Return must press the button that has the focus: 13 is the code for skipping. A fixed
        // default button would give another code.
        FindControl<QWidget>(&shown, TransferDlg::IDC_SKIP)->setFocus();
        QTest::keyClick(&shown, Qt::Key_Return);
    }});
    EXPECT_EQ(13, dialog.DoModal());
}

TEST(FileDialogs, Grabs)
{
    ActionDlg action;
    action.SetMode(ActionDlg::kModeUnused);
    action.SetItems({"Job", "Logo", "PSet", "Font"}, {"Deckel 0,5 l", "Firmenlogo", "Stahl fein", "Arial"});
    action.show();
    // Without a modal loop the pending layout and paint events have to be processed by hand before
    // a picture is taken.
    QApplication::processEvents();
    // Selected after showing, with events processed again, so that the picture has the enabled
    // buttons in it.
    FindControl<CUniListBox>(&action, ActionDlg::IDC_LIST)->item(1)->setSelected(true);
    QApplication::processEvents();
    qx::test::SaveGrab(action, "file_action_unused");
    // An empty result means no text is cut off; otherwise the failure shows what was returned.
    EXPECT_EQ("", qx::test::ClippedTexts(action));
    action.hide();

    // Left in its starting mode, so the picture shows the variant without the delete and selection
    // buttons.
    ActionDlg info;
    info.SetItems({"Job"}, {"Deckel 0,5 l"});
    info.show();
    QApplication::processEvents();
    qx::test::SaveGrab(info, "file_action_cannot_delete");
    EXPECT_EQ("", qx::test::ClippedTexts(info));
    info.hide();

    // A longer message than in the tests above, which gives the check for cut-off text more to
    // measure.
    TransferDlg transfer(u"Das Element „Firmenlogo“ ist im Ziel bereits vorhanden.");
    transfer.show();
    QApplication::processEvents();
    qx::test::SaveGrab(transfer, "file_transfer");
    EXPECT_EQ("", qx::test::ClippedTexts(transfer));
    transfer.hide();
}

}  // namespace
