// The Preferences dialog: filled from the job settings, copied back by Apply and OK, its two
// enabling rules, its look.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "tests/jobrix/ui/WindowFixture.h"

namespace qx::jobrix::ui::test {
namespace {

// Drives the Preferences dialog through its child widgets while the program runs behind it. SetUp
// starts the program, shows the main window and opens the dialog by its menu command, so each test
// begins with fields filled from a new job. The tests find fields by object name, edit or click
// them, and compare the outcome with the settings held by the core or with what the dialog shows
// afterwards.
class PreferencesTest : public WindowTest {
public:
    void SetUp() override {
        Start();
        Show();
        // Items are addressed by object name, so this has to match the menu's spelling letter for
        // letter.
        Window().Command("PeferencesItem");
        qx::test::ProcessEvents();
    }
    Preferences& Dialog() { return program->PreferencesDialog(); }
    template <class T>
    T* Field(const char* name) {
        // Both the widget type and the object name must match, or findChild gives null. The check
        // is an EXPECT because a fatal ASSERT can't be used in a function that returns a value.
        T* field = Dialog().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    QLineEdit* Text(const char* name) { return Field<QLineEdit>(name); }
    QCheckBox* Check(const char* name) { return Field<QCheckBox>(name); }
    void Click(const char* name) { Field<QPushButton>(name)->click(); }
};

TEST_F(PreferencesTest, ANewJobShowsItsDefaults) {
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_FALSE(Dialog().isModal());
    EXPECT_EQ(Dialog().windowTitle(), "Jobrix Preferences");
    EXPECT_EQ(Dialog().size(), QSize(Px(8640), Px(5835)));
    for (const char* name : {"PrefNbRuns_Check", "HaltError_Check", "Log_Check", "LogActivity_Check", "LogError_Check"})
        EXPECT_TRUE(Check(name)->isChecked()) << name;
    EXPECT_TRUE(Field<QRadioButton>("Overwrite_Option")->isChecked());
    EXPECT_FALSE(Field<QRadioButton>("Append_Option")->isChecked());
    EXPECT_EQ(Text("Timeout_Text")->text(), "60");
    EXPECT_EQ(Text("PrefNbRuns_Text")->text(), "2");  // the connection's set-up asks for two
    // The stamp is the two-digit year, month and day of 13 December 2025, the same form DateStamp
    // gives.
    EXPECT_EQ(Text("LogFile_Text")->text(), "c:\\TBR_Job_251213_LOG.XML");
    EXPECT_EQ(Text("Name_Text")->text(), "TBR_Job_251213");
    EXPECT_FALSE(Text("Name_Text")->isEnabled());
    // The dialog puts the month first, while FormatJobDate writes this same moment as 13/12/25
    // 09:05:00.
    EXPECT_EQ(Text("Created_Text")->text(), "12/13/25 09:05:00");
    EXPECT_EQ(Text("Modified_Text")->text(), "12/13/25 09:05:00");
    EXPECT_EQ(Field<QTextEdit>("Author_Text")->toPlainText(), "...put author here...");
    // alignment() also carries the vertical flags, so they are masked off before comparing.
    EXPECT_EQ(Text("PrefNbRuns_Text")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(Dialog().windowIcon().isNull());
    qx::test::SaveGrab(Dialog(), "jobrix_preferences");
}

TEST_F(PreferencesTest, ApplyCopiesTheFieldsBack) {
    // The box is checked for a new job, so this one click clears it and ContRun must come back
    // false. HaltError_Check below works the same way.
    Check("PrefNbRuns_Check")->click();
    Text("PrefNbRuns_Text")->setText("7");
    Text("Timeout_Text")->setText("30");
    Check("HaltError_Check")->click();
    Field<QRadioButton>("Append_Option")->click();
    Text("LogFile_Text")->setText("/tmp/x.xml");
    Field<QTextEdit>("Author_Text")->setPlainText("Kim");
    Field<QTextEdit>("Comments_Text")->setPlainText("two\nlines");
    // Taken as a copy before Apply, so a new time stamp written by Apply would show up as a
    // difference.
    const DateTime modified = Core().Settings().Modified;
    Click("ApplyButton");
    const JobSettings& s = Core().Settings();
    EXPECT_FALSE(s.ContRun);
    EXPECT_EQ(s.Runs, 7);
    EXPECT_EQ(s.CommandTimeout, 30);
    EXPECT_FALSE(s.HaltAllErrors);
    EXPECT_FALSE(s.LogOverwrite);
    EXPECT_EQ(s.LogFileName, "/tmp/x.xml");
    EXPECT_EQ(s.Author, "Kim");
    EXPECT_EQ(s.Comments, "two\nlines");
    EXPECT_EQ(s.Modified, modified);  // applying marks nothing changed
    EXPECT_FALSE(Core().State().modified);
    EXPECT_TRUE(Dialog().isVisible());
    Click("OKButton");
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(PreferencesTest, LettersMakeOneRunAndKeepTheTimeOut) {
    // The two fields fall back differently on text that is no number: the runs become 1, while the
    // time-out keeps its old 60. "x1" shows that a digit somewhere in the text is not enough.
    Text("PrefNbRuns_Text")->setText("abc");
    Text("Timeout_Text")->setText("x1");
    Click("ApplyButton");
    EXPECT_EQ(Core().Settings().Runs, 1);
    EXPECT_EQ(Core().Settings().CommandTimeout, 60);
}

TEST_F(PreferencesTest, TheEnablingRules) {
    const char* logging[] = {"LogError_Check", "LogActivity_Check", "FileDialog_Button", "LogFile_Text",
                             "Overwrite_Option", "Append_Option"};
    // The first click clears the box and must disable the whole group, the second sets it again
    // and must bring every field back.
    Check("Log_Check")->click();
    for (const char* name : logging) EXPECT_FALSE(Field<QWidget>(name)->isEnabled()) << name;
    Check("Log_Check")->click();
    for (const char* name : logging) EXPECT_TRUE(Field<QWidget>(name)->isEnabled()) << name;
    // "Run until stop or error" is checked for a new job.
    EXPECT_FALSE(Text("PrefNbRuns_Text")->isEnabled());
    EXPECT_FALSE(Field<QWidget>("PrefNbRuns_UpDown")->isEnabled());
    EXPECT_TRUE(Text("Timeout_Text")->isEnabled());
    Check("PrefNbRuns_Check")->click();
    EXPECT_TRUE(Text("PrefNbRuns_Text")->isEnabled());
    EXPECT_TRUE(Field<QWidget>("PrefNbRuns_UpDown")->isEnabled());
}

TEST_F(PreferencesTest, CancelKeepsTheSettingsAndTheNextShowingRefills) {
    // A full copy, so the comparison after Cancel covers all that JobSettings compares, not just
    // the two fields edited here.
    const JobSettings before = Core().Settings();
    Text("Timeout_Text")->setText("5");
    Check("Log_Check")->click();
    Click("CancelButton");
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Core().Settings(), before);
    // The fields still hold the abandoned 5 and the cleared box until the dialog is shown again
    // and refilled from the settings.
    Window().Command("PeferencesItem");
    EXPECT_EQ(Text("Timeout_Text")->text(), "60");
    EXPECT_TRUE(Check("Log_Check")->isChecked());
}

TEST_F(PreferencesTest, TheUpDownStepsTheNumberBeside) {
    Check("PrefNbRuns_Check")->click();
    auto* upDown = Field<UpDown>("PrefNbRuns_UpDown");
    // Steps from the new job's 2, giving 3.
    upDown->Step(1);
    EXPECT_EQ(Text("PrefNbRuns_Text")->text(), "3");
    // At the ends of the range, 999999 and 0, a further step leaves the text as it is instead of
    // passing the limit or wrapping round.
    Text("PrefNbRuns_Text")->setText("999999");
    upDown->Step(1);
    EXPECT_EQ(Text("PrefNbRuns_Text")->text(), "999999");
    Text("PrefNbRuns_Text")->setText("0");
    upDown->Step(-1);
    EXPECT_EQ(Text("PrefNbRuns_Text")->text(), "0");
}

TEST_F(PreferencesTest, AChangeOfTheJobShowsItsNewModifiedTime) {
    // The clock has to move before SetModified, or the new stamp would equal the old one. The open
    // dialog must follow without being shown again, and the creation time must stay.
    now = DateTime{2025, 12, 13, 10, 0, 1};
    Core().SetModified(true);
    EXPECT_EQ(Text("Modified_Text")->text(), "12/13/25 10:00:01");
    EXPECT_EQ(Text("Created_Text")->text(), "12/13/25 09:05:00");
}

}  // namespace
}  // namespace qx::jobrix::ui::test
