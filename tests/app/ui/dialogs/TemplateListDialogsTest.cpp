/*
 * Drives two dialogs for choosing a template through their modal loop and checks what they show,
 * return and refuse. A modal case sets the names on the dialog, queues an answer with
 * ModalHost::Expect and then calls DoModal. The answer's callback runs while the dialog is open,
 * so it can inspect and change the controls, and the getters are read once DoModal has returned.
 * The last case shows the dialogs without a modal loop and grabs their pictures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dialogs/CAddBatchSeqTemplateDlg.h"
#include "app/ui/dialogs/CAddModifyTemplateListItem.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "tests/app/ui/dialogs/DialogsTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::test::TextOf;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// The number is a single character, so the names run from N0 to N9 and count must not exceed 10.
std::vector<std::u16string> Names(int count)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(u"N" + std::u16string(1, char16_t(u'0' + i)));
    return names;
}

// Both dialogs keep their name list under the control number 9282, so the cases can share this
// lookup.
CUnicodeComboboxEx* Combo(QWidget& dialog)
{
    return FindControl<CUnicodeComboboxEx>(&dialog, 9282);
}

TEST(TemplateListDialogs, TheNamesShowInOrderWithTheTemplateImageAndTheChoiceComesBack)
{
    const std::vector<std::u16string> names = Names(3);
    CAddBatchSeqTemplateDlg dialog;
    dialog.SetTemplateNames(&names);
    // The answer must be queued before DoModal, which does not return until the dialog has closed.
    // The callback runs inside that call, while the locals it captures by reference are still
    // alive.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      CUnicodeComboboxEx* combo = Combo(shown);
                                      // A failed ASSERT leaves just the callback: the loop does
                                      // not touch missing entries, but the case goes on to the
                                      // checks after DoModal.
                                      ASSERT_EQ(3, combo->count());
                                      for (int i = 0; i < 3; ++i) {
                                          EXPECT_EQ(QString("N%1").arg(i), combo->itemText(i));
                                          EXPECT_FALSE(combo->itemIcon(i).isNull()) << "image 0 of bitmap 11501";
                                      }
                                      EXPECT_EQ(QSize(24, 16), combo->iconSize());
                                      EXPECT_EQ(0, combo->currentIndex());
                                      EXPECT_TRUE(FindControl<QPushButton>(&shown, 1)->isEnabled());
                                      EXPECT_EQ("Vorlage hinzufügen", qx::ui::ToUtf8(shown.windowTitle()));
                                      // Moves away from the preset index 0, so the 2 read after
                                      // DoModal shows that the choice made in the open dialog is
                                      // carried back.
                                      combo->setCurrentIndex(2);
                                  }});
    EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
    EXPECT_EQ(2, dialog.GetSelection());

    // The same for a template list, whose title reads "Vorlage bearbeiten" also when adding.
    CAddModifyTemplateListItem add;
    add.SetTemplateNames(&names);
    add.SetNumber(7);
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      EXPECT_EQ("Vorlage bearbeiten", qx::ui::ToUtf8(shown.windowTitle()));
                                      EXPECT_EQ("7", TextOf(FindControl<QLineEdit>(&shown, 9283)));
                                      EXPECT_EQ("Nummer", TextOf(FindControl<QWidget>(&shown, 9200)));
                                      EXPECT_EQ("Abbrechen", TextOf(FindControl<QWidget>(&shown, 2)));
                                      Combo(shown)->setCurrentIndex(1);
                                  }});
    EXPECT_EQ(qx::ui::IDOK, add.DoModal());
    EXPECT_EQ(1, add.GetSelection());
    // The callback left the number field alone, so the 7 set before opening comes back unchanged.
    EXPECT_EQ(7, add.GetNumber());
}

TEST(TemplateListDialogs, WithoutNamesOnlyCancellingIsPossibleAndEnterCancels)
{
    const std::vector<std::u16string> none;
    for (int kind = 0; kind < 2; ++kind) {
        // The names are set through the concrete class; the base pointer then takes ownership so
        // that both kinds share the run below.
        std::unique_ptr<CUnicodeDialog> dialog;
        if (kind == 0) {
            auto* batch = new CAddBatchSeqTemplateDlg;
            batch->SetTemplateNames(&none);
            dialog.reset(batch);
        } else {
            auto* list = new CAddModifyTemplateListItem;
            list->SetTemplateNames(&none);
            dialog.reset(list);
        }
        // The queued IDOK does not decide the result here. Return is pressed in the callback while
        // the OK button is disabled, and that ends the dialog with IDCANCEL.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(0, Combo(shown)->count());
                                          EXPECT_FALSE(FindControl<QPushButton>(&shown, 1)->isEnabled());
                                          QTest::keyClick(&shown, Qt::Key_Return);
                                      }});
        EXPECT_EQ(qx::ui::IDCANCEL, dialog->DoModal()) << kind;
    }
}

TEST(TemplateListDialogs, ModifyModeOpensOnTheEntryOtherwiseOnTheFirstName)
{
    const std::vector<std::u16string> names = Names(5);
    for (const bool modify : {true, false}) {
        CAddModifyTemplateListItem dialog;
        dialog.SetTemplateNames(&names);
        if (modify)
            dialog.SetModifyMode();
        // Both runs pass index 4 and number 17. The index takes effect in modify mode alone;
        // otherwise the dialog opens on 0 and returns 0, while 17 is shown and returned in both.
        dialog.SetSelection(4, 17);
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(modify ? 4 : 0, Combo(shown)->currentIndex());
                                          EXPECT_EQ("17", TextOf(FindControl<QLineEdit>(&shown, 9283)));
                                          EXPECT_EQ("Vorlage bearbeiten", qx::ui::ToUtf8(shown.windowTitle()));
                                      }});
        EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
        EXPECT_EQ(modify ? 4 : 0, dialog.GetSelection());
        EXPECT_EQ(17, dialog.GetNumber());
    }
}

TEST(TemplateListDialogs, TheNumberIsCheckedForOneByte)
{
    const std::vector<std::u16string> names = Names(2);
    // 256 and -1 lie just outside the range 0 to 255, and x is no number at all.
    for (const char* refused : {"256", "-1", "x"}) {
        CAddModifyTemplateListItem dialog;
        dialog.SetTemplateNames(&names);
        bool stayedOpen = false;
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                          FindControl<QLineEdit>(&shown, 9283)->setText(refused);
                                          // The message box opens inside DispatchCommand, so its
                                          // answer has to be queued first, from within the outer
                                          // dialog's callback.
                                          ModalHost::Expect(qx::ui::IDOK);  // the range message
                                          dialog.DispatchCommand(qx::ui::IDOK);
                                          // Has to be read before the callback ends, because the
                                          // outer IDCANCEL closes the dialog afterwards.
                                          stayedOpen = shown.isVisible();
                                      }});
        EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal()) << refused;
        EXPECT_TRUE(stayedOpen) << refused;
        // back() below needs a log that is not empty. The message is the latest entry, as it
        // opened after the dialog.
        ASSERT_FALSE(ModalHost::Log().empty());
        EXPECT_EQ(qx::ui::ModalKind::MessageBox, ModalHost::Log().back().kind);
        EXPECT_EQ("Geben Sie eine ganze Zahl zwischen 0 und 255 ein.", ModalHost::Log().back().text);
    }
    for (const int accepted : {0, 255}) {
        CAddModifyTemplateListItem dialog;
        dialog.SetTemplateNames(&names);
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                          FindControl<QLineEdit>(&shown, 9283)->setText(QString::number(accepted));
                                      }});
        EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
        EXPECT_EQ(accepted, dialog.GetNumber());
    }
}

TEST(TemplateListDialogs, Grabs)
{
    // A template name longer than the closed list's field is cut there as in any closed list
    // (the open list shows it whole); the clipping check is for the dialog's own texts, so the
    // long name is not the one shown.
    const std::vector<std::u16string> names = {u"Deckel", u"Karton", u"Etikett Ölflasche 250 ml"};
    CAddModifyTemplateListItem list;
    list.SetTemplateNames(&names);
    list.SetNumber(12);
    // show() does not block, so no answer is queued; processEvents lets pending layout and paint
    // events run before the grab.
    list.show();
    QApplication::processEvents();
    const QImage grab = qx::test::SaveGrab(list, "template_list_item");
    // An empty string means that no clipped text was found.
    EXPECT_EQ("", qx::test::ClippedTexts(list));
    EXPECT_EQ(list.size(), grab.size());
    list.hide();

    CAddBatchSeqTemplateDlg batch;
    batch.SetTemplateNames(&names);
    batch.show();
    QApplication::processEvents();
    qx::test::SaveGrab(batch, "template_batch_sequence");
    EXPECT_EQ("", qx::test::ClippedTexts(batch));
    batch.hide();
}

}  // namespace
