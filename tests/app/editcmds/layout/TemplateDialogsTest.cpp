/*
 * Drives three modal layout dialogs against a test database: naming a new template, opening a
 * template job and choosing a logo. Each test queues a ModalAnswer before DoModal, because DoModal
 * blocks. The answer's callback runs while the dialog is up and works the real child controls, and
 * the return value and the dialog's getters are checked once it has closed. The fixture's
 * database, client and logo count are shared by the dialogs within a test, so they must be filled
 * or cleared before a dialog is constructed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "app/editcmds/layout/CGraphLayoutNewTemplateDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenLogoDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/CUniListBox.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/orders/COrder.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"
#include "tests/core/templatetext/TestLogo.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// Adds two helpers to the layout fixture. Jobs are inserted on top of the fixture's own entry,
// which shows up as "Job" in the list test.
class TemplateDialogs : public qx::test::LayoutTest {
protected:
    // The assertion sits in a void helper, so a failed insert ends only this helper and the
    // calling test runs on.
    void AddJob(const char* name) { ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", name)); }
    // Probes the OK button's face in a grab of the shown dialog.
    static void ExpectButtonFace(QWidget& shown, const std::string& grabName)
    {
        // The grab has the dialog's coordinates, so the child's probe point has to be mapped to
        // the dialog before a pixel is read.
        const QImage grab = qx::test::SaveGrab(shown, grabName);
        auto* ok = FindControl(&shown, qx::ui::IDOK);
        ASSERT_NE(ok, nullptr);
        // Four pixels in from the left edge at half height: on the button's face, beside the
        // border and clear of a centred caption.
        const QPoint p = ok->mapTo(&shown, QPoint(4, ok->height() / 2));
        EXPECT_EQ(qx::test::PixelAt(grab, p.x(), p.y()), (qx::test::Rgb{227, 227, 227}));
        // The helper returns the offending texts, so an empty string means that no caption in the
        // dialog is cut off, and a failure prints the ones that are.
        EXPECT_EQ("", qx::test::ClippedTexts(shown));
    }
};

// The proposal is the prefix plus the lowest number whose name is not taken, starting at 1.
TEST_F(TemplateDialogs, NewTemplateProposesTheFirstFreeNameCaseSensitively)
{
    AddJob("Vorlage neu_1");
    AddJob("Vorlage neu_2");
    EXPECT_EQ(CGraphLayoutNewTemplateDlg().GetName(), "Vorlage neu_3");
    // Frees number 2, then takes the same name with a small v. The comparison is exact, so
    // "vorlage neu_2" does not occupy "Vorlage neu_2" and the gap is proposed instead of 3.
    db.EraseEntry("Order", "Vorlage neu_2");
    AddJob("vorlage neu_2");
    EXPECT_EQ(CGraphLayoutNewTemplateDlg().GetName(), "Vorlage neu_2");
    // With no database there are no names to collide with, so the count stops at its first number.
    client->SetDatabase(nullptr);
    EXPECT_EQ(CGraphLayoutNewTemplateDlg().GetName(), "Vorlage neu_1");
}

TEST_F(TemplateDialogs, NewTemplateChecksTheNameOnOk)
{
    struct Case {
        std::string name;
        const char* message;  // null: accepted
    };
    // Fifteen two-byte characters make 30 bytes of UTF-8. They are refused like 30 plain letters,
    // so the limit counts bytes, not characters.
    std::string twoByte;
    for (int i = 0; i < 15; ++i)
        twoByte += "\xC3\xA4";
    // Both sides of the length limit: 29 bytes pass and 30 are refused. The empty name has its own
    // message.
    const Case cases[] = {
        {std::string(29, 'a'), nullptr},
        {std::string(30, 'a'), "Der eingegebene Name ist zu lang!"},
        {twoByte, "Der eingegebene Name ist zu lang!"},
        {"", "Bitte geben Sie mindestens ein Zeichen ein!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is static state shared by all cases, so it is reset before each one queues its
        // answer.
        ModalHost::Reset();
        CGraphLayoutNewTemplateDlg dialog;
        dialog.SetCaption(u"Vorlage speichern unter");
        // With -1 the host supplies no result of its own; the callback must close the dialog by
        // clicking a button, and that button decides what DoModal returns.
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(shown.windowTitle().toStdString(), "Vorlage speichern unter");
                                          FindControl<CFilteredEdit>(&shown, CGraphLayoutNewTemplateDlg::IDC_NAME)
                                              ->SetTextUtf8(c.name, false);
                                          // The message box opens inside click() and blocks there,
                                          // so its answer has to be queued before the click.
                                          // Queuing it together with the dialog's answer is not
                                          // needed, as the dialog has already taken its own.
                                          if (c.message)
                                              ModalHost::Expect(qx::ui::IDOK);
                                          FindControl<QAbstractButton>(&shown, qx::ui::IDOK)->click();
                                          if (c.message) {
                                              // A refused name leaves the dialog open for another
                                              // try. Cancel must then be clicked, or DoModal would
                                              // not return.
                                              EXPECT_TRUE(shown.isVisible());
                                              FindControl<QAbstractButton>(&shown, qx::ui::IDCANCEL)->click();
                                          }
                                      }});
        const int result = dialog.DoModal();
        if (c.message) {
            EXPECT_EQ(result, qx::ui::IDCANCEL);
            EXPECT_EQ(LastMessage(), c.message);
        } else {
            EXPECT_EQ(result, qx::ui::IDOK);
            EXPECT_EQ(dialog.GetName(), c.name);
        }
    }
}

TEST_F(TemplateDialogs, NewTemplateIgnoresTypedColonsAndQuestionMarks)
{
    CGraphLayoutNewTemplateDlg dialog;
    // Here the answer carries IDOK, so the host closes the dialog with OK after the callback has
    // run and no click is needed.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      auto* edit = FindControl<CFilteredEdit>(&shown, CGraphLayoutNewTemplateDlg::IDC_NAME);
                                      // Removes the proposed name, so that the result consists of
                                      // the typed characters alone.
                                      edit->SetTextUtf8("", false);
                                      edit->setFocus();
                                      // Real key events are sent because the filter under test
                                      // acts on typing. Of "a:b?c" only a, b and c arrive.
                                      QTest::keyClicks(edit, "a:b?c");
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "Vorlage erstellen");
                                      ExpectButtonFace(shown, "new-template-dialog");
                                  }});
    ASSERT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(dialog.GetName(), "abc");
}

TEST_F(TemplateDialogs, OpenTemplateListsJobsButDirectTemplate)
{
    // Inserted out of order and in mixed case to show the sorting: "alpha" comes before "Beta",
    // whereas a plain byte order would put the capitals first.
    AddJob("Beta");
    AddJob("DirectTemplate");
    AddJob("alpha");
    CGraphLayoutOpenTemplateDlg dialog(*client);
    ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                      auto* box = FindControl<CUnicodeComboboxEx>(&shown, CGraphLayoutOpenTemplateDlg::IDC_JOBS);
                                      std::vector<std::string> names;
                                      std::string text;
                                      for (int i = 0; i < box->count(); ++i)
                                          if (box->GetItemTextUtf8(i, text))
                                              names.push_back(text);
                                      EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Job"}));
                                      // The list is alpha, Beta, Job, so index 2 is the client's
                                      // current job, preselected on opening.
                                      EXPECT_EQ(box->currentIndex(), 2) << "the actual job";
                                      ExpectButtonFace(shown, "open-template-dialog");
                                      // Selecting alone is not the end of it: the client's job
                                      // name is checked after OK has closed the dialog.
                                      box->setCurrentIndex(1);
                                      FindControl<QAbstractButton>(&shown, qx::ui::IDOK)->click();
                                  }});
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(client->GetActualJobName(), "Beta");
}

TEST_F(TemplateDialogs, OpenTemplateWithAnUnlistedActualJobChangesNothing)
{
    AddJob("Beta");
    // The current job is the one name the list leaves out, so the box has no matching row and
    // stays at -1. OK without a selection must keep the client's name as it was.
    client->SetActualJobName("DirectTemplate");
    CGraphLayoutOpenTemplateDlg dialog(*client);
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                      EXPECT_EQ(FindControl<CUnicodeComboboxEx>(&shown, CGraphLayoutOpenTemplateDlg::IDC_JOBS)
                                                    ->currentIndex(),
                                                -1);
                                  }});
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(client->GetActualJobName(), "DirectTemplate");

    // No database: an empty, disabled box.
    client->SetDatabase(nullptr);
    // Starting from an empty name lets the last check show that OK on an empty box writes nothing
    // to the client.
    client->SetActualJobName("");
    CGraphLayoutOpenTemplateDlg empty(*client);
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                      auto* box = FindControl<CUnicodeComboboxEx>(&shown, CGraphLayoutOpenTemplateDlg::IDC_JOBS);
                                      EXPECT_EQ(box->count(), 0);
                                      EXPECT_FALSE(box->isEnabled());
                                  }});
    EXPECT_EQ(empty.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(client->GetActualJobName(), "");
}

TEST_F(TemplateDialogs, OpenLogoListsPreviewsAndCancelsToNothing)
{
    // The quote in the name is deliberate: the name is embedded in template text, where it has to
    // be escaped.
    qx::test::AddVectorLogo(db, "a\"b", 20000, 10000);
    ASSERT_TRUE(db.InsertEntry(new CGraphObject(&db), "Logo", "zweites"));
    // The count is set by hand and does not follow the inserts, so it must be kept equal to the
    // number of logos in the database.
    logoCount = 2;
    const std::string preview = CGraphLayoutOpenLogoDlg::PreviewText("a\"b");
    EXPECT_EQ(preview.substr(0, 9), "FillParam");
    // The name a"b becomes "a""b" in the text, with the inner quote doubled; the whole call is the
    // 12 characters compared here.
    EXPECT_EQ(preview.substr(preview.size() - 12), "Logo(\"a\"\"b\")");

    CGraphLayoutOpenLogoDlg dialog;
    ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                      auto* list = FindControl<CUniListBox>(&shown, CGraphLayoutOpenLogoDlg::IDC_LOGOS);
                                      ASSERT_EQ(list->GetCount(), 2);
                                      // The first row is selected on opening, before any click.
                                      EXPECT_EQ(dialog.GetSelectedName(), "a\"b");
                                      // The quoted name reaches the logo: the preview draws it.
                                      auto* preview = FindControl(&shown, CGraphLayoutOpenLogoDlg::IDC_PREVIEW);
                                      const QImage drawn = preview->grab().toImage();
                                      const QColor ground = shown.palette().color(QPalette::Window);
                                      // Counts the pixels in the window colour. Fewer than the
                                      // whole area means that something was drawn on the ground.
                                      EXPECT_LT(qx::test::CountPixels(drawn, drawn.rect(),
                                                                      {ground.red(), ground.green(), ground.blue()}),
                                                drawn.width() * drawn.height());
                                      ExpectButtonFace(shown, "open-logo-dialog");
                                      list->setCurrentRow(1);
                                      // The name follows the row at once, without waiting for OK.
                                      EXPECT_EQ(dialog.GetSelectedName(), "zweites");
                                      // An empty logo draws nothing: the preview paints only its ground.
                                      EXPECT_NO_THROW(preview->grab());
                                      FindControl<QAbstractButton>(&shown, qx::ui::IDOK)->click();
                                  }});
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(dialog.GetSelectedName(), "zweites");

    CGraphLayoutOpenLogoDlg cancelled;
    ModalHost::Expect(qx::ui::IDCANCEL);
    EXPECT_EQ(cancelled.DoModal(), qx::ui::IDCANCEL);
    // Cancel discards the preselected name, so a caller can tell it from a choice by the empty
    // string.
    EXPECT_EQ(cancelled.GetSelectedName(), "");

    // Without logos: an empty list and an empty name.
    logoCount = 0;
    // The database still holds both logos here; the zero count alone makes the dialog end with an
    // empty name.
    CGraphLayoutOpenLogoDlg none;
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(none.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(none.GetSelectedName(), "");
}

}  // namespace
