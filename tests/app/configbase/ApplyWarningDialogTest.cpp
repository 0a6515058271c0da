/*
 * Runs the apply warning dialog modally and checks its German texts and the result of leaving it
 * by button or key. An answer registered with ModalHost receives the shown window, compares its
 * texts and then acts on it, after which DoModal returns the result to compare. A second test
 * shows the dialog without a modal loop to check its size, save a picture and look for clipped
 * texts.
 */
#include "app/configbase/CApplyWarningDialog.h"

#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// A missing control yields an empty text, so the comparison fails instead of the test crashing.
std::string TextOf(const QWidget* control)
{
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string();
}

TEST(ApplyWarningDialog, ShowsTheLocalisedTextsAndAnswersByButton)
{
    struct Case {
        const char* name;
        // Escape must act like the cancel button and Return like OK.
        std::function<void(CApplyWarningDialog&, QWidget&)> act;
        int result;
    } cases[] = {
        {"OK", [](CApplyWarningDialog&, QWidget& shown) { FindControl<QAbstractButton>(&shown, 1)->click(); },
         qx::ui::IDOK},
        {"Abbrechen", [](CApplyWarningDialog&, QWidget& shown) { FindControl<QAbstractButton>(&shown, 2)->click(); },
         qx::ui::IDCANCEL},
        {"Escape", [](CApplyWarningDialog&, QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Escape); },
         qx::ui::IDCANCEL},
        {"Enter", [](CApplyWarningDialog&, QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Return); },
         qx::ui::IDOK},
    };
    for (Case& c : cases) {
        // Names the case in failure messages, as the checks below are shared by all four.
        SCOPED_TRACE(c.name);
        CApplyWarningDialog dialog;
        // Must be registered before DoModal, which does not return until the dialog is closed. The
        // captured references stay valid because dialog and c outlive that call.
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          EXPECT_EQ("Hinzufügen", qx::ui::ToUtf8(shown.windowTitle()));
                                          EXPECT_EQ("'OK' stoppt den Laser und übernimmt die Änderungen.",
                                                    TextOf(FindControl(&shown, 6198)));
                                          EXPECT_EQ("'Abbrechen' verwirft die Änderungen.",
                                                    TextOf(FindControl(&shown, 6199)));
                                          EXPECT_EQ("Sie wollen Änderungen an der laufenden Markierung vornehmen.\n"
                                                    "Dazu muss der Laser gestoppt werden.",
                                                    TextOf(FindControl(&shown, 6197)));
                                          EXPECT_EQ("OK", TextOf(FindControl(&shown, 1)));
                                          EXPECT_EQ("Abbrechen", TextOf(FindControl(&shown, 2)));
                                          // Comes last, since it closes the dialog whose texts
                                          // were just read.
                                          c.act(dialog, shown);
                                      }});
        EXPECT_EQ(dialog.DoModal(), c.result);
    }
}

TEST(ApplyWarningDialog, Grab)
{
    CApplyWarningDialog dialog;
    dialog.show();
    // Lets pending show and layout events run before the size and picture are taken.
    QApplication::processEvents();
    // The expected size is converted from dialog units, not fixed in pixels.
    EXPECT_EQ(dialog.size(), qx::ui::IdDialog::Dlu(0, 0, 244, 95).size());
    qx::test::SaveGrab(dialog, "apply_warning");
    EXPECT_EQ("", qx::test::ClippedTexts(dialog));
}

}  // namespace
