/*
 * Drives the serial number dialog through its own controls and checks the messages, focus, test
 * counts and finished field that come out. Most tests give Run a callback that works on the shown
 * window, plus the button that then ends the dialog; once it has returned, they take the field
 * with GetSerialField and narrow it with AsSerial. Expected message boxes have to be announced
 * before the press that opens them. The step count is tested without a dialog, by passing a filled
 * SerialChoice straight to CountSteps.
 */
#include <QLineEdit>

#include "app/editcmds/fields/CGraphBarcodeSerialDlg.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "tests/app/editcmds/fields/FieldDialogFixture.h"

namespace qx::test {
namespace {

namespace ed = qx::editcmds;
using SerialDlg = CGraphBarcodeSerialDlg;

// Moves ownership from the base pointer to a CSerial pointer. A null field or a field of another
// kind gives null, and in that case the parameter still owns the object and destroys it on return.
// Callers therefore assert on the result before using it.
std::unique_ptr<CSerial> AsSerial(std::unique_ptr<PDynamic> field)
{
    auto* serial = dynamic_cast<CSerial*>(field.get());
    // Release comes after the successful cast: without it both pointers would delete the same
    // object, and releasing before the cast would leak a field of another kind.
    if (serial)
        field.release();
    return std::unique_ptr<CSerial>(serial);
}

// In Qt, setText emits textChanged but not textEdited, so these tests reach handlers of the first
// signal only.
void Set(QWidget& shown, int id, const std::string& text)
{
    FindControl<QLineEdit>(&shown, id)->setText(QString::fromStdString(text));
}

class SerialDialogTest : public FieldDialogTest {};

TEST_F(SerialDialogTest, DefaultsConfirmedAtOnceCountZeroToNineHundredNinetyNine)
{
    SerialDlg dialog;
    dialog.SetFieldName("Ser11");
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& shown) {
                      FindControl<QPushButton>(&shown, SerialDlg::IDC_TEST)->click();
                      // The literal fixes order and quoting of the arguments. The getters below
                      // check the same defaults on the finished field: 0 to 999, increment 1,
                      // repeat 1, leading zeros on and the characters 0 to 9.
                      EXPECT_EQ(dialog.GetExpression(), "Serial(\"0\",\"999\",1,1,zero,0,9,\"Ser11\",OFF)");
                      SaveGrab(shown, "serial_dialog");
                      EXPECT_EQ(ClippedTexts(shown), "");
                  }),
              qx::ui::IDOK);
    const std::unique_ptr<CSerial> serial = AsSerial(dialog.GetSerialField());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->GetType(), 'S');
    EXPECT_STREQ(serial->GetName(), "Ser11");
    EXPECT_STREQ(serial->GetEndValue(), "999");
    EXPECT_EQ(serial->GetIncrement(), 1);
    EXPECT_EQ(serial->GetRepeat(), 1);
    EXPECT_TRUE(serial->GetLeading());
    EXPECT_EQ(serial->GetRangeStart(), '0');
    EXPECT_EQ(serial->GetRangeEnd(), '9');
    EXPECT_FALSE(serial->GetStopOnEnd());
    // A leading letter and the usual 36 characters of a UUID make 37, the same shape as the uid
    // literal used in the read-back test below.
    EXPECT_EQ(std::string(serial->GetUuid()).size(), 37u);
    // Confirming a serial records no job variable, unlike the time dialog, which records one even
    // when there is no offset.
    EXPECT_TRUE(jobVariables.empty());
}

