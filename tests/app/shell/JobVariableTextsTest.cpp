// The job panel's variable and placement texts: how stored offsets show, the value texts the
// panel writes, the remote list pieces and reader, the "JobPosition" text.
#include <gtest/gtest.h>

#include <clocale>

#include "app/shell/internal/JobVariableTexts.h"

namespace jt = qx::shell::jobtext;

namespace {

// The stored form: "%4d" six times, seconds first.
std::string Stored(int seconds, int minutes, int hours, int days, int months, int years)
{
    // Values of up to four places fill 24 characters: Stored(0, 0, 0, 14, 0, 0) has 14 in its
    // fourth field, the days. snprintf cuts off whatever would not fit.
    char text[64];
    std::snprintf(text, sizeof text, "%4d%4d%4d%4d%4d%4d", seconds, minutes, hours, days, months, years);
    return text;
}

// Days become weeks only when they divide by seven: 14 shows as 2 weeks, 10 stays 10 days. Zero
// stays in days for a date and in hours for a time. For times the smallest unit that is set wins,
// so 7 seconds with 5 minutes shows 7 seconds. Text that cannot be read shows zero in the same
// default unit.
TEST(JobVariableTexts, StoredOffsetsShowInTheirLargestWholeUnit)
{
    const struct {
        std::string value;
        bool date;
        int unit;
        int amount;
    } cases[] = {
        {Stored(0, 0, 0, 14, 0, 0), true, jt::kWeeks, 2},
        {Stored(0, 0, 0, -21, 0, 0), true, jt::kWeeks, -3},
        {Stored(0, 0, 0, 10, 0, 0), true, jt::kDays, 10},
        {Stored(0, 0, 0, 0, 0, 0), true, jt::kDays, 0},
        {Stored(0, 0, 0, 0, 3, 0), true, jt::kMonths, 3},
        {Stored(0, 0, 0, 0, 0, -2), true, jt::kYears, -2},
        {Stored(0, 5, 0, 0, 0, 0), false, jt::kMinutes, 5},
        {Stored(7, 5, 0, 0, 0, 0), false, jt::kSeconds, 7},
        {Stored(0, 0, 0, 0, 0, 0), false, jt::kHours, 0},
        {Stored(0, 0, 12, 0, 0, 0), false, jt::kHours, 12},
        {"garbage", true, jt::kDays, 0},
        {"", false, jt::kHours, 0},
    };
    for (const auto& c : cases) {
        const jt::ShownAmount shown = c.date ? jt::ShowDateOffset(c.value) : jt::ShowTimeOffset(c.value);
        EXPECT_EQ(shown.unit, c.unit) << "'" << c.value << "'";
        EXPECT_EQ(shown.amount, c.amount) << "'" << c.value << "'";
    }
}

// Weeks are written as days, so 2 weeks become "14 days", and 143 weeks are refused just as 1000
// days are, being 1001 days. Months run from -12 to 240 here, and 25 years are refused. The check
// flag reaches only the time offsets: without it 1000 seconds pass, but a unit beyond hours is
// still refused.
TEST(JobVariableTexts, EditedAmountsBecomeValueTextsWithinTheJobLimits)
{
    const struct {
        bool date;
        std::string amount;
        int unit;
        bool check;
        const char* text;  // nullptr: refused
    } cases[] = {
        {true, "2", jt::kWeeks, true, "DateOffset: 14 days"},
        {true, "3", jt::kYears, true, "DateOffset: 3 years"},
        {true, "-12", jt::kMonths, true, "DateOffset: -12 months"},
        {true, "240", jt::kMonths, true, "DateOffset: 240 months"},
        {true, "999", jt::kDays, true, "DateOffset: 999 days"},
        {true, "1000", jt::kDays, true, nullptr},
        {true, "25", jt::kYears, true, nullptr},
        {true, "241", jt::kMonths, true, nullptr},
        {true, "-13", jt::kMonths, true, nullptr},
        {true, "143", jt::kWeeks, true, nullptr},
        {false, "5", jt::kMinutes, true, "TimeOffset: 5 min"},
        {false, "-99", jt::kSeconds, true, "TimeOffset: -99 sec"},
        {false, "999", jt::kHours, true, "TimeOffset: 999 hours"},
        {false, "1000", jt::kSeconds, true, nullptr},
        {false, "1000", jt::kSeconds, false, "TimeOffset: 1000 sec"},
        {false, "-100", jt::kMinutes, true, nullptr},
        {false, "5", 3, false, nullptr},
    };
    for (const auto& c : cases) {
        // The starting text proves that a refused amount empties the result instead of leaving the
        // old text in it.
        std::string text = "old";
        const bool accepted = c.date ? jt::DateOffsetValue(c.amount, c.unit, text)
                                     : jt::TimeOffsetValue(c.amount, c.unit, c.check, text);
        EXPECT_EQ(accepted, c.text != nullptr) << c.amount << " unit " << c.unit;
        EXPECT_EQ(text, c.text ? c.text : "") << c.amount << " unit " << c.unit;
    }
}

// Leading blanks and a sign are accepted and reading stops at the first other character, so " -7x"
// gives -7. Text without digits gives 0, and numbers beyond the int range stop at its ends.
TEST(JobVariableTexts, LeadingIntReadsAsTheCLibraryAndSaturates)
{
    const std::pair<std::string, int> cases[] = {{"42", 42},        {" -7x", -7}, {"+3", 3},   {"x", 0},
                                                 {"", 0},           {"-", 0},     {"99999999999", INT_MAX},
                                                 {"-99999999999", INT_MIN}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(jt::LeadingInt(text), value) << text;
}

// Each piece starts with a colon, so pieces can be strung together behind a count. A prompt
// carries its length in bytes, since it may hold colons itself: the single letter in the "P1" case
// takes two bytes in UTF-8 and is announced as 2.
TEST(JobVariableTexts, ListPiecesGiveAmountAndUnitWordAndPromptBytes)
{
    const struct {
        std::string type, name, value;
        const char* piece;  // nullptr: not carried
    } cases[] = {
        {"DateOffset", "D1", Stored(0, 0, 0, 14, 0, 0), ":DateOffset:D1:14:days"},
        {"DateOffset", "D1", Stored(0, 0, 0, 0, 3, 0), ":DateOffset:D1:3:months"},
        {"DateOffset", "D1", Stored(0, 0, 0, 0, 0, 0), ":DateOffset:D1:0:days"},
        {"TimeOffset", "T1", Stored(0, 5, 0, 0, 0, 0), ":TimeOffset:T1:5:min"},
        {"TimeOffset", "T1", Stored(0, 0, -4, 0, 0, 0), ":TimeOffset:T1:-4:hours"},
        // A value already in the amount-and-word form is split at the word.
        {"DateOffset", "D1", "3 days", ":DateOffset:D1:3:days"},
        {"Serial", "S1", "00042", ":Serial:S1:00042"},
        {"Prompt", "P1", "\xC3\xA4", ":Prompt:P1:2:\xC3\xA4"},
        {"Prompt", "P1", "", ":Prompt:P1:0:"},
        {"Logo", "L1", "L1", nullptr},
    };
    for (const auto& c : cases) {
        std::string piece;
        EXPECT_EQ(jt::VariableListPiece(c.type, c.name, c.value, piece), c.piece != nullptr) << c.type;
        // For a type that is not carried only the answer counts; what piece holds then is left
        // open.
        if (c.piece) {
            EXPECT_EQ(piece, c.piece);
        }
    }
}

TEST(JobVariableTexts, ListReaderSkipsEmptyPiecesAndTakesBytesAsTheyAre)
{
    // The leading colons and the double one after "Serial" make empty pieces, which Next passes
    // over.
    jt::ListReader reader("::Prompt:P1:5:a:b:c:Serial::S1:42");
    std::string piece, bytes;
    ASSERT_TRUE(reader.Next(piece));
    EXPECT_EQ(piece, "Prompt");
    ASSERT_TRUE(reader.Next(piece));
    EXPECT_EQ(piece, "P1");
    ASSERT_TRUE(reader.Next(piece));
    EXPECT_EQ(piece, "5");
    // Take starts right behind the colon that ended "5" and counts bytes, so the colons inside the
    // prompt do not split it.
    ASSERT_TRUE(reader.Take(5, bytes));
    EXPECT_EQ(bytes, "a:b:c");
    std::vector<std::string> rest;
    while (reader.Next(piece))
        rest.push_back(piece);
    EXPECT_EQ(rest, (std::vector<std::string>{"Serial", "S1", "42"}));
    // At the end of the text even a single byte is refused.
    EXPECT_FALSE(reader.Take(1, bytes));

    jt::ListReader shortText("Prompt:P1:9:abc");
    // Passes the type, the name and the announced length, leaving three bytes where nine are asked
    // for.
    for (int i = 0; i < 3; ++i)
        shortText.Next(piece);
    EXPECT_FALSE(shortText.Take(9, bytes));
}

TEST(JobVariableTexts, PlacementTextReadsAllFiveFieldsInTheCForm)
{
    // Numbers in records keep the C form under any locale.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the text that the pointer refers to.
    const std::string saved = old ? old : "C";
    // German writes a decimal comma, so a reader that follows the locale would stop at the point
    // in 90.5. If the locale is not installed, the call changes nothing and the cases have to hold
    // all the same.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Text behind the fifth field is ignored, but a missing field, a rotation that is not a number
    // or a decimal comma refuses the whole text.
    const struct {
        std::string text;
        bool read;
        jt::Placement placement;
    } cases[] = {
        {"x=15000,y=-25000,r=90,sx=1,sy=1", true, {15000, -25000, 90.0f, 1.0f, 1.0f}},
        {"x=15000,y=-25000,r=90.500000,sx=1.5,sy=0.5 trailing", true, {15000, -25000, 90.5f, 1.5f, 0.5f}},
        {"x= 7,y=+8,r=-1.25,sx=2,sy=3", true, {7, 8, -1.25f, 2.0f, 3.0f}},
        {"x=15000,y=-25000,r=90,sx=1", false, {}},
        {"x=1,y=2,r=nan,sx=1,sy=1", false, {}},
        {"x=1,y=2,r=9,0,sx=1,sy=1", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        // Values unlike any in the cases show that a refused text leaves the five fields alone,
        // including those in front of the bad one.
        jt::Placement placement{1, 2, 3.0f, 4.0f, 5.0f};
        EXPECT_EQ(jt::ReadPlacement(c.text, placement), c.read) << c.text;
        const jt::Placement expected = c.read ? c.placement : jt::Placement{1, 2, 3.0f, 4.0f, 5.0f};
        EXPECT_EQ(placement.x, expected.x) << c.text;
        EXPECT_EQ(placement.y, expected.y) << c.text;
        EXPECT_FLOAT_EQ(placement.rotation, expected.rotation) << c.text;
        EXPECT_FLOAT_EQ(placement.scaleX, expected.scaleX) << c.text;
        EXPECT_FLOAT_EQ(placement.scaleY, expected.scaleY) << c.text;
    }
    // Written while the comma locale is still set: whole numbers come without decimals, and 12.5
    // keeps its point.
    EXPECT_EQ(jt::PlacementText({15000, -25000, 90.0f, 1.0f, 1.0f}), "x=15000,y=-25000,r=90,sx=1,sy=1");
    EXPECT_EQ(jt::PlacementText({10, 0, 12.5f, 1.0f, 0.25f}), "x=10,y=0,r=12.5,sx=1,sy=0.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
