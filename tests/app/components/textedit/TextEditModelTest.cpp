// The element list of the text edit control on a window-less surface.
#include <gtest/gtest.h>

#include <functional>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/ModalHost.h"
#include "tests/app/components/textedit/TextEditFixture.h"

using namespace qx::test::textedit;
using qx::components::ITextSurface;

namespace {

// One keystroke on a given list. The list comes from a function because its elements are unique
// pointers, which can't be copied out of a table of cases.
struct TypingCase {
    const char* what;
    std::function<Elements()> elements;
    int caret;
    float height;  // current height
    const char16_t* typed;  // null: Enter
    const char* expected;
    bool changed;
};

}  // namespace

TEST_F(TextEditTest, TypingJoinsOrStartsRuns)
{
    // Typed text joins the run in front of the caret if the format is the same, so x at 2 gives
    // "abx" and leaves "cd" alone. Behind a break or a field there is no such run, and a new one
    // starts. The first case has no elements at all, so x makes the first run.
    const TypingCase cases[] = {
        {"boundary of two runs of one format: the earlier grows", [] { return List({}); }, 0, 2, u"x", "\"x\"", true},
        {"between two runs", [] {
             Elements e; e.push_back(TextRun("ab")); e.push_back(TextRun("cd")); return e; }, 2, 2, u"x",
         "\"abx\" \"cd\"", true},
        {"after a line break a new run starts", [] {
             Elements e; e.push_back(TextRun("ab")); e.push_back(Break()); e.push_back(TextRun("cd")); return e; }, 3, 2,
         u"x", "\"ab\" | \"x\" \"cd\"", true},
        {"after a field a new run starts", [] {
             Elements e; e.push_back(TextRun("ab")); e.push_back(Element(Prompt("P1", "XY"))); e.push_back(TextRun("cd"));
             return e; }, 4, 2, u"x", "\"ab\" {P:P1} \"x\" \"cd\"", true},
        {"text inside a field is refused", [] {
             Elements e; e.push_back(TextRun("ab")); e.push_back(Element(Prompt("P1", "XY"))); return e; }, 3, 2, u"x",
         "\"ab\" {P:P1}", false},
        {"Enter inside a field is refused", [] {
             Elements e; e.push_back(TextRun("ab")); e.push_back(Element(Prompt("P1", "XY"))); return e; }, 3, 2,
         nullptr, "\"ab\" {P:P1}", false},
        {"another format splits a run into three", [] {
             Elements e; e.push_back(TextRun("abc")); return e; }, 1, 3, u"x", "\"a\" \"x\"@3 \"bc\"", true},
        {"Enter in a run splits it around a break", [] {
             Elements e; e.push_back(TextRun("abc")); return e; }, 1, 2, nullptr, "\"a\" | \"bc\"", true},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.elements());
        // The height decides between joining and splitting: 2 matches the loaded runs, while 3
        // cuts "abc" at 1 into a, x and bc.
        ctrl.GetElementList().SetCurrentFormat("F", 0, c.height, "");
        Caret(c.caret);
        if (c.typed != nullptr)
            Type(c.typed);
        else
            Key(CGraphTextEditCtrl::VK_RETURN);
        EXPECT_EQ(Now(), c.expected);
        // Refused input must leave the flag clear as well as the list untouched.
        EXPECT_EQ(ctrl.IsChanged(), c.changed);
        ExpectInStep();
    }
}

TEST_F(TextEditTest, FieldsGoBetweenOrBehind)
{
    {
        SCOPED_TRACE("mid-run: head, field, tail");
        Elements e;
        e.push_back(TextRun("abcd"));
        Load(std::move(e));
        Caret(2);
        // The run "abcd" is cut at the caret, and the field goes between its two halves.
        ctrl.InsertDynamicField(*Serial("S1"), true);
        EXPECT_EQ(Now(), "\"ab\" {S:S1} \"cd\"");
        // The surface marks the characters of a field, so position 2 carries the mark and the
        // plain text at 0 does not.
        EXPECT_TRUE(surface.FormatAt(2).field);
        EXPECT_FALSE(surface.FormatAt(0).field);
        ExpectInStep();
    }
    {
        SCOPED_TRACE("inside another field: behind it");
        Elements e;
        e.push_back(TextRun("ab"));
        e.push_back(Element(Prompt("P1", "XYZ")));
        e.push_back(TextRun("cd"));
        Load(std::move(e));
        // Position 3 lies inside XYZ, which covers 2 to 5. A field can't be split, so the new one
        // goes behind it.
        Caret(3);
        ctrl.InsertDynamicField(*Serial("S1"), true);
        EXPECT_EQ(Now(), "\"ab\" {P:P1} {S:S1} \"cd\"");
        ExpectInStep();
    }
}