TEST_F(SerialDialogTest, RefusalsComeInTheirOrderAtTheirControl)
{
    struct Case {
        const char *start, *end, *increment, *lowest, *highest;
        const char* message;  // empty: accepted
        // The control that must have the focus after the refusal; 0 in accepted rows, where it is
        // not read.
        int control;
    };
    // The sign of the increment picks the direction: 5 to 3 is refused with 1 and accepted with
    // -1. Values compare by magnitude, not as text, so 10 to 9 is refused although "10" sorts
    // before "9", while 9 to 10 passes even with increment 0. Bounds of 9 to 0 admit no character,
    // so the start is refused at its own control. Equal bounds of 5 and 5 are reported at the
    // lowest character, not at the increment.
    const Case cases[] = {
        {"5", "3", "1", "0", "9", "Startzeichen muss kleiner als Endzeichen sein.", SerialDlg::IDC_INCREMENT},
        {"5", "3", "-1", "0", "9", "", 0},
        {"3", "5", "-1", "0", "9", "Startzeichen muss größer als Endzeichen sein.", SerialDlg::IDC_INCREMENT},
        {"12A", "999", "1", "0", "9", "Enthält Zeichen außerhalb des Bereichs.", SerialDlg::IDC_START},
        {"5", "5", "1", "5", "5", "Startzeichen muss kleiner als Endzeichen sein.", SerialDlg::IDC_LOWEST},
        {"0", "999", "1", "9", "0", "Enthält Zeichen außerhalb des Bereichs.", SerialDlg::IDC_START},
        {"0", "", "1", "0", "9", "Enthält Zeichen außerhalb des Bereichs.", SerialDlg::IDC_END},
        {"10", "9", "1", "0", "9", "Startzeichen muss kleiner als Endzeichen sein.", SerialDlg::IDC_INCREMENT},
        {"9", "10", "0", "0", "9", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " " + c.increment + " " + c.lowest + c.highest);
        SerialDlg dialog;
        dialog.SetFieldName("S");
        // An empty message marks an accepted row. This one flag decides whether the callback
        // presses anything and which button ends the dialog.
        const bool refused = *c.message != '\0';
        const int result = Run(
            dialog,
            [&](QWidget& shown) {
                Set(shown, SerialDlg::IDC_START, c.start);
                Set(shown, SerialDlg::IDC_END, c.end);
                Set(shown, SerialDlg::IDC_INCREMENT, c.increment);
                Set(shown, SerialDlg::IDC_LOWEST, c.lowest);
                Set(shown, SerialDlg::IDC_HIGHEST, c.highest);
                if (!refused)
                    return;
                // The test button and the confirming button, id 1, must refuse with the same
                // message. The focus is checked between the two presses, so it is the first
                // refusal that has to move it.
                EXPECT_EQ(PressExpectingMessage(shown, SerialDlg::IDC_TEST), c.message);
                EXPECT_EQ(shown.focusWidget(), FindControl<QWidget>(&shown, c.control));
                EXPECT_EQ(PressExpectingMessage(shown, 1), c.message);
                EXPECT_TRUE(shown.isVisible());
            },
            refused ? qx::ui::IDCANCEL : qx::ui::IDOK);
        // A refused row leaves the dialog open, so Run has to end it with Cancel. An accepted row
        // is ended with OK, which proves that the values pass.
        EXPECT_EQ(result, refused ? qx::ui::IDCANCEL : qx::ui::IDOK);
    }
}

