/*
 * Drives the layers dialog on the fixture's model, mostly by calling its handlers directly instead
 * of sending mouse events. A test first replaces the model's layers, then opens a dialog that
 * works on its own copy, and checks that copy, the grid and the buttons. Edits reach the model on
 * apply, except that removing a layer's components changes the model at once. Answers to message
 * boxes and nested dialogs must be queued with ModalHost before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "app/editcmds/layout/CGraphLayerEditDlg.h"
#include "app/editcmds/layout/CGraphLayersDlg.h"
#include "app/editcmds/layout/LayerGrid.h"
#include "app/editor/CGraphEditorCommands.h"
#include "app/editor/CLayerListCtrl.h"
#include "app/editor/CNewLayerDlg.h"
#include "app/ui/controls/CColorComboBox.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "platform/diagram/History.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"

using namespace qx::editcmds;
using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// The defaults describe an ordinary layer, visible, unlocked and not active, so a test spells out
// only what differs: {"A", true} is an active layer, {"B", false, true, false} a locked one.
struct LayerSpec {
    const char* name;
    bool active = false;
    bool visible = true;
    bool unlocked = true;
};

// Fixture with helpers that find rows by layer name, because sorting and arrow moves change the
// row numbers during a test.
class LayersDialog : public qx::test::LayoutTest {
protected:
    // The model's layer list replaced by these layers (numbers 0.., sequences 1..n).
    void SetLayers(std::initializer_list<LayerSpec> specs)
    {
        auto layers = std::make_unique<CLayerList>();
        int n = 0;
        for (const LayerSpec& s : specs) {
            auto layer = std::make_unique<CLayer>();
            layer->m_strName = s.name;
            layer->m_iNumber = n;
            // The number is taken before the increment and the sequences after it, so the first
            // layer has number 0 and both sequences 1. Components refer to a layer by that number.
            layer->m_iMSeq = layer->m_iVSeq = ++n;
            layer->m_bActive = s.active;
            layer->m_bVisible = s.visible;
            layer->m_bUnlocked = s.unlocked;
            layers->AddLayer(std::move(layer));
        }
        // The model takes ownership of the new list, so pointers into its former list must not be
        // used after this.
        model->SetLayerList(std::move(layers));
    }
    // A shown dialog over a copy of the model's layers.
    std::unique_ptr<CGraphLayersDlg> Open(bool withController = true)
    {
        auto dialog = std::make_unique<CGraphLayersDlg>();
        if (withController)
            dialog->SetController(controller.get());
        dialog->SetLayoutEditor(&editor);
        dialog->SetLayerList(*model->GetLayerList());
        dialog->show();
        // Pending show and layout events are handled here, so tests start from a dialog that is
        // fully laid out.
        QApplication::processEvents();
        return dialog;
    }
    static std::vector<std::string> RowNames(const CGraphLayersDlg& dialog)
    {
        std::vector<std::string> names;
        for (int row = 0; row < dialog.GetGrid()->rowCount(); ++row)
            names.push_back(dialog.GetGrid()->GetItemText(row, 0).toStdString());
        return names;
    }
    // Gives -1 when no row shows the name. Column 0 holds the layer name.
    static int Row(const CGraphLayersDlg& dialog, const std::string& name)
    {
        const auto names = RowNames(dialog);
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    // Points into the dialog's copy, not into the model. Tests look the layer up again after each
    // step instead of keeping the pointer across changes to the list.
    static CLayer* Layer(const CGraphLayersDlg& dialog, const std::string& name)
    {
        return dialog.LayerOfRow(Row(dialog, name));
    }
    static bool Enabled(const CGraphLayersDlg& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }
    // Clicks a cell of the named layer's row.
    static void Click(CGraphLayersDlg& dialog, const std::string& name, int column)
    {
        dialog.OnCellClick(Row(dialog, name), column);
    }
};

TEST_F(LayersDialog, OpensUnlockedFirstThenVisibleThenActive)
{
    SetLayers({{"A", true}, {"B", false, true, false}, {"C", false, false, true}});
    auto dialog = Open();
    // A and C are both unlocked and visible, so being active puts A first; the locked B goes last
    // although it stands second in the model.
    EXPECT_EQ(RowNames(*dialog), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Layer Eigenschaften");
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));
    EXPECT_EQ(dialog->GetGrid()->columnCount(), kLayerColumnCount);
    // With a controller set and no components in the model the count is a real 0, not the "?" of
    // an unknown one.
    EXPECT_EQ(dialog->GetGrid()->GetItemText(0, kColCount).toStdString(), "0");
}

TEST_F(LayersDialog, CheckCellsFollowTheLayerRules)
{
    SetLayers({{"A", true}, {"B"}, {"C", false, false, false}});
    auto dialog = Open();

    Click(*dialog, "A", kColVisible);
    EXPECT_TRUE(Layer(*dialog, "A")->m_bVisible) << "the active layer stays visible";

    // Hiding B also locks it, and the lock cell must follow although it was not the cell clicked.
    // The second click brings back the visibility but not the unlocked state.
    Click(*dialog, "B", kColVisible);
    EXPECT_FALSE(Layer(*dialog, "B")->m_bVisible);
    EXPECT_FALSE(Layer(*dialog, "B")->m_bUnlocked);
    EXPECT_EQ(dialog->GetGrid()->GetCellCheck(Row(*dialog, "B"), kColLock), 1);
    Click(*dialog, "B", kColVisible);
    EXPECT_TRUE(Layer(*dialog, "B")->m_bVisible);
    EXPECT_FALSE(Layer(*dialog, "B")->m_bUnlocked) << "visible again, still locked";

    Click(*dialog, "C", kColLock);
    EXPECT_FALSE(Layer(*dialog, "C")->m_bUnlocked) << "an invisible layer keeps its lock";
    EXPECT_TRUE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));

    // The menu refuses the locked layer, the grid makes it active.
    dialog->SelectRow(Row(*dialog, "C"));
    ModalHost::Expect(qx::ui::IDOK);
    dialog->OnContextCommand(CGraphLayersDlg::kCmdSetActive);
    EXPECT_EQ(LastMessage(), "Locked layer can not be active.");
    EXPECT_FALSE(Layer(*dialog, "C")->m_bActive);

    // C is hidden and locked at this point. Clicking its active cell shows it, unlocks it and
    // takes the active mark from A, so both rows must be redrawn with their new checks.
    Click(*dialog, "C", kColActive);
    const CLayer* c = Layer(*dialog, "C");
    EXPECT_TRUE(c->m_bActive && c->m_bVisible && c->m_bUnlocked);
    EXPECT_FALSE(Layer(*dialog, "A")->m_bActive);
    EXPECT_EQ(dialog->GetGrid()->GetCellCheck(Row(*dialog, "A"), kColActive), 0);
    EXPECT_EQ(dialog->GetGrid()->GetCellCheck(Row(*dialog, "C"), kColActive), 1);
}

TEST_F(LayersDialog, OneLayerCannotBeRemovedAndArrowsWaitForASequenceColumn)
{
    SetLayers({{"A", true}});
    auto dialog = Open();
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_REMOVE));
    // The arrows stay off because no sequence column is current yet; the test of the up arrow
    // clicks such a header first.
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_UP));
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_DOWN));
    EXPECT_TRUE(Enabled(*dialog, CGraphLayersDlg::IDC_RENAME));
}

TEST_F(LayersDialog, WithoutControllerTheCountIsUnknown)
{
    SetLayers({{"A", true}, {"B"}});
    // The dialog is opened without SetController, so nothing can count the components on a layer.
    auto dialog = Open(false);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(dialog->GetGrid()->GetItemText(row, kColCount).toStdString(), "?");
}

TEST_F(LayersDialog, MarkingSequenceEditsShiftTheOthers)
{
    struct Case {
        const char* typed;
        std::vector<int> sequences;  // of A, B, C afterwards
    };
    // Moving A from 1 to 3 pulls B and C down by one, giving 3, 1, 2. With three layers the valid
    // places are 1 to 3, so 0 and 4 leave the sequences as they were.
    const Case cases[] = {{"3", {3, 1, 2}}, {"0", {1, 2, 3}}, {"4", {1, 2, 3}}};
    for (const Case& c : cases) {
        // Layers and dialog are built anew for each case, so every case starts from 1, 2, 3.
        SetLayers({{"A", true}, {"B"}, {"C"}});
        auto dialog = Open();
        dialog->SelectRow(Row(*dialog, "A"));
        dialog->OnEndEdit(Row(*dialog, "A"), kColMSeq, c.typed);
        EXPECT_EQ((std::vector<int>{Layer(*dialog, "A")->m_iMSeq, Layer(*dialog, "B")->m_iMSeq,
                                    Layer(*dialog, "C")->m_iMSeq}),
                  c.sequences)
            << c.typed;
        // The cell must show the stored sequence, not the typed text: after a refused "4" it reads
        // 1 again.
        EXPECT_EQ(dialog->GetGrid()->GetItemText(Row(*dialog, "A"), kColMSeq).toStdString(),
                  std::to_string(c.sequences[0]));
    }
}

TEST_F(LayersDialog, UpArrowSwapsTheViewSequenceAndMovesTheRow)
{
    SetLayers({{"A", true}, {"B"}, {"C"}});
    auto dialog = Open();
    ASSERT_EQ(RowNames(*dialog), (std::vector<std::string>{"A", "B", "C"}));
    // The header click makes the view sequence the current column, which the arrows need; row 1 is
    // then B.
    dialog->OnHeaderClick(kColVSeq);  // current column 8, ascending
    dialog->SelectRow(1);
    dialog->OnArrow(true);
    EXPECT_EQ(Layer(*dialog, "B")->m_iVSeq, 1);
    EXPECT_EQ(Layer(*dialog, "A")->m_iVSeq, 2);
    EXPECT_EQ(RowNames(*dialog), (std::vector<std::string>{"B", "A", "C"}));
    // The selection travels with B to the top row, where there is nothing above it to swap with,
    // so Up goes off and Down stays on.
    EXPECT_EQ(dialog->GetSelectedRow(), 0);
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_UP));
    EXPECT_TRUE(Enabled(*dialog, CGraphLayersDlg::IDC_DOWN));
    EXPECT_TRUE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));
}

TEST_F(LayersDialog, IndexAboveTheParameterSetsLevelsIsRefused)
{
    // The parameter set has four index levels, which makes 4 the highest index a layer may take
    // and 5 the first one refused.
    AddParameterSet(4, "4");
    SetLayers({{"A", true}});
    auto dialog = Open();
    dialog->SelectRow(0);
    ModalHost::Expect(qx::ui::IDOK);
    dialog->OnEndEdit(0, kColIndex, "5");
    EXPECT_NE(LastMessage().find("enthält 4 Indexstufen"), std::string::npos) << LastMessage();
    // The mask keeps the icon bits of the box style, so the buttons of the box do not matter to
    // the check.
    EXPECT_EQ(ModalHost::Log().back().style & 0xF0u, static_cast<unsigned>(qx::ui::MB_ICONEXCLAMATION));
    EXPECT_EQ(Layer(*dialog, "A")->m_iIndexLevel, 1);
    // No answer is queued this time, since the highest allowed level is taken without a message.
    dialog->OnEndEdit(0, kColIndex, "4");
    EXPECT_EQ(Layer(*dialog, "A")->m_iIndexLevel, 4);
}

TEST_F(LayersDialog, ColourBoxListsEightColoursThenMoreAndKeepsBlue254)
{
    SetLayers({{"A", true}});
    auto dialog = Open();
    auto* box = FindControl<CColorComboBox>(dialog.get(), CGraphLayersDlg::IDC_COLOUR);
    ASSERT_NE(box, nullptr);
    dialog->OnColourDropDown();
    // The eight fixed colours take the indexes 0 to 7; index 8 is the entry that opens the colour
    // dialog.
    ASSERT_EQ(box->count(), 9);
    const auto colours = LayerColourChoices();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box->GetItemColor(i), colours[static_cast<std::size_t>(i)]);
    EXPECT_EQ(box->GetLabel(), "Weitere Farben...");

    dialog->OnColourChosen(4);  // red
    EXPECT_EQ(Layer(*dialog, "A")->m_uColour, 0x0000FFu);
    // The grid must repaint before the grab, or the picture could still show the old colour.
    qx::test::ProcessEvents();
    const QImage grab = qx::test::SaveGrab(*dialog, "layers-dialog");
    QRect cell;
    // The cell rectangle is in viewport coordinates and the grab covers the whole dialog, so the
    // centre is mapped before its pixel is read.
    ASSERT_TRUE(dialog->GetGrid()->GetCellRect(0, kColColour, CLayerListCtrl::kBounds, cell));
    const QPoint centre = dialog->GetGrid()->viewport()->mapTo(dialog.get(), cell.center());
    EXPECT_EQ(qx::test::PixelAt(grab, centre.x(), centre.y()), (qx::test::Rgb{255, 0, 0}));

    // The colour dialog's pure blue is kept as (0, 0, 254); a cancelled one changes nothing.
    dialog->OnColourDropDown();
    // The callback sets the colour while the chooser is open, and IDOK then accepts it. Blue 255
    // arrives as 0xFF0000 and is stored as 0xFE0000.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                      if (auto* chooser = dynamic_cast<QColorDialog*>(&shown))
                                          chooser->setCurrentColor(QColor(0, 0, 255));
                                  }});
    dialog->OnColourChosen(8);
    EXPECT_EQ(Layer(*dialog, "A")->m_uColour, 0xFE0000u);
    dialog->OnColourDropDown();
    // The chosen blue from the step before must survive the cancel.
    ModalHost::Expect(qx::ui::IDCANCEL);
    dialog->OnColourChosen(8);
    EXPECT_EQ(Layer(*dialog, "A")->m_uColour, 0xFE0000u);
}

TEST_F(LayersDialog, TransparencyBySliderAndEdit)
{
    SetLayers({{"A", true}});
    auto dialog = Open();
    auto* edit = FindControl<QLineEdit>(dialog.get(), CGraphLayersDlg::IDC_TRANSPARENCY);
    ASSERT_NE(edit, nullptr);
    // Transparency and opacity add up to 100, so 30 gives an opacity of 70 and an alpha of 178.
    dialog->OnSliderMoved(30);
    EXPECT_EQ(Layer(*dialog, "A")->m_iOpacity, 70);
    EXPECT_EQ(Layer(*dialog, "A")->m_iAlpha, 178);
    EXPECT_EQ(edit->text().toStdString(), "30 %");

    // Typing a valid value only makes it the one to fall back to while typing; the layer keeps 30
    // until the field is left. That is why the same "150" comes back as 45 here and as 30 after
    // leaving.
    edit->setText("45");
    dialog->OnTransparencyChanged();
    edit->setText("150");
    dialog->OnTransparencyChanged();
    EXPECT_EQ(edit->text().toStdString(), "45 %") << "the last valid value comes back while typing";
    edit->setText("150");
    dialog->OnTransparencyLeft();
    EXPECT_EQ(edit->text().toStdString(), "30 %") << "leaving restores the layer's own";
    EXPECT_EQ(Layer(*dialog, "A")->m_iOpacity, 70);
    // A valid text is stored on leaving, percent sign included: 20 becomes an opacity of 80, and
    // the slider follows.
    edit->setText("20 %");
    dialog->OnTransparencyLeft();
    EXPECT_EQ(Layer(*dialog, "A")->m_iOpacity, 80);
    EXPECT_EQ(FindControl<QSlider>(dialog.get(), CGraphLayersDlg::IDC_SLIDER)->value(), 20);
}

TEST_F(LayersDialog, ATransparencyEditLeftAsTheDialogIsDestroyedGoesNowhere)
{
    // Hiding the dialog leaves the field and takes its edit; destroying it hides it after
    // its own part (and its layer copy) is gone: the edit must not reach it then.
    SetLayers({{"A", true}});
    // Both passes do the same up to the end and start from the same model layers, because neither
    // of them applies.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        auto dialog = Open();
        auto* edit = FindControl<QLineEdit>(dialog.get(), CGraphLayersDlg::IDC_TRANSPARENCY);
        ASSERT_NE(edit, nullptr);
        // A widget gets the focus only in the active window. Without the focus, hiding the dialog
        // would not make the field lose it and the edit would never be delivered.
        QApplication::setActiveWindow(dialog.get());
        edit->setFocus();
        // The whole text is selected so that the typed 20 replaces it instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, "20");
        ASSERT_TRUE(edit->hasFocus());
        if (destroy) {
            dialog.reset();
        } else {
            dialog->hide();
            // The hidden dialog is still alive, so its copy can be read; after the reset only the
            // model is left to check.
            EXPECT_EQ(Layer(*dialog, "A")->m_iOpacity, 80);
        }
        EXPECT_EQ(model->GetLayerList()->GetLayer(0)->m_iOpacity, 100) << "the model changes on apply only";
    }
}

TEST_F(LayersDialog, NewLayerNamesAreCheckedAndTheNewLayerGoesLast)
{
    SetLayers({{"A", true}, {"B"}});
    auto dialog = Open();
    // Builds an answer that types the name into the new layer dialog and presses its OK button.
    // The name is captured by value because the callback runs after this function has returned.
    auto answerName = [](const std::string& name) {
        return ModalAnswer{-1, {}, [name](QWidget& shown) {
                               FindControl<CGraphEditCtrl>(&shown, CNewLayerDlg::IDC_NAME)->SetTextUtf8(name, false);
                               FindControl<QAbstractButton>(&shown, CNewLayerDlg::IDC_OK)->click();
                           }};
    };
    // Two answers are used up in order, the first by the name dialog and the second by the message
    // about the quote in the name.
    ModalHost::Expect(answerName("a\"b"));
    ModalHost::Expect(qx::ui::IDOK);
    dialog->OnNewLayer();
    EXPECT_EQ(LastMessage(), "Falscher Layername!");
    EXPECT_EQ(dialog->GetLayerList()->GetCount(), 2);

    ModalHost::Expect(answerName("Neu"));
    dialog->OnNewLayer();
    ASSERT_EQ(dialog->GetLayerList()->GetCount(), 3);
    // Both sequences of the new layer continue after the two existing ones, so they are 3, and its
    // row is the last and the selected one.
    const CLayer* added = Layer(*dialog, "Neu");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_iMSeq, 3);
    EXPECT_EQ(added->m_iVSeq, 3);
    EXPECT_EQ(added->m_strUuid.size(), 37u);
    EXPECT_EQ(dialog->GetSelectedRow(), 2);
    EXPECT_TRUE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));
}

TEST_F(LayersDialog, TheActiveLayerIsNotRemoved)
{
    SetLayers({{"A", true}, {"B"}});
    auto dialog = Open();
    dialog->SelectRow(Row(*dialog, "A"));
    // The refusal opens a message box, which takes this answer; the list must still hold both
    // layers afterwards.
    ModalHost::Expect(qx::ui::IDOK);
    dialog->OnRemove(true);
    EXPECT_EQ(LastMessage(), "Der aktive Layer kann nicht entfernt werden.");
    EXPECT_EQ(dialog->GetLayerList()->GetCount(), 2);
}

TEST_F(LayersDialog, RemovingComponentsLeavesOnlyOk)
{
    SetLayers({{"A", true}, {"B"}});
    // The rectangle's first argument is its layer number; 1 belongs to B, as the numbers start at
    // 0.
    model->Append(qx::test::Rect(1, 0, 0, 10000, 10000));
    auto dialog = Open();
    EXPECT_EQ(dialog->GetGrid()->GetItemText(Row(*dialog, "B"), kColCount).toStdString(), "1");
    dialog->SelectRow(Row(*dialog, "B"));
    // Removing a layer that still has components takes two confirmations here.
    ModalHost::Expect(qx::ui::IDYES);
    ModalHost::Expect(qx::ui::IDYES);
    dialog->OnRemove(true);
    // Nothing has been applied yet, but the components are already gone from the model. From here
    // Cancel is off and closing is refused, which leaves OK to hand over the shorter layer list.
    EXPECT_TRUE(model->GetNodes().empty()) << "the components went at once";
    EXPECT_EQ(RowNames(*dialog), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_CANCEL));
    EXPECT_FALSE(dialog->IsCloseAllowed());

    // The close event goes straight to the dialog, as the window's close button would send it, and
    // has to come back not accepted.
    QCloseEvent close;
    QApplication::sendEvent(dialog.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog->isVisible());
    dialog->DispatchCommand(qx::ui::IDOK);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsApplied());
    EXPECT_EQ(model->GetLayerList()->GetCount(), 1);
}

TEST_F(LayersDialog, ApplyIsOneUndoableLayerCommand)
{
    SetLayers({{"A", true}, {"B"}});
    auto dialog = Open();
    // B prints at first, so one click on the cell turns printing off and makes the copy differ
    // from the model.
    Click(*dialog, "B", kColPrint);
    ASSERT_TRUE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));
    const std::size_t before = model->GetHistory().GetUndoList().size();
    dialog->OnApply();
    // This check stops the test when no command was added, so the last history entry read below
    // exists and is the new one.
    ASSERT_EQ(model->GetHistory().GetUndoList().size(), before + 1);
    EXPECT_NE(dynamic_cast<const CGraphLayerCommand*>(model->GetHistory().GetUndoList().back().get()), nullptr);
    EXPECT_FALSE(model->GetLayerList()->GetLayer(1)->m_bPrint);
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));
    EXPECT_TRUE(dialog->IsApplied());
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"save enabled"}));
    // Later edits in the open dialog must not reach the applied layers, so the two lists have to
    // stay separate objects.
    EXPECT_NE(dialog->GetLayerList(), model->GetLayerList()) << "the dialog keeps its own copy";
}

TEST_F(LayersDialog, UnusedLayersGoOnApplyAndNothingHappensWithoutModel)
{
    SetLayers({{"A", true}, {"B"}, {"C"}, {"D"}});
    // The rectangle lies on layer number 2, which is C. B and D are unused and go; A is unused too
    // but stays as the active layer.
    model->Append(qx::test::Rect(2, 0, 0, 10000, 10000));
    auto dialog = Open();
    FindControl<QCheckBox>(dialog.get(), CGraphLayersDlg::IDC_REMOVE_UNUSED)->setChecked(true);
    // The hook is cleared only after the dialog is open, so the layers and counts are in place and
    // just the handing over on apply finds no model.
    set.Hooks().graphModel = nullptr;
    dialog->OnApply();
    EXPECT_EQ(RowNames(*dialog), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(dialog->IsApplied());
    EXPECT_EQ(model->GetLayerList()->GetCount(), 4) << "nothing handed over";
    EXPECT_TRUE(editor.calls.empty());
}

TEST_F(LayersDialog, SizesGoToTheProfile)
{
    SetLayers({{"A", true}});
    auto dialog = Open();
    EXPECT_EQ(dialog->width(), 1000);
    EXPECT_EQ(dialog->height(), 381);
    // A column width is in the profile as soon as it changes, while the dialog's size is looked
    // for after closing, even by Cancel. The default of 0 makes a missing entry fail.
    dialog->GetGrid()->horizontalHeader()->resizeSection(kColMSeq, 91);
    EXPECT_EQ(profile.GetProfileInt("Layout\\LayersGrid", "MSeq", 0), 91);
    dialog->resize(900, 400);
    dialog->DispatchCommand(qx::ui::IDCANCEL);
    EXPECT_EQ(profile.GetProfileInt("Layout\\LayerDialog", "Width", 0), 900);
    EXPECT_EQ(profile.GetProfileInt("Layout\\LayerDialog", "Height", 0), 400);

    // A second dialog reads the stored sizes back, so this covers loading as well as saving.
    auto again = Open();
    EXPECT_EQ(again->width(), 900);
    EXPECT_EQ(again->GetGrid()->columnWidth(kColMSeq), 91);
}

TEST_F(LayersDialog, ScriptsAreStoredTrimmedWithoutEnablingApply)
{
    SetLayers({{"A", true}});
    auto dialog = Open();
    dialog->SelectRow(0);
    // The callback fills both fields while the script dialog is open. The start text loses its
    // outer blanks and line break but keeps its quotes; the end text is blank only and becomes
    // empty, so the cell shows "S" and not "S/E".
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "Layer Skripte bearbeiten");
                                      FindControl<CGraphEditCtrl>(&shown, CGraphLayerEditDlg::IDC_START)
                                          ->SetTextUtf8("  start \"x\"\n", false);
                                      FindControl<CGraphEditCtrl>(&shown, CGraphLayerEditDlg::IDC_END)
                                          ->SetTextUtf8("  ", false);
                                      qx::test::SaveGrab(shown, "layer-scripts-dialog");
                                  }});
    dialog->OnCellDoubleClick(0, kColScript);
    EXPECT_EQ(Layer(*dialog, "A")->m_strStartScript, "start \"x\"");
    EXPECT_EQ(Layer(*dialog, "A")->m_strEndScript, "");
    EXPECT_EQ(dialog->GetGrid()->GetItemText(0, kColScript).toStdString(), "S");
    EXPECT_FALSE(Enabled(*dialog, CGraphLayersDlg::IDC_APPLY));
}

}  // namespace
