/*
 * Checks the text functions behind the variable control without a connection: offsets typed by a
 * user into the stored form, stored values back into shown text, and the controller's replies and
 * change reports into values, maps and readable lines. Tables of input and expected result carry
 * most tests, and SCOPED_TRACE names the row that failed. The stored form of six columns, each
 * four characters wide, links them: parsing writes it, rendering and StoredHours read it, and the
 * list reader passes it on unchanged.
 */
#include "server/variablecontrol/VariableText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/lists/CPropertyMapList.h"

namespace {

namespace vt = qx::vartext;
using Map = std::map<std::string, std::string, std::less<>>;

// StepFirst is false for an empty list, so the do-while runs only when a current map exists. The
// walk moves the list's own cursor to its end.
std::vector<Map> VariableMaps(CPropertyMapList& list)
{
    std::vector<Map> maps;
    if (list.StepFirst()) {
        do
            maps.push_back(list.GetCurrent()->GetValues());
        while (list.Next());
    }
    return maps;
}

// The number must fit a column of four characters, which gives the limits -999 and 9999. Case and
// extra blanks around the number and unit do not matter.
TEST(VariableTextTest, OffsetsParseToTheStoredForm)
{
    struct Row {
        bool date;
        const char* text;
        int hours;
        const char* stored;  // or the error text
        bool ok;
    };
    // Columns have no separator, so a full one touches its neighbour: 9999 days after 0 hours
    // reads "   09999". A number too long for any integer column is also out of range rather than
    // wrapped. "2 weeks" is refused although rendering produces that very text, and a missing
    // number or unit is a format error.
    const Row rows[] = {
        {true, "14 days", 6, "   0   0   6  14   0   0", true},
        {true, "15 days", 0, "   0   0   0  15   0   0", true},
        {true, " 3   Months", 0, "   0   0   0   0   3   0", true},
        {true, "-2 YEARS", 0, "   0   0   0   0   0  -2", true},
        {true, "9999 days", 0, "   0   0   09999   0   0", true},
        {true, "-999 days", 0, "   0   0   0-999   0   0", true},
        {true, "-1000 days", 0, "value out of range", false},
        {true, "10000 days", 0, "value out of range", false},
        {true, "99999999999999 days", 0, "value out of range", false},
        {true, "2 weeks", 0, "<days|months|years> expected", false},
        {true, "5", 0, "Invalid format of value", false},
        {true, "days", 0, "Invalid format of value", false},
        {true, "", 0, "Invalid format of value", false},
        {false, "15 min", 0, "   0  15   0   0   0   0", true},
        {false, "-999 sec", 0, "-999   0   0   0   0   0", true},
        {false, "2 Hours", 0, "   0   0   2   0   0   0", true},
        {false, "10001 sec", 0, "value out of range", false},
        {false, "5 days", 0, "<sec|min|hours> expected", false},
        {false, "x sec", 0, "Invalid format of value", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Only the date parser takes hours, which it puts unchanged into the third column; a time
        // offset sets that column itself.
        const vt::Parsed parsed = row.date ? vt::ParseDateOffset(row.text, row.hours) : vt::ParseTimeOffset(row.text);
        EXPECT_EQ(parsed.ok(), row.ok);
        EXPECT_EQ(row.ok ? parsed.stored : parsed.error, row.stored);
    }
}

// Each letter looks only at its own columns: D at days, months and years, T at seconds, minutes
// and hours. A date with just 5 seconds set therefore shows "0 days". Days that divide by 7 are
// shown as weeks, so 14 gives "2 weeks" and 15 stays "15 days".
TEST(VariableTextTest, RenderShowsTheFirstNonZeroField)
{
    struct Row {
        char letter;
        const char* value;
        const char* name;
        const char* shown;  // null: none
    };
    // A name is placed before the value with a colon. The last three rows give no text: a letter
    // that is not rendered, too few columns, and a column that is no number.
    const Row rows[] = {
        {'D', "   0   0   6  14   0   0", "", "DateOffset: 2 weeks"},
        {'D', "   0   0   0  15   0   0", "", "DateOffset: 15 days"},
        {'D', "   0   0   0   0  -3   0", "", "DateOffset: -3 months"},
        {'D', "   0   0   0   0   0   2", "", "DateOffset: 2 years"},
        {'D', "   5   0   0   0   0   0", "", "DateOffset: 0 days"},
        {'D', "   0   0   0  14   0   0", "v", "DateOffset: v:2 weeks"},
        {'T', "   0  15   0   0   0   0", "", "TimeOffset: 15 min"},
        {'T', "-999   0   0   0   0   0", "", "TimeOffset: -999 sec"},
        {'T', "   0   0   3   0   0   0", "", "TimeOffset: 3 hours"},
        {'T', "   0   0   0   9   0   0", "", "TimeOffset: 0 sec"},
        {'P', "  hi", "", "Prompt:  hi"},
        {'S', "42", "n", "Serial:n:42"},
        {'L', "logo1", "", "Logo:logo1"},
        {'C', "x", "", nullptr},
        {'D', "    ", "", nullptr},
        {'D', "   0   0   0  xx   0   0", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const auto shown = vt::Render(row.letter, row.value, row.name);
        ASSERT_EQ(shown.has_value(), row.shown != nullptr);
        // The value is read only if there is one; rows expecting none end here.
        if (shown) {
            EXPECT_EQ(*shown, row.shown);
        }
    }
}

// Two layouts are accepted: the letter directly after the value, as in "...0D:", or a colon
// between them, as in "2:hi:P:".
TEST(VariableTextTest, ValueTextReadsLengthValueAndLetter)
{
    const auto reply = vt::ReadValueText("24:   0   0   6  14   0   0D:");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "   0   0   6  14   0   0");
    EXPECT_EQ(reply->letter, 'D');
    const auto entry = vt::ReadValueText("2:hi:P:");  // the variable list's form
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value, "hi");
    EXPECT_EQ(entry->letter, 'P');
    // A value shorter than its slot, as the controller and the variable list write it.
    const struct {
        const char* text;
        const char* value;
        // When the value does not fill its slot, the colon just before the letter ends it. In
        // "5:a::P:" the value is therefore "a:", with its own colon kept.
        char letter;
    } shortValues[] = {{"7:0043:S:", "0043", 'S'}, {"5::P:", "", 'P'}, {"5:a::P:", "a:", 'P'}, {"0::C:", "", 'C'}};
    for (const auto& c : shortValues) {
        SCOPED_TRACE(c.text);
        const auto read = vt::ReadValueText(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->value, c.value);
        EXPECT_EQ(read->letter, c.letter);
    }
    // A value may be shorter than its slot but not longer, so "3:hello:P:" fails. The letter and
    // the closing colon are both required.
    for (const char* bad : {"", "5:hi", "2:hi", "x:hiP:", "-1:P:", "3:hello:P:", "2:hi::", "7:0043:S"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(vt::ReadValueText(bad));
    }
    // The hours are the third column, here 6; a text that ends before that column gives none.
    EXPECT_EQ(vt::StoredHours("   0   0   6  14   0   0"), 6);
    EXPECT_FALSE(vt::StoredHours("   0"));
}

// The third entry has name and value lengths of 0, and its map then lacks both keys instead of
// holding empty strings. The D and C entries carry nine user date numbers; P has none, so the next
// entry follows at once.
TEST(VariableTextTest, ListReadsEntriesAndUserDates)
{
    CPropertyMapList list;
    std::vector<std::string> errors;
    EXPECT_TRUE(vt::ReadList("VNameListT:3:1:v24:   0   0   6  14   0   0D:1:2:3:4:5:6:7:8:9:1:p2:hiP:"
                             "0:0:C:4:5:6:7:8:9:1:2:3:",
                             list, errors));
    EXPECT_TRUE(errors.empty());
    const std::vector<Map> expected{
        {{"Name", "v"}, {"Type", "DateOffset"}, {"UserDate", "1:2:3:4:5:6:7:8:9"}, {"Value", "   0   0   6  14   0   0"}},
        {{"Name", "p"}, {"Type", "Prompt"}, {"Value", "hi"}},
        {{"Type", "ShiftCode"}, {"UserDate", "4:5:6:7:8:9:1:2:3"}},
    };
    EXPECT_EQ(VariableMaps(list), expected);
}

// The result and the error list are independent: a user date cut short adds an error but still
// returns true, while a bad length returns false. A count of zero or below is a valid empty list;
// a missing count is an error.
TEST(VariableTextTest, ListFaultsKeepEarlierMaps)
{
    struct Row {
        const char* text;
        bool result;
        std::size_t maps;
        std::size_t errors;
    };
    const Row rows[] = {
        {"VNameListT:0:", true, 0, 0},
        {"VNameListT:-1:", true, 0, 0},
        {"VNameListT:", false, 0, 1},
        {"VNameListT:2:1:p2:hiP:1:q9:hi", false, 2, 1},    // a length past the end
        {"VNameListT:1:1:v1:1T:1:2:", true, 1, 1},          // user date cut short
        {"VNameListT:1:1:x2:hiQ:", true, 1, 0},             // unknown letter
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CPropertyMapList list;
        std::vector<std::string> errors;
        EXPECT_EQ(vt::ReadList(row.text, list, errors), row.result);
        EXPECT_EQ(static_cast<std::size_t>(list.GetCount()), row.maps);
        EXPECT_EQ(errors.size(), row.errors);
        for (const auto& error : errors)
            EXPECT_EQ(error, "Invalid format of value");
    }
    CPropertyMapList list;
    std::vector<std::string> errors;
    // An unknown letter is no fault. The map is kept and its type says "unknown".
    vt::ReadList("VNameListT:1:1:x2:hiQ:", list, errors);
    std::string type;
    ASSERT_TRUE(list.StepFirst());
    EXPECT_TRUE(list.GetValue("Type", type));
    EXPECT_EQ(type, "unknown");
}

TEST(VariableTextTest, ChangeReportsNameTheirTypes)
{
    // Only the letter at the start of a line is replaced, and an unknown one such as X stays. A
    // line that opens with a bar also gets one after its newline, so two such lines in a row show
    // "||". A missing last newline is added.
    const std::pair<const char*, const char*> rows[] = {
        {"D:a:1\n|T:b:2\n", "Date:a:1\n|Time:b:2\n|"},
        {"D:a:1\nP:b:x y\n", "Date:a:1\nPrompt:b:x y\n"},
        {"L:l:1\n|S:s:2\n|X:x:3\n", "Logo:l:1\n|Serial:s:2\n||X:x:3\n|"},
        {"", ""},
        {"|", "|"},
        {"D:a:1", "Date:a:1\n"},
    };
    for (const auto& [report, rewritten] : rows) {
        SCOPED_TRACE(report);
        EXPECT_EQ(vt::RewriteChangeReport(report), rewritten);
    }
}

TEST(VariableTextTest, SettableTypesIgnoreCase)
{
    for (const char* word : {"Logo", "serial", "PROMPT", "dateoffset", "TimeOffset"})
        EXPECT_TRUE(vt::IsSettableType(word)) << word;
    // The whole word must match, so "Date", the name used in change reports, is not accepted for
    // "DateOffset".
    for (const char* word : {"ShiftCode", "", "Date", "Prompts"})
        EXPECT_FALSE(vt::IsSettableType(word)) << word;
}

}  // namespace