// A name another field of the template has is that variable: a serial of other settings is
// kept (its settings taken, "Ja") or the name chosen again ("Nein"); one of the same
// settings passes without a question; another kind of field refuses the name.
TEST_F(SerialDialogTest, ANameOfTheTemplateKeepsItsCounterOrIsChosenAgain)
{
    // Stands for a serial already in the template, counting from 1000 to 9999. The dialog sees it
    // only through the lookup below, so it must outlive each dialog in the loop.
    CSerial counter;
    counter.SetParameters("1000", "9999", 1, 1, 4, true, '0', '9', false);
    counter.SetName("Serie");
    counter.SetType('S');
    CPrompt prompt;
    prompt.SetName("Los");
    prompt.SetType('P');
    const auto lookup = [&](const std::string& name) -> const PDynamic* {
        // The lookup lends pointers to the two locals and gives null for other names, "Ser11"
        // included. The cast is needed because CSerial* and CPrompt* have no common pointer type
        // for the conditional operator.
        return name == "Serie" ? static_cast<const PDynamic*>(&counter) : name == "Los" ? &prompt : nullptr;
    };
    // One attempt to confirm a name. The kept values are compared only when the result is IDOK, so
    // rows that end in Cancel leave them empty.
    struct Case {
        const char* what;
        const char* name;
        const char *start, *end;
        int answer;             // to the question; 0: none asked
        const char* message;    // of the refusal or question, its start
        int result;
        const char *keptStart, *keptEnd;
    };
    // In the first row 0 to 999 is typed, but after Yes the field holds the template's 1000 to
    // 9999. Typing 1000 to 9999 directly raises no question. Under its own name the default 0
    // becomes "000", padded to the three digits of 999. The last row has answer 0 although a
    // message appears, because that message is a refusal and not a question.
    const Case cases[] = {
        {"taken over", "Serie", "0", "999", qx::ui::IDYES, "Die Seriennummer „Serie“ gibt es in dieser Vorlage schon: sie zählt von 1000 bis 9999",
         qx::ui::IDOK, "1000", "9999"},
        {"named again", "Serie", "0", "999", qx::ui::IDNO, "Die Seriennummer „Serie“", qx::ui::IDCANCEL, "", ""},
        {"the same counter", "Serie", "1000", "9999", 0, "", qx::ui::IDOK, "1000", "9999"},
        {"its own name", "Ser11", "0", "999", 0, "", qx::ui::IDOK, "000", "999"},
        {"another kind", "Los", "0", "999", 0, "Der Name „Los“ gehört in dieser Vorlage schon einem Feld anderer Art.",
         qx::ui::IDCANCEL, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SerialDlg dialog;
        dialog.SetFieldName("Ser11");
        dialog.SetTemplateFields(lookup, "Ser11");
        const int result = Run(
            dialog,
            [&](QWidget& shown) {
                FindControl<CGraphEditCtrl>(&shown, SerialDlg::IDC_NAME)->SetTextUtf8(c.name, false);
                Set(shown, SerialDlg::IDC_START, c.start);
                Set(shown, SerialDlg::IDC_END, c.end);
                // The log size before the press separates messages of this press from those of
                // earlier rows.
                const std::size_t before = qx::ui::ModalHost::Log().size();
                // The answer must be queued before the click, because the box opens and is
                // answered while the click is still being handled. A refusal has no answer of its
                // own in the table and is closed with OK.
                if (*c.message != '\0')
                    qx::ui::ModalHost::Expect(c.answer != 0 ? c.answer : qx::ui::IDOK);
                FindControl<QPushButton>(&shown, 1)->click();
                const auto& log = qx::ui::ModalHost::Log();
                if (*c.message == '\0') {
                    EXPECT_EQ(log.size(), before) << log.back().text;
                    return;
                }
                ASSERT_GT(log.size(), before);
                // rfind with position 0 matches only at the beginning, so a row may give just the
                // start of the message, as the second row does.
                EXPECT_EQ(log.back().text.rfind(c.message, 0), 0u) << log.back().text;
                if (c.result == qx::ui::IDCANCEL) {
                    EXPECT_TRUE(shown.isVisible()) << "the dialog stays for another name";
                    EXPECT_EQ(shown.focusWidget(), FindControl<QWidget>(&shown, SerialDlg::IDC_NAME));
                } else {
                    // Only the row answered with Yes gets here. The start field must have changed
                    // from the typed 0 to the 1000 of the existing serial.
                    EXPECT_EQ(FindControl<QLineEdit>(&shown, SerialDlg::IDC_START)->text(), "1000")
                        << "the dialog shows what it took";
                }
            },
            qx::ui::IDCANCEL);
        // Run is told to end with Cancel, so IDOK can only come from the click on button 1 having
        // closed the dialog inside the callback.
        EXPECT_EQ(result, c.result);
        if (result != qx::ui::IDOK)
            continue;
        const std::unique_ptr<CSerial> serial = AsSerial(dialog.GetSerialField());
        ASSERT_NE(serial, nullptr);
        EXPECT_STREQ(serial->GetName(), c.name);
        EXPECT_STREQ(serial->GetDefault(), c.keptStart);
        EXPECT_STREQ(serial->GetEndValue(), c.keptEnd);
    }
}

TEST_F(SerialDialogTest, TestPressesStepThroughTheCycle)
{
    struct Case {
        const char *end, *repeat, *count;  // count typed first (empty: none)
        std::vector<unsigned> counts;      // after each press
    };
    // With the default start 0, an end of 2 gives the three values 0, 1 and 2, so the fourth press
    // is back at 1; repeat 2 doubles the cycle to six. A typed count is used by the next press as
    // it stands, hence 999 comes before 1000. A typed 7 lies beyond the six values of 0 to 5 and
    // starts again at 1.
    const Case cases[] = {
        {"2", "1", "", {1, 2, 3, 1}},
        {"2", "2", "", {1, 2, 3, 4, 5, 6, 1}},
        // Only zeros: a cycle of 1000.
        {"000", "1", "999", {999, 1000, 1}},
        {"5", "1", "7", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.end) + " " + c.repeat + " " + c.count);
        SerialDlg dialog;
        dialog.SetFieldName("S");
        Run(
            dialog,
            [&](QWidget& shown) {
                Set(shown, SerialDlg::IDC_END, c.end);
                Set(shown, SerialDlg::IDC_REPEAT, c.repeat);
                if (*c.count)
                    Set(shown, SerialDlg::IDC_TESTS, c.count);
                std::vector<unsigned> counts;
                // The expected list also sets the number of presses, so a row must run past the
                // end of its cycle to show the wrap.
                for (std::size_t i = 0; i < c.counts.size(); ++i) {
                    FindControl<QPushButton>(&shown, SerialDlg::IDC_TEST)->click();
                    counts.push_back(dialog.GetTestCount());
                }
                EXPECT_EQ(counts, c.counts);
                EXPECT_EQ(FindControl<QLineEdit>(&shown, SerialDlg::IDC_TESTS)->text().toUInt(), counts.back());
            },
            qx::ui::IDCANCEL);
    }
}

