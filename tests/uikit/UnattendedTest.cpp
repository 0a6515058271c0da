// Modals of a program nobody attends: answered at once, one line each on stderr.
#include <gtest/gtest.h>

#include <QDialog>
#include <string>

#include "uikit/CommandMenu.h"
#include "uikit/FileChooser.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"

using namespace qx::ui;

namespace {

// Unattended instead of the test script for its life; the script comes back afterwards.
class Unattended {
public:
    // The script has to end first, because unattended mode does not take effect while one is
    // running.
    Unattended()
    {
        ModalHost::EndScript();
        ModalHost::BeginUnattended();
    }
    // Runs even when an ASSERT leaves the test early, so the next test has its script again. The
    // handler turns what the script reports into a test failure.
    ~Unattended()
    {
        ModalHost::EndUnattended();
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << what; });
    }
    // A copy would end the mode and restart the script a second time.
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;
};

// Counts the calls of OnInitDialog, so a count of 0 after DoModal means the dialog was answered
// before it was even initialised.
class ShownDialog : public IdDialog {
public:
    int shows = 0;

protected:
    bool OnInitDialog() override
    {
        ++shows;
        return IdDialog::OnInitDialog();
    }
};

}  // namespace

TEST(Unattended, BoxesTakeTheCautiousAnswerOrTheCallersOwn)
{
    Unattended unattended;
    ASSERT_TRUE(ModalHost::IsUnattended());
    struct Row {
        unsigned style;
        int callers;
        int expected;
    };
    // A callers value of 0 means the caller names no answer and the style decides: Cancel where
    // there is one, otherwise No, and OK for a box with nothing else. Any other value wins, so
    // MB_YESNOCANCEL with IDNO gives IDNO instead of IDCANCEL. Icon and modality bits do not
    // change the choice.
    const Row rows[] = {
        {MB_OK, 0, IDOK},
        {MB_YESNO | MB_ICONQUESTION, 0, IDNO},
        {MB_OKCANCEL, 0, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, 0, IDCANCEL},
        {MB_OKCANCEL | MB_SYSTEMMODAL, IDOK, IDOK},
        {MB_YESNOCANCEL, IDNO, IDNO},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        EXPECT_EQ(row.expected, MessageBoxes::Show("Frage", "Titel", row.style, row.callers));
    }
}

TEST(Unattended, EachModalWritesOneLineWithItsAnswer)
{
    Unattended unattended;
    ::testing::internal::CaptureStderr();
    // Quotes, backslashes and the line break are written as escapes, so a text of two lines still
    // takes one line on stderr. The 1 at its end is IDOK.
    MessageBoxes::Show("Unknown \"x\"\r\nUsage: a\\b", "Jobrix", MB_OK);
    EXPECT_EQ("unattended: message box \"Jobrix\": \"Unknown \\\"x\\\"\\r\\nUsage: a\\\\b\" -> 1\n",
              ::testing::internal::GetCapturedStderr());
}

TEST(Unattended, DialogsAreNeverShownAndFileChoosersNameNoPath)
{
    Unattended unattended;
    ShownDialog dialog;
    dialog.setWindowTitle("Einstellungen");
    ::testing::internal::CaptureStderr();
    // 2 is IDCANCEL, the same answer the file chooser gives below.
    EXPECT_EQ(2, dialog.DoModal());
    EXPECT_EQ(0, dialog.shows);
    EXPECT_FALSE(dialog.isVisible());

    FileChooser chooser(true, "xml", "job.xml", "XML (*.xml)|*.xml|");
    EXPECT_EQ(2, chooser.DoModal());
    EXPECT_TRUE(chooser.GetPathNames().empty());

    CommandMenu menu;
    menu.Add("Kopieren", 10);
    // 0 means that no item was chosen, which is why the item itself has the id 10.
    EXPECT_EQ(0, menu.Track(QPoint(0, 0)));
    // This also ends the capture. The dialog and chooser lines are compared only up to the start
    // of their text, the menu line up to its answer.
    const std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, lines.find("unattended: dialog \"Einstellungen\": \""));
    EXPECT_NE(std::string::npos, lines.find("unattended: file chooser \"\": \""));
    EXPECT_NE(std::string::npos, lines.find("unattended: menu \"\": \"Kopieren=10;\" -> 0\n"));
    EXPECT_TRUE(ModalHost::Log().empty());  // nothing went through the script
}

TEST(Unattended, ATestScriptWins)
{
    // No Unattended object here, so the test's script is still running and keeps the mode from
    // taking effect.
    ModalHost::BeginUnattended();
    EXPECT_FALSE(ModalHost::IsUnattended());
    ModalHost::Expect(IDYES);
    // The scripted Yes also beats the caller's own answer, IDNO.
    EXPECT_EQ(IDYES, MessageBoxes::Show("Speichern?", "Titel", MB_YESNOCANCEL, IDNO));
    ModalHost::EndUnattended();
    // Asked directly, without showing a modal: the kind alone settles these answers, as text and
    // caption are empty.
    EXPECT_EQ(0, ModalHost::CautiousAnswer({ModalKind::Menu, {}, {}}));
    EXPECT_EQ(2, ModalHost::CautiousAnswer({ModalKind::Dialog, {}, {}}));
    EXPECT_EQ(2, ModalHost::CautiousAnswer({ModalKind::FileChooser, {}, {}}));
}
