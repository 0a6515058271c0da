/*
 * Types into number fields key by key and checks the repaired text, the caret and the messages
 * shown, then checks the conversions between text, float, integer and scaled internal values.
 * Settings such as decimals, number type and range are made before the text arrives, because they
 * decide what the field accepts. Where a conversion needs a text the field might repair, the
 * signals are blocked while it is set. The last test uses a real active window, since it depends
 * on focus changes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/controls/CNumEdit.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"
#include "uikit/ModalHost.h"

namespace {

std::string Text(const QLineEdit& edit)
{
    return edit.text().toStdString();
}

// Sends one key event per character, so the field judges every intermediate text and not just the
// final one.
void Type(QLineEdit& edit, const char* keys)
{
    QTest::keyClicks(&edit, keys);
}

}  // namespace

TEST(CNumEdit, TypedTextIsRepaired)
{
    {
        CNumEdit edit;
        edit.SetDecimals(2);
        // With two decimals the last key is cut: 1.23 stays and the caret remains at its end, 4.
        Type(edit, "1.234");
        EXPECT_EQ("1.23", Text(edit));
        EXPECT_EQ(4, edit.cursorPosition());
        edit.setCursorPosition(0);
        // A digit before the point does not count against the decimals, so 9 in front of 1.23 is
        // taken.
        Type(edit, "9");
        EXPECT_EQ("91.23", Text(edit));
    }
    {
        CNumEdit edit;
        edit.SetNoNegative(true);
        Type(edit, "-");
        EXPECT_EQ("-", Text(edit));
        // A lone sign is accepted, but the digit that would make it -5 is refused, so the text
        // stays at the sign.
        Type(edit, "5");
        EXPECT_EQ("-", Text(edit));
    }
    {
        CNumEdit edit;
        edit.SetRange(0, 100);
        edit.EnableRangeCheck(true);
        Type(edit, "15");
        edit.setCursorPosition(1);
        // A 0 at caret 1 would turn 15 into 105, above the limit of 100: text and caret both go
        // back to what they were.
        Type(edit, "0");
        EXPECT_EQ("15", Text(edit));
        EXPECT_EQ(1, edit.cursorPosition());
        edit.setCursorPosition(2);
        Type(edit, "0");
        EXPECT_EQ("15", Text(edit));
        EXPECT_EQ(2, edit.cursorPosition());
        // The point and the 5 pass the same check, as 15.5 lies within 0 to 100.
        Type(edit, ".5");
        EXPECT_EQ("15.5", Text(edit));
    }
    {
        CNumEdit edit;
        Type(edit, ".");
        EXPECT_EQ("0.", Text(edit));
        edit.clear();
        Type(edit, ".5");
        EXPECT_EQ("0.5", Text(edit));
        // Letters and a second point are refused; the text stays as it was (the point with
        // the number message, as the comma below).
        qx::ui::ModalHost::Expect(qx::ui::IDOK);
        Type(edit, "x.");
        EXPECT_EQ("0.5", Text(edit));
        edit.clear();
        Type(edit, "-1.5");
        EXPECT_EQ("-1.5", Text(edit));
    }
    {
        CNumEdit edit;
        edit.SetNumberType(0);
        qx::ui::ModalHost::Expect(qx::ui::IDOK);  // a whole number has no point
        Type(edit, "1.");
        EXPECT_EQ("1", Text(edit));
        // The refused point leaves no trace: the next digit joins the 1 directly.
        Type(edit, "2");
        EXPECT_EQ("12", Text(edit));
    }
}

// A German user types a decimal comma: a decimal field takes it as its point; a separator the
// field cannot take is refused with the number message, never dropped so that the digits
// after it make another number (12,5 into 125).
TEST(CNumEdit, ACommaIsTheDecimalPointOrRefusedWithTheNumberMessage)
{
    struct Case {
        // 0 is a whole-number field, 1 a decimal one; the message wording differs accordingly.
        int numberType;
        // The number of digits kept after the point; -1 shortens nothing in these tests.
        int decimals;
        const char* keys;
        const char* shown;
        const char* message;  // nullptr: none
        int caret;            // -1: not checked
    };
    // Two rows traced: 1,234 with two decimals becomes 1. at the comma, grows to 1.23 and loses
    // the 4, leaving the caret at 4. With no decimals 7,5 keeps the point and loses the 5, which
    // leaves 7. in the field.
    const Case cases[] = {
        {1, 3, "12,5", "12.5", nullptr, 4},
        {1, -1, ",5", "0.5", nullptr, 3},
        {1, 3, "-1,25", "-1.25", nullptr, 5},
        {1, 2, "1,234", "1.23", nullptr, 4},
        {1, 0, "7,5", "7.", nullptr, -1},
        // A grouped thousand (1.234,5) is no number the field can take.
        {1, 3, "1.234,", "1.234", "Geben Sie eine Zahl ein.", 5},
        {1, -1, "2,5,", "2.5", "Geben Sie eine Zahl ein.", 3},
        {0, -1, "12,", "12", "Geben Sie eine ganze Zahl ein.", 2},
        {0, -1, "12.", "12", "Geben Sie eine ganze Zahl ein.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // MessageBoxTexts is compared as a whole list, so the messages of the row before must be
        // gone.
        qx::ui::ModalHost::Reset();
        if (c.message)
            qx::ui::ModalHost::Expect(qx::ui::IDOK);
        CNumEdit edit;
        edit.SetNumberType(c.numberType);
        edit.SetDecimals(c.decimals);
        Type(edit, c.keys);
        EXPECT_EQ(c.shown, Text(edit));
        EXPECT_EQ(c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{},
                  qx::test::MessageBoxTexts());
        if (c.caret >= 0) {
            EXPECT_EQ(c.caret, edit.cursorPosition());
        }
    }

    // A comma typed inside the number keeps the caret where it was; the range check sees the
    // number with its point.
    CNumEdit edit;
    edit.SetRange(-100, 100);
    edit.EnableRangeCheck(true);
    Type(edit, "95");
    // Caret 1 lies between 9 and 5; the comma goes in there as a point and the caret ends behind
    // it, at 2.
    edit.setCursorPosition(1);
    Type(edit, ",");
    EXPECT_EQ("9.5", Text(edit));
    EXPECT_EQ(2, edit.cursorPosition());

    // The program's own texts are nobody's typing: a whole-number field shown "3.0" is
    // repaired silently, as before.
    qx::ui::ModalHost::Reset();
    CNumEdit whole;
    whole.SetNumberType(0);
    // setText is the call inherited from QLineEdit and SetText the field's own; neither may bring
    // up the number message.
    whole.setText("3.0");
    whole.SetText("4");
    EXPECT_TRUE(qx::test::MessageBoxTexts().empty());
}

// The normal form drops trailing zeros but keeps one digit after the point, and adds the point
// where it is absent: 1.500 gives 1.5, 10 gives 10.0. With zero decimals the bare point remains,
// so 1.5 shows as 1. alone.
TEST(CNumEdit, SetTextShowsTheNormalForm)
{
    CNumEdit edit;
    struct Case {
        const char* text;
        int decimals;
        const char* shown;
    };
    for (const Case& c : {Case{"1.500", -1, "1.5"}, Case{"10", -1, "10.0"}, Case{"1.25", 1, "1.2"}, Case{"1.5", 0, "1."},
                          Case{"0.000", -1, "0.0"}, Case{"-2.50", 3, "-2.5"}}) {
        edit.SetDecimals(c.decimals);
        edit.SetText(c.text);
        EXPECT_EQ(c.shown, Text(edit)) << c.text;
    }
}

// An internal value is the shown number times the scale times 10000. So 254000 at scale 25.4 shows
// 1.0 and at scale 1 shows 25.4; reading goes the other way, 12.5 at scale 1 giving 125000.
TEST(CNumEdit, ScaledValues)
{
    CNumEdit edit;
    edit.SetScale(25.4f);
    edit.SetDecimals(3);
    edit.SetScaledValue(254000);
    EXPECT_EQ("1.0", Text(edit));
    edit.SetScale(1);
    edit.SetDecimals(2);
    edit.SetScaledValue(254000);
    EXPECT_EQ("25.4", Text(edit));
    edit.SetDecimals(-1);
    edit.SetScaledValue(-12345);
    EXPECT_EQ("-1.2345", Text(edit));

    struct Case {
        const char* text;
        float scale;
        int internal;
        bool ok;
    };
    // A product outside the int range reports failure and still delivers the nearest limit: 1e6
    // would need 10000000000 and gives 2147483647. Half a unit rounds away from zero, 0.00005 to 1
    // and -0.00005 to -1, and an empty text counts as 0.
    const Case cases[] = {
        {"12.5", 1, 125000, true},  {"-0.3", 1, -3000, true},           {"1", 25.4f, 254000, true},
        {"1e6", 1, 2147483647, false}, {"-1e6", 1, -2147483647 - 1, false}, {"", 1, 0, true},
        {"0.00005", 1, 1, true},    {"-0.00005", 1, -1, true},
    };
    for (const Case& c : cases) {
        // Keeps textChanged from going out, so that a text such as 1e6 reaches GetScaledValue as
        // written.
        edit.blockSignals(true);
        edit.setText(c.text);
        edit.blockSignals(false);
        edit.SetScale(c.scale);
        // Both outputs start with values the call must not leave behind, so an output it did not
        // write shows up.
        int internal = 7;
        bool ok = !c.ok;
        edit.GetScaledValue(internal, ok);
        EXPECT_EQ(c.internal, internal) << c.text;
        EXPECT_EQ(c.ok, ok) << c.text;
    }
}

TEST(CNumEdit, ValuesOfTheWholeText)
{
    CNumEdit edit;
    // Stays in force for all the conversions below, since 12abc and 1e40 are not texts a user
    // could type here.
    edit.blockSignals(true);
    edit.setText("12abc");
    float value = 3.5f;
    bool ok = true;
    // The whole text has to be a number: the leading 12 is not enough, and a failure leaves the
    // output at 3.5.
    edit.GetValue(value, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(3.5f, value);
    // A valid number, but beyond the range of float.
    edit.setText("1e40");
    edit.GetValue(value, ok);
    EXPECT_FALSE(ok);
    edit.setText("-2.25");
    edit.GetValue(value, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(-2.25f, value);
    int whole = 9;
    // -2.25 is still in the field: a fraction is refused, not truncated, and the output keeps its
    // 9.
    edit.GetIntValue(whole, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(9, whole);
    edit.setText("-42");
    edit.GetIntValue(whole, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(-42, whole);
    edit.setText("99999999999");
    edit.GetIntValue(whole, ok);
    EXPECT_FALSE(ok);
    edit.blockSignals(false);

    edit.SetRangeInt(-5, 300);
    std::uint8_t low = 0, high = 0;
    // The byte form clamps each end to 0 to 255, so -5 to 300 reads as 0 to 255, while the int
    // form below returns the range unchanged.
    edit.GetRangeByte(low, high);
    EXPECT_EQ(0, low);
    EXPECT_EQ(255, high);
    int lowInt = 0, highInt = 0;
    edit.GetRangeInt(lowInt, highInt);
    EXPECT_EQ(-5, lowInt);
    EXPECT_EQ(300, highInt);
}

namespace {

// Types into the field, empties it and moves the focus on: whether the focus came back.
template <class Edit>
bool FocusStays(bool allowEmpty)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new Edit;
    edit->SetAllowEmpty(allowEmpty);
    auto* other = new QLineEdit;
    // Adding to the layout makes the window the parent of both fields, so they are deleted with
    // it.
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // Focus changes reach the fields only in an active window, so the test waits for that before
    // it sets the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    qx::test::ProcessEvents();
    // The digit is typed and removed again so that the field was really edited, not just never
    // filled.
    QTest::keyClicks(edit, "5");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ("", edit->text().toStdString());
    other->setFocus();
    // Lets the event loop run for a while, so a focus that comes back by a later event is counted
    // too.
    qx::test::ProcessEvents(20);
    return QApplication::focusWidget() == edit;
}

}  // namespace

TEST(CNumEdit, AnEmptiedFieldKeepsTheFocus)
{
    EXPECT_TRUE(FocusStays<CNumEdit>(false));
    EXPECT_FALSE(FocusStays<CNumEdit>(true));
    // CNumerEdit lets the focus go even when empty texts are not allowed.
    EXPECT_FALSE(FocusStays<CNumerEdit>(false));
}