// Calls CountSteps directly, without a dialog. The result is the distance between start and end,
// so one value more than that is counted through.
TEST_F(SerialDialogTest, StepsBetweenStartAndEnd)
{
    struct Case {
        const char *start, *end;
        int fill;
        const char *lowest, *highest;
        int steps;
    };
    // The distance has no sign: 099 to 100 and 100 to 099 both give 1. Characters from 0 to Z are
    // 43 consecutive codes, 48 to 90, and act as digits of base 43, so ZZ is 42 * 43 + 42 = 1848,
    // which is 43 * 43 - 1. A distance too large for an int stops at 2147483647.
    const Case cases[] = {
        {"099", "100", 1, "0", "9", 1},
        {"0", "099", 1, "0", "9", 99},
        {"100", "099", 1, "0", "9", 1},
        {"0", "ZZ", 1, "0", "Z", 43 * 43 - 1},
        {"0", "99999999999999999999", 1, "0", "9", 2147483647},
        {"1", "999999999", 0, "0", "9", 999999998},
        {"A", "C", 0, "A", "Z", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        ed::SerialChoice choice;
        choice.start = c.start;
        choice.end = c.end;
        choice.fill = c.fill;
        choice.lowest = c.lowest;
        choice.highest = c.highest;
        std::unique_ptr<CSerial> field;
        EXPECT_EQ(ed::CountSteps(choice, field), c.steps);
    }
}

TEST_F(SerialDialogTest, AFieldReadsBackWithoutLeadingZerosAndKeepsItsUid)
{
    CSerial field;
    // The start is stored with its zeros, as "007", and has to appear as "7" in the dialog. Stop
    // on end is true here, against the default, so its check at the end shows that the setting was
    // carried over.
    field.SetParameters("007", "500", 5, 3, 3, true, '0', '9', true);
    field.SetName("Los");
    field.SetUuid("a00000000-0000-4000-8000-0000000000bb");
    field.SetType('S');
    SerialDlg dialog;
    dialog.SetSerialField(&field);
    ASSERT_EQ(Run(dialog,
                  [](QWidget& shown) {
                      EXPECT_EQ(FindControl<QLineEdit>(&shown, SerialDlg::IDC_START)->text(), "7");
                      EXPECT_EQ(FindControl<QLineEdit>(&shown, SerialDlg::IDC_INCREMENT)->text(), "5");
                      EXPECT_EQ(FindControl<QLineEdit>(&shown, SerialDlg::IDC_REPEAT)->text(), "3");
                      std::string name;
                      FindControl<CGraphEditCtrl>(&shown, SerialDlg::IDC_NAME)->GetTextUtf8(name, false);
                      EXPECT_EQ(name, "Los");
                      // Typed text that is no number goes back to the last value.
                      Set(shown, SerialDlg::IDC_REPEAT, "3x");
                      EXPECT_EQ(FindControl<QLineEdit>(&shown, SerialDlg::IDC_REPEAT)->text(), "3");
                  }),
              qx::ui::IDOK);
    const std::unique_ptr<CSerial> serial = AsSerial(dialog.GetSerialField());
    ASSERT_NE(serial, nullptr);
    // Editing an existing field must keep its uid; a new one would make it a different field.
    EXPECT_STREQ(serial->GetUuid(), field.GetUuid());
    EXPECT_TRUE(serial->GetStopOnEnd());
    EXPECT_STREQ(serial->GetEndValue(), "500");
}

TEST_F(SerialDialogTest, TheTestPreviewPaintsTheSteppedValueAsTheSameConstantText)
{
    CPerDatabase narrowOne;
    ASSERT_NE(AddNarrowOneFont(narrowOne), nullptr);
    // The services are reached through a reference that outlives this statement, and the lambda
    // lends the address of a local. The dialog therefore has to run while narrowOne exists.
    ed::GetFieldDialogServices().database = [&narrowOne] { return &narrowOne; };
    SerialDlg dialog;
    dialog.SetFieldName("S");
    Run(
        dialog,
        [&](QWidget& shown) {
            Set(shown, SerialDlg::IDC_START, "1");
            Set(shown, SerialDlg::IDC_END, "9");
            // The typed count is taken by the first press, so one click shows the third value of 1
            // to 9, which is 3.
            Set(shown, SerialDlg::IDC_TESTS, "3");
            FindControl<QPushButton>(&shown, SerialDlg::IDC_TEST)->click();
            ASSERT_EQ(dialog.GetTestCount(), 3u);
            auto* preview = FindControl<CQuorvantixStatic>(&shown, SerialDlg::IDC_PREVIEW);
            // A copied QImage shares its pixels until one side is painted on, then the two
            // separate. This keeps the stepped picture while the same preview is painted again
            // below.
            const QImage stepped = *preview->GetMemoryDC();
            ASSERT_TRUE(ed::PaintFieldPreview(*preview, "\"3\"", 0));
            EXPECT_EQ(stepped, *preview->GetMemoryDC());
            // The counter-check: a different text must give a different picture, otherwise two
            // blank images would have passed the comparison above.
            ASSERT_TRUE(ed::PaintFieldPreview(*preview, "\"1\"", 0));
            EXPECT_NE(stepped, *preview->GetMemoryDC());
        },
        qx::ui::IDCANCEL);
}

TEST_F(SerialDialogTest, EmptyNameIsRefused)
{
    SerialDlg dialog;
    Run(
        dialog,
        [](QWidget& shown) {
            EXPECT_EQ(PressExpectingMessage(shown, 1), "Es muss ein Name eingegeben werden!");
            EXPECT_TRUE(shown.isVisible());
        },
        qx::ui::IDCANCEL);
    // A cancelled dialog hands out no field.
    EXPECT_EQ(dialog.GetSerialField(), nullptr);
}

}  // namespace
}  // namespace qx::test