TEST_F(TextEditTest, DeletingRemovesWholeFields)
{
    // Shows "abXYZcdef", with the field at 2 to 5, c at 5 and def from 6 to 9. The last two runs
    // share a format but stay two elements, so a case can empty one run and leave the other.
    auto load = [this] {
        Elements e;
        e.push_back(TextRun("ab"));
        e.push_back(Element(Prompt("P1", "XYZ")));
        e.push_back(TextRun("c"));
        e.push_back(TextRun("def"));
        Load(std::move(e));
    };
    struct Case {
        const char* what;
        int anchor, active;
        int key;
        const char* expected;
        const char* window;
    };
    // A range that touches a field is widened to the whole of it: 3 to 6 acts as 2 to 6 and also
    // takes the c. The range 1 to 7 removes b, the field, c and d, which leaves "a" and "ef". A
    // run that loses its last character drops out of the list.
    const Case cases[] = {
        {"Delete before a field", 2, 2, CGraphTextEditCtrl::VK_DELETE, "\"ab\" \"c\" \"def\"", "abcdef"},
        {"Backspace behind a field", 5, 5, CGraphTextEditCtrl::VK_BACK, "\"ab\" \"c\" \"def\"", "abcdef"},
        {"the only character of a run", 5, 5, CGraphTextEditCtrl::VK_DELETE, "\"ab\" {P:P1} \"def\"", "abXYZdef"},
        {"one character of a longer run", 7, 7, CGraphTextEditCtrl::VK_BACK, "\"ab\" {P:P1} \"c\" \"ef\"",
         "abXYZcef"},
        {"a range over run, field, run", 1, 7, CGraphTextEditCtrl::VK_DELETE, "\"a\" \"ef\"", "aef"},
        {"a range ending inside a field", 1, 3, CGraphTextEditCtrl::VK_DELETE, "\"a\" \"c\" \"def\"", "acdef"},
        {"a range starting inside a field", 3, 6, CGraphTextEditCtrl::VK_DELETE, "\"ab\" \"def\"", "abdef"},
        {"a range inside a field", 3, 4, CGraphTextEditCtrl::VK_BACK, "\"ab\" \"c\" \"def\"", "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh list, because the one before it has removed elements.
        load();
        surface.SetSel(c.anchor, c.active);
        Key(c.key);
        EXPECT_EQ(Now(), c.expected);
        EXPECT_EQ(Window(), c.window);
        EXPECT_TRUE(ctrl.IsChanged());
        ExpectInStep();
    }
}

TEST_F(TextEditTest, HeightSplitsOnlyWhatTheSelectionCovers)
{
    struct Case {
        const char* what;
        int start, end;
        float height;
        const char* expected;
    };
    // The text is abcde at 0 to 5, the break at 5 and gh at 6 to 8. A run is cut where the
    // selection starts or ends within it: 1 to 3 gives a, bc and de, and 4 to 7 takes e, the break
    // and g. If the run already has the height, it stays in one piece.
    const Case cases[] = {
        {"inside one run", 1, 3, 5, "\"a\" \"bc\"@5 \"de\" | \"gh\""},
        {"covering its start", 0, 2, 5, "\"ab\"@5 \"cde\" | \"gh\""},
        {"covering its end", 3, 5, 5, "\"abc\" \"de\"@5 | \"gh\""},
        {"a run already at that height", 1, 3, 2, "\"abcde\" | \"gh\""},
        {"over a break: runs and the break", 4, 7, 5, "\"abcd\" \"e\"@5 |@5 \"g\"@5 \"h\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Elements e;
        e.push_back(TextRun("abcde"));
        e.push_back(Break());
        e.push_back(TextRun("gh"));
        Load(std::move(e));
        surface.SetSel(c.start, c.end);
        ctrl.SetHeight(c.height);
        EXPECT_EQ(Now(), c.expected);
        ExpectInStep();
    }
    // Scale: shown heights are element heights times the scale.
    Elements e;
    e.push_back(TextRun("ab"));
    Load(std::move(e));
    // The sign of the scale is dropped, so -2 works as 2. A shown height of 8 is then stored as 4
    // in the element.
    ctrl.SetScale(-2.0f);
    EXPECT_EQ(ctrl.GetElementList().Scale(), 2.0f);
    surface.SetSel(0, 2);
    ctrl.SetHeight(8.0f);
    EXPECT_EQ(ctrl.GetElements()[0]->m_fHeight, 4.0f);
}

TEST_F(TextEditTest, AlignmentBelongsToLines)
{
    Elements e;
    e.push_back(TextRun("ab"));
    e.push_back(Break());
    e.push_back(TextRun("cd"));
    e.push_back(Element(Serial("S1")));
    e.push_back(Break());
    e.push_back(TextRun("ef"));
    Load(std::move(e));
    Caret(4);  // in "cd"
    ctrl.AlignRight();
    std::string aligned;
    for (const auto& element : ctrl.GetElements())
        aligned += (element->m_strAlignment.empty() ? std::string("-") : element->m_strAlignment) + " ";
    // The line runs from behind the first break up to and including the second, so cd, the serial
    // and the closing break turn right. The first break belongs to the line above and keeps its
    // empty alignment.
    EXPECT_EQ(aligned, "- - Right Right Right - ");
    EXPECT_EQ(surface.GetParagraphAlignment(4), ITextSurface::kRight);
    EXPECT_EQ(surface.GetParagraphAlignment(0), ITextSurface::kLeft);
    EXPECT_EQ(ctrl.GetElementList().CurrentAlignment(), "Right");

    // Single-format mode: only the text properties change.
    CGraphTextProperties properties;
    properties.m_strAlignment = "Left";
    ctrl.SetSingleFormat(true);
    ctrl.SetTextProperties(&properties);
    ctrl.AlignCenter();
    EXPECT_EQ(ctrl.GetTextProperties()->m_strAlignment, "Center");
    // The elements keep their own format in this mode. The alignment stays empty here, and the
    // list below shows no @7 after the height is set.
    EXPECT_EQ(ctrl.GetElements()[0]->m_strAlignment, "");
    ctrl.SetHeight(7.0f);
    EXPECT_EQ(ctrl.GetTextProperties()->m_fHeight, 7.0f);
    EXPECT_EQ(Now(), "\"ab\" | \"cd\" {S:S1} | \"ef\"");
}

TEST_F(TextEditTest, NamedFieldsStayAlike)
{
    Elements e;
    e.push_back(Element(Serial("N")));
    e.push_back(TextRun("-"));
    e.push_back(Element(Serial("")));
    e.push_back(Element(Prompt("Q", "q")));
    Load(std::move(e));
    Caret(3);
    // The new date lands behind the dash. It shares the name N with the serial at the front, so
    // that field becomes a copy of the date, while the unnamed serial and Q stay as they are.
    ctrl.InsertDynamicField(*Date("N"), true);
    EXPECT_EQ(Now(), "{D:N} \"-\" {D:N} {S:} {P:Q}");
    // The copies carry new identifiers.
    EXPECT_STRNE(ctrl.GetElements()[0]->GetField()->GetUuid(), ctrl.GetElements()[2]->GetField()->GetUuid());
    ExpectInStep();

    // A replacement without text shows one blank and asks for a size.
    surface.ResetResizeRequests();
    auto empty = Element(Prompt("Q", ""));
    ctrl.ReplaceDynamicField(4, empty.get(), true);
    // Without the blank the field would take no position in the window and could not be reached by
    // the caret.
    EXPECT_EQ(CTextElementList::DisplayText(*ctrl.GetElements()[4]), u" ");
    EXPECT_GE(surface.ResizeRequests(), 1);
    ExpectInStep();
    // No element: the field goes.
    ctrl.ReplaceDynamicField(4, nullptr, false);
    EXPECT_EQ(Now(), "{D:N} \"-\" {D:N} {S:}");
    ExpectInStep();
}

TEST_F(TextEditTest, FormatDisplayFollowsTheSelection)
{
    Elements e;
    e.push_back(TextRun("ab", 2.0f, "A"));
    e.push_back(TextRun("cd", 3.0f, "B"));
    Load(std::move(e));
    ctrl.SetSystemFontsAllowed(true);
    Caret(1);
    ctrl.UpdateFormatDisplay();
    EXPECT_EQ(owner.shownFont, "A");
    EXPECT_EQ(owner.shownHeight, 2.0f);
    // The selection spans both runs, which differ in font and height, so the display gets an empty
    // font and -1.
    surface.SetSel(1, 3);
    ctrl.UpdateFormatDisplay();
    EXPECT_EQ(owner.shownFont, "");
    EXPECT_EQ(owner.shownHeight, -1.0f);
    // At the end of the text the format comes from the run in front of the caret, and it becomes
    // the current one for further typing.
    Caret(4);
    ctrl.UpdateFormatDisplay();
    EXPECT_EQ(owner.shownFont, "B");
    EXPECT_EQ(ctrl.GetElementList().CurrentHeight(), 3.0f);
}

TEST_F(TextEditTest, ValidationOfCodesAndEmptyText)
{
    qx::ui::ModalHost::Reset();
    // Empty text: refused before the first rebuild, accepted after it (changed cleared).
    {
        qx::components::CTextBufferSurface other;
        CGraphTextEditCtrl fresh(other);
        // Rebuild hasn't run yet, so there is no loaded content to accept, and the call returns
        // false.
        EXPECT_FALSE(fresh.ValidateContent());
        fresh.Rebuild();
        EXPECT_TRUE(fresh.ValidateContent());
        EXPECT_FALSE(fresh.IsChanged());
    }
    // A fixed 10 x 10 Data Matrix holds six digits.
    CGraphBarcodeComponent code;
    code.GetSymbology()->SetCodeType(20);
    code.GetSymbology()->SetIdMatrixType(5);
    code.GetSymbology()->SetRows(10);
    code.GetSymbology()->SetColumns(10);
    owner.component = &code;
    Elements e;
    // Seven digits are one more than the symbol holds, which is why the message names 6 as the
    // limit and 12 x 12 as the next size.
    e.push_back(TextRun("1234567"));
    Load(std::move(e));
    // The refusal shows a message, and the queued 1 answers it.
    qx::ui::ModalHost::Expect(1);
    EXPECT_FALSE(ctrl.ValidateContent());
    ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text,
              "Zu viele Zeichen. Erhöhen Sie die Auflösung auf mindestens 12 x 12 oder reduzieren Sie die Anzahl "
              "der Zeichen des IDMatrix-Codes auf 6.");
    // The owner is disabled while the message is up and enabled again afterwards, in that order.
    EXPECT_EQ(owner.enabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(ctrl.IsLocked());
    // The EAN part below runs without an edited component, so the code record alone sets the
    // limit.
    owner.component = nullptr;

    // EAN 13 takes twelve digits.
    CGraphBarcodeProperties ean;
    ean.SetCodeType(6);
    ctrl.SetBarcode(&ean);
    Elements digits;
    // Thirteen digits, one more than the code accepts.
    digits.push_back(TextRun("1234567890123"));
    Load(std::move(digits));
    qx::ui::ModalHost::Expect(1);
    EXPECT_FALSE(ctrl.ValidateContent());
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text,
              qx::platform::TextCatalog::Instance().GetText(16236));
    Elements twelve;
    twelve.push_back(TextRun("123456789012"));
    Load(std::move(twelve));
    EXPECT_TRUE(ctrl.ValidateContent());
    // Two answers were queued, one for each refusal, and both must have been used.
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
}

TEST_F(TextEditTest, LargestFittingCountUsesTheFitTest)
{
    // Data Matrix packs two digits into a codeword. A 10 x 10 symbol has three data codewords and
    // so holds 6 digits, and a 12 x 12 symbol has five and holds 10. Text that fits, such as 123,
    // gives its own length.
    EXPECT_EQ(CGraphTextEditCtrl::LargestFittingCount(10, 10, u"1234567"), 6);
    EXPECT_EQ(CGraphTextEditCtrl::LargestFittingCount(10, 10, u"123"), 3);
    EXPECT_EQ(CGraphTextEditCtrl::LargestFittingCount(12, 12, std::u16string(40, u'7')), 10);
}

TEST_F(TextEditTest, HitTestNamesTheField)
{
    Elements e;
    e.push_back(TextRun("ab"));
    e.push_back(Element(Serial("S1")));
    e.push_back(Element(Date("D1")));
    Load(std::move(e));
    std::u16string name;
    EXPECT_EQ(ctrl.HitTestField(30, 5, name), CGraphTextEditCtrl::kSerial);
    EXPECT_EQ(name, u"Serienummer");
    EXPECT_EQ(ctrl.HitTestField(60, 5, name), CGraphTextEditCtrl::kDate);
    EXPECT_EQ(name, u"Datum");
    // The point lies on the plain run at the start. The name still holds "Datum" from the call
    // before, so it has to be emptied when no field is hit.
    EXPECT_EQ(ctrl.HitTestField(0, 5, name), CGraphTextEditCtrl::kNoField);
    EXPECT_TRUE(name.empty());
}

TEST_F(TextEditTest, RebuildShowsEveryElement)
{
    Elements e;
    e.push_back(TextRun("ab", 2.0f));
    e.push_back(Break());
    e.push_back(Element(Prompt("P", "")));
    e.back()->m_strAlignment = "Center";
    Load(std::move(e));
    // The break shows as a carriage return and the prompt without text as one blank, which puts
    // the field at position 3.
    EXPECT_EQ(Window(), "ab\r ");
    // Filling the window counts as loading and not as an edit.
    EXPECT_FALSE(ctrl.IsChanged());
    EXPECT_TRUE(ctrl.IsLoaded());
    EXPECT_EQ(ctrl.GetElementList().LineCount(), 2);
    EXPECT_TRUE(surface.FormatAt(3).field);
    // The alignment was set on the prompt element alone, and its whole paragraph takes it over.
    EXPECT_EQ(surface.GetParagraphAlignment(3), ITextSurface::kCenter);
    ExpectInStep();
}
