/*
 * Drives two small modal dialogs, one that takes a signed offset and one that only warns, and
 * checks their texts, their results and what happens to refused input. Each modal test queues an
 * answer with ModalHost::Expect before it calls DoModal; the answer's callback gets the shown
 * dialog, types and checks there, and the queued button code then comes back from DoModal.
 * Controls are found by numeric id, and the expected texts are German. The last test shows both
 * dialogs without DoModal to save pictures of them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/ui/controls/CNumEdit.h"
#include "app/ui/dialogs/CAdjustCounterDialog.h"
#include "app/ui/dialogs/CAdjustCounterWarning.h"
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

// Finds the offset edit by its control id, both in the widget a modal callback receives and in a
// dialog opened with show().
CNumerEdit* Offset(QWidget& dialog)
{
    return FindControl<CNumerEdit>(&dialog, 9297);
}

TEST(CounterDialogs, ASignedOffsetComesBackAndLettersAreRefusedAtOnce)
{
    CAdjustCounterDialog dialog;
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      CNumerEdit* edit = Offset(shown);
                                      EXPECT_EQ("", TextOf(edit));
                                      // The keys pass one by one through the edit's key handling,
                                      // which setText would bypass: '-' and '5' stay, 'a' is
                                      // dropped.
                                      QTest::keyClicks(edit, "-5a");
                                      EXPECT_EQ("-5", TextOf(edit)) << "the letter is refused";
                                      EXPECT_EQ("Geben Sie einen positiven oder negativen Offset-Wert ein.",
                                                TextOf(FindControl<QWidget>(&shown, 9298)));
                                      EXPECT_EQ("OK", TextOf(FindControl<QWidget>(&shown, 1)));
                                      EXPECT_EQ("Abbrechen", TextOf(FindControl<QWidget>(&shown, 2)));
                                  }});
    EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
    EXPECT_EQ(-5, dialog.GetValue());
}

TEST(CounterDialogs, AnEmptyFieldIsRefusedAndEachShowingStartsEmpty)
{
    CAdjustCounterDialog dialog;
    dialog.SetTitleId(9353);
    bool stayedOpen = false;
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      EXPECT_EQ("Produktzähler anpassen", qx::ui::ToUtf8(shown.windowTitle()));
                                      // This answer has to be queued before DispatchCommand,
                                      // because the empty field brings up a second modal message
                                      // inside that call, while the outer dialog is still open.
                                      ModalHost::Expect(qx::ui::IDOK);  // the integer message
                                      dialog.DispatchCommand(qx::ui::IDOK);
                                      // Taken inside the callback, since after DoModal the dialog
                                      // is closed whether or not this OK was refused.
                                      stayedOpen = shown.isVisible();
                                      EXPECT_EQ("Geben Sie eine ganze Zahl ein.", ModalHost::Log().back().text);
                                      Offset(shown)->setText("-");
                                      ModalHost::Expect(qx::ui::IDOK);  // a lone sign is no number
                                      dialog.DispatchCommand(qx::ui::IDOK);
                                      // The refused text is selected: typing replaces it.
                                      QTest::keyClicks(Offset(shown), "-12");
                                  }});
    EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(-12, dialog.GetValue());

    // The production panel opens the same object again after a refused offset.
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                      // The first showing ended with -12, yet the field is empty
                                      // again, while the title id set once still holds.
                                      EXPECT_EQ("", TextOf(Offset(shown)));
                                      EXPECT_EQ("Produktzähler anpassen", qx::ui::ToUtf8(shown.windowTitle()));
                                  }});
    EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
}

TEST(CounterDialogs, WithoutATitleIdTheCaptionIsEmpty)
{
    CAdjustCounterDialog dialog;
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                      EXPECT_EQ("", qx::ui::ToUtf8(shown.windowTitle()));
                                  }});
    EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
    // The log entry outlives the showing, so the recorded caption can be checked after DoModal.
    EXPECT_EQ("", ModalHost::Log().back().caption);
}

TEST(CounterDialogs, TheWarningShowsItsTextWithoutCaptionAndClosesWithOk)
{
    CAdjustCounterWarning warning;
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      EXPECT_EQ("", qx::ui::ToUtf8(shown.windowTitle()));
                                      EXPECT_EQ("Der eingegebene Offset-Wert ist nicht zulässig.",
                                                TextOf(FindControl<QWidget>(&shown, 9299)));
                                  }});
    EXPECT_EQ(qx::ui::IDOK, warning.DoModal());
}

TEST(CounterDialogs, Grabs)
{
    CAdjustCounterDialog dialog;
    dialog.SetTitleId(9347);
    dialog.show();
    // No modal loop runs here, so the pending show, layout and paint events are handled by hand
    // before keys are typed and the picture is taken.
    QApplication::processEvents();
    QTest::keyClicks(Offset(dialog), "-250");
    qx::test::SaveGrab(dialog, "adjust_counter");
    EXPECT_EQ("", qx::test::ClippedTexts(dialog));
    dialog.hide();

    CAdjustCounterWarning warning;
    warning.show();
    QApplication::processEvents();
    qx::test::SaveGrab(warning, "adjust_counter_warning");
    EXPECT_EQ("", qx::test::ClippedTexts(warning));
    warning.hide();
}

}  // namespace
