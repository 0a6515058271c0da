// The text edit's element list on its own: no window, no control.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "app/components/textedit/CTextElementList.h"
#include "tests/app/components/textedit/TextEditFixture.h"

using namespace qx::test::textedit;

namespace element_list_test {

// The comma fold appends the arguments from left to right, and forwarding moves temporaries in,
// where an initializer list would copy them.
template <typename... T>
Elements Of(T&&... items)
{
    Elements elements;
    (elements.push_back(std::forward<T>(items)), ...);
    return elements;
}

// "ab" {P:P1 "XY"} "cd": the run at 0..2, the field at 2..4, the run at 4..6.
Elements RunFieldRun()
{
    return Of(TextRun("ab"), Element(Prompt("P1", "XY")), TextRun("cd"));
}

// The run at 0..2, the break at 2..3, the run at 3..5: a break takes one position like any
// character.
Elements TwoLines()
{
    return Of(TextRun("ab"), Break(), TextRun("cd"));
}

// An empty span shows the same number twice, such as "2..2".
std::string Span(const CTextElementList::Span& span)
{
    return std::to_string(span.start) + ".." + std::to_string(span.end);
}

std::string Fonts(const CTextElementList& list)
{
    std::string out;
    for (const auto& element : list.Items())
        out += (out.empty() ? "" : " ") + element->m_strFontName;
    return out;
}

// An element without an alignment shows as "-", so that each element keeps its place in the
// answer.
std::string Alignments(const CTextElementList& list)
{
    std::string out;
    for (const auto& element : list.Items())
        out += (out.empty() ? "" : " ") + (element->m_strAlignment.empty() ? std::string("-") : element->m_strAlignment);
    return out;
}

// The height is cut to a whole number, and an empty alignment leaves a blank at the end, as in
// "F/0 2 ". Where a selection differs, FormatAt gives an empty font name and a height of -1: over
// F at 2 and G at 3 the answer is "/0 -1 ".
std::string Shown(const CTextElementList::Format& format)
{
    return format.fontName + "/" + std::to_string(format.systemFont) + " " +
           std::to_string(static_cast<int>(format.height)) + " " + format.alignment;
}

// The elements come from a function, so each case builds a list of its own and no operation can
// touch another case's input.
struct ListCase {
    const char* what;
    std::function<Elements()> elements;
    // Runs the operation; what it answered, in short.
    std::function<std::string(CTextElementList&)> operation;
    const char* answer;
    const char* after;  // the list in short (Describe)
};

// In the expected lists "|" is a line break and "@3" a run of height 3; a run of the starting
// height 2 carries no mark. DeleteRange answers what is left of a cut field once the range itself
// has gone: 1..3 takes "b" and "X", and the remaining "Y" then stands at 1..2. With 3..5 the "Y"
// and "c" go and "X" remains at 2..3. An empty span means that the window has nothing more to
// remove.
const ListCase kCases[] = {
    // ---- inserting text
    {"text inside a run of the current format joins it", RunFieldRun,
     [](CTextElementList& l) { return std::to_string(l.InsertText(1, u"x")); }, "1", "\"axb\" {P:P1} \"cd\""},
    {"text at the end of a run joins it", RunFieldRun,
     [](CTextElementList& l) { return std::to_string(l.InsertText(2, u"x")); }, "1", "\"abx\" {P:P1} \"cd\""},
    {"text behind a field starts a run of its own", RunFieldRun,
     [](CTextElementList& l) { return std::to_string(l.InsertText(4, u"x")); }, "1",
     "\"ab\" {P:P1} \"x\" \"cd\""},
    {"text inside a field is refused", RunFieldRun,
     [](CTextElementList& l) { return std::to_string(l.InsertText(3, u"x")); }, "0", "\"ab\" {P:P1} \"cd\""},
    {"text into an empty list", [] { return Elements(); },
     [](CTextElementList& l) { return std::to_string(l.InsertText(0, u"xy")); }, "1", "\"xy\""},
    {"text of another height parts the run in three", [] { return Of(TextRun("abc")); },
     [](CTextElementList& l) {
         // The current height 3 differs from the run's 2, so the new text can't join the run:
         // "abc" becomes "a", "x" and "bc".
         l.SetCurrentHeight(3.0f);
         return std::to_string(l.InsertText(1, u"x"));
     },
     "1", "\"a\" \"x\"@3 \"bc\""},
    // ---- line breaks and fields
    {"a break inside a run parts it", [] { return Of(TextRun("abc")); },
     [](CTextElementList& l) { return std::to_string(l.InsertLineBreak(1)); }, "1", "\"a\" | \"bc\""},
    {"a break inside a field is refused", RunFieldRun,
     [](CTextElementList& l) { return std::to_string(l.InsertLineBreak(3)); }, "0", "\"ab\" {P:P1} \"cd\""},
    {"a field inside a run parts it", RunFieldRun,
     [](CTextElementList& l) {
         // InsertField takes the position by reference and may move it, so it is read only after
         // the call. Here 1 is inside a run and stays.
         int position = 1;
         const int index = l.InsertField(position, l.NewField(*Serial("S1"), true));
         return std::to_string(index) + " at " + std::to_string(position);
     },
     "1 at 1", "\"a\" {S:S1} \"b\" {P:P1} \"cd\""},
    {"a field inside a field goes behind it", RunFieldRun,
     [](CTextElementList& l) {
         // Position 3 is inside the field at 2..4, so it comes back as 4, the field's end, and the
         // new field gets index 2.
         int position = 3;
         const int index = l.InsertField(position, l.NewField(*Serial("S1"), true));
         return std::to_string(index) + " at " + std::to_string(position);
     },
     "2 at 4", "\"ab\" {P:P1} {S:S1} \"cd\""},
    // ---- deleting
    {"a character of a run", RunFieldRun,
     [](CTextElementList& l) {
         // The answer is found, the span still to go in the window, and whether a new size is
         // needed. A plain character leaves an empty span.
         const auto d = l.DeleteAt(0);
         return std::to_string(d.found) + " " + Span(d.window) + " " + std::to_string(d.resize);
     },
     "1 0..0 0", "\"b\" {P:P1} \"cd\""},
    {"a character of a field takes the field and the rest of it in the window", RunFieldRun,
     [](CTextElementList& l) {
         // The field has two characters. One is the deleted character itself, so one is left for
         // the window to remove, at 2..3.
         const auto d = l.DeleteAt(3);
         return std::to_string(d.found) + " " + Span(d.window) + " " + std::to_string(d.resize);
     },
     "1 2..3 0", "\"ab\" \"cd\""},
    {"a line break asks for a new size", TwoLines,
     [](CTextElementList& l) {
         // The break leaves no rest, but a line has gone, so resize is set. The runs on both sides
         // stay two elements.
         const auto d = l.DeleteAt(2);
         return std::to_string(d.found) + " " + Span(d.window) + " " + std::to_string(d.resize);
     },
     "1 2..2 1", "\"ab\" \"cd\""},
    {"behind the end nothing goes", RunFieldRun,
     [](CTextElementList& l) { return std::to_string(l.DeleteAt(6).found); }, "0", "\"ab\" {P:P1} \"cd\""},
    {"a range ending inside a field takes the field's rest", RunFieldRun,
     [](CTextElementList& l) { return Span(l.DeleteRange(1, 3)); }, "1..2", "\"a\" \"cd\""},
    {"a range starting inside a field takes the field's front", RunFieldRun,
     [](CTextElementList& l) { return Span(l.DeleteRange(3, 5)); }, "2..3", "\"ab\" \"d\""},
    {"a range given backwards", RunFieldRun, [](CTextElementList& l) { return Span(l.DeleteRange(5, 3)); }, "2..3",
     "\"ab\" \"d\""},
    {"a range over runs only", TwoLines, [](CTextElementList& l) { return Span(l.DeleteRange(1, 4)); }, "1..1",
     "\"a\" \"d\""},
    // ---- formats over a range
    {"a height inside a run parts it in three", [] { return Of(TextRun("abcd")); },
     [](CTextElementList& l) {
         // Applying a height also makes it the current one, which the answer checks; text typed
         // next would take it.
         l.ApplyHeight(1, 3, 3.0f);
         return std::to_string(static_cast<int>(l.CurrentHeight()));
     },
     "3", "\"a\" \"bc\"@3 \"d\""},
    {"a height over everything reaches the field too", RunFieldRun,
     [](CTextElementList& l) {
         // The short form of a field shows no height, so the field is asked directly.
         l.ApplyHeight(0, 6, 3.0f);
         return std::to_string(static_cast<int>(l.Items()[1]->m_fHeight));
     },
     "3", "\"ab\"@3 {P:P1} \"cd\"@3"},
    {"a height in shown units is stored divided by the scale", [] { return Of(TextRun("ab")); },
     [](CTextElementList& l) {
         // The sign of the scale doesn't count: 6 shown units at a scale of -2 are stored as 3,
         // while the current height still reads 6 in shown units.
         l.SetScale(-2.0f);
         l.ApplyHeight(0, 2, 6.0f);
         return std::to_string(static_cast<int>(l.CurrentHeight()));
     },
     "6", "\"ab\"@3"},
    {"a font over the end of a run parts it in two", [] { return Of(TextRun("abcd")); },
     [](CTextElementList& l) {
         // The range 2..4 ends with the run, so only its start needs a cut. The last "G" of the
         // answer is the current font.
         l.ApplyFont(2, 4, "G", 1);
         return Fonts(l) + " " + l.CurrentFont();
     },
     "F G G", "\"ab\" \"cd\""},
    {"an alignment takes the paragraph of the caret up to its break", TwoLines,
     [](CTextElementList& l) {
         // A break belongs to the paragraph it ends: with the caret at 1, "ab" and the break turn
         // "Right" and "cd" keeps none.
         l.AlignParagraphs(1, 1, "Right");
         return Alignments(l);
     },
     "Right Right -", "\"ab\" | \"cd\""},
    {"an alignment in the last paragraph", TwoLines,
     [](CTextElementList& l) {
         // The last paragraph has no break behind it, so only "cd" changes; the break before it
         // belongs to the first paragraph.
         l.AlignParagraphs(4, 5, "Center");
         return Alignments(l);
     },
     "- - Center", "\"ab\" | \"cd\""},
    {"the format at the caret is the element before it", [] { return Of(TextRun("ab"), TextRun("cd", 3.0f)); },
     [](CTextElementList& l) { return Shown(l.FormatAt(2, 2)) + "|" + Shown(l.FormatAt(3, 3)); }, "F/0 2 |F/0 3 ",
     "\"ab\" \"cd\"@3"},
    {"the format over a selection marks what differs", [] { return Of(TextRun("ab"), TextRun("cd", 3.0f, "G")); },
     [](CTextElementList& l) { return Shown(l.FormatAt(1, 3)) + "|" + Shown(l.FormatAt(0, 2)); }, "/0 -1 |F/0 2 ",
     "\"ab\" \"cd\"@3"},
    // ---- caret and selection over the elements
    {"positions inside a field and on its edges", RunFieldRun,
     [](CTextElementList& l) {
         // Only positions strictly inside count: 3 gives the field's index 1, while the edges 2
         // and 4 give -1.
         return std::to_string(l.FieldAround(3)) + " " + std::to_string(l.FieldAround(2)) + " " +
                std::to_string(l.FieldAround(4));
     },
     "1 -1 -1", "\"ab\" {P:P1} \"cd\""},
    {"the element or field under a position", RunFieldRun,
     [](CTextElementList& l) {
         // With true only fields count. Position 2 is shared, so false gives the run that ends
         // there and true the field that starts there. 7 is past the end at 6, and 5 lies in a
         // run, so both give -1.
         return std::to_string(l.ElementAt(2, false)) + " " + std::to_string(l.ElementAt(2, true)) + " " +
                std::to_string(l.ElementAt(7, false)) + " " + std::to_string(l.ElementAt(5, true));
     },
     "0 1 -1 -1", "\"ab\" {P:P1} \"cd\""},
    {"a caret inside a field snaps to its edges", RunFieldRun,
     [](CTextElementList& l) {
         // The flag picks the edge, false the front and true the back: 3 goes to 2 or 4. Position
         // 1 is in no field and gives -1.
         return std::to_string(l.FieldEdge(3, false)) + " " + std::to_string(l.FieldEdge(3, true)) + " " +
                std::to_string(l.FieldEdge(1, true));
     },
     "2 4 -1", "\"ab\" {P:P1} \"cd\""},
    {"a selection widens to whole fields", RunFieldRun,
     [](CTextElementList& l) {
         // Both ends are changed in place, and the result tells whether either moved. An end
         // inside the field moves outwards, 1..3 to 1..4 and 3..5 to 2..5; 0..2 only touches the
         // field's edge and stays.
         int s = 1;
         int e = 3;
         const bool moved = l.ExpandToFields(s, e);
         int s2 = 3;
         int e2 = 5;
         const bool moved2 = l.ExpandToFields(s2, e2);
         int s3 = 0;
         int e3 = 2;
         const bool moved3 = l.ExpandToFields(s3, e3);
         return std::to_string(moved) + " " + std::to_string(s) + ".." + std::to_string(e) + " " +
                std::to_string(moved2) + " " + std::to_string(s2) + ".." + std::to_string(e2) + " " +
                std::to_string(moved3);
     },
     "1 1..4 1 2..5 0", "\"ab\" {P:P1} \"cd\""},
    {"a copy takes fields whole and runs in part", RunFieldRun,
     [](CTextElementList& l) { return Describe(l.CopyRange(1, 5)) + " / " + Describe(l.CopyRange(0, 2)); },
     "\"b\" {P:P1} \"c\" / \"ab\"", "\"ab\" {P:P1} \"cd\""},
    {"erasing a line break takes a line off the count", TwoLines,
     [](CTextElementList& l) {
         // Starting from a count of 2, erasing the break gives 1. Erasing a run must leave that 1
         // alone, so the count is read between the two calls.
         l.SetLineCount(2);
         l.Erase(1);
         const int afterBreak = l.LineCount();
         l.Erase(0);
         return std::to_string(afterBreak) + " " + std::to_string(l.LineCount());
     },
     "1 1", "\"cd\""},
};

class TextElementListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(TextElementListTest, OperationKeepsListAndLengthsInStep)
{
    const ListCase& c = GetParam();
    CTextElementList list;
    // Set before the elements, as inserted text takes this format. The plain runs have the same
    // one, which is why text can join them.
    list.SetCurrentFormat("F", 0, 2.0f, "");
    list.Assign(c.elements());
    EXPECT_EQ(c.operation(list), c.answer);
    EXPECT_EQ(Describe(list.Items()), c.after);
    // Every position the window has is an element's: the lengths follow the texts.
    int position = 0;
    // Stored lengths must match the texts one by one and add up to the composed text: after "axb",
    // "XY" and "cd" that is 3 + 2 + 2 = 7.
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.LengthAt(i), CTextElementList::Length(*list.Items()[static_cast<std::size_t>(i)])) << i;
        position += list.LengthAt(i);
    }
    EXPECT_EQ(position, static_cast<int>(list.Compose().size()));
    // An empty list has no last element to ask, so its end counts as 0.
    EXPECT_EQ(list.Count() > 0 ? list.EndOf(list.Count() - 1) : 0, position);
}

// GoogleTest wants unique names without blanks or punctuation. Each word gets a capital and the
// rest drops out: "a break inside a run parts it" becomes "ABreakInsideARunPartsIt". Two cases
// whose texts differ only in punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<ListCase>& info)
{
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p != 0; ++p) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, TextElementListTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace element_list_test

// The list is a copy of what it is given: the given elements stay as they are.
TEST(TextElementListCopies, AssignTakesCopies)
{
    Elements given = element_list_test::RunFieldRun();
    CTextElementList list;
    list.Assign(given);
    ASSERT_EQ(list.Count(), 3);
    // A different address but the same description: the list has its own element, not a shared
    // one.
    EXPECT_NE(list.Items()[1].get(), given[1].get());
    EXPECT_EQ(Describe(list.Items()), Describe(given));
    // 0..6 is the whole text, so the list ends up empty while the given elements must not change.
    list.DeleteRange(0, 6);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(Describe(given), "\"ab\" {P:P1} \"cd\"");
}
