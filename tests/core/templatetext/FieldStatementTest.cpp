/*
 * Parses short statement texts that hold date, time, prompt, serial and shift fields, and checks
 * the field objects, drawing records and error codes that come out. The fixture owns one database
 * with a test font. Parse runs a text through a new CParser and hands back the live reader, Fields
 * and Records read the results off it, and ErrorOf handles texts that must fail. Field pointers
 * belong to the reader, so it has to stay in scope while they are inspected. The later tests go
 * beyond single fields to fields that share a text line and fields that feed a composite barcode.
 */
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/STLpIntVector.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using qx::test::TryParse;

namespace {

// A database whose default font has a stroke glyph for every printable ASCII
// character: advance 600, cell height 1000.
class FieldStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The font must be in the database before a text is parsed, since the same field
        // statements end in kErrFont without one. A fatal assertion in SetUp also keeps the test
        // body from running.
        font = qx::test::AddTickFont(db);
        ASSERT_NE(font, nullptr);
    }

    // Parses and expects success; the reader stays for inspection.
    std::unique_ptr<CParser> Parse(const std::string& text)
    {
        // The parser gets a bare character pointer, so the text is copied to a heap string that
        // lives as long as the fixture. Holding the strings through unique_ptr keeps their
        // addresses fixed: in a vector of plain strings, growth could move a short string's
        // characters and leave an earlier reader with a dangling pointer.
        texts.push_back(std::make_unique<std::string>(text));
        const std::string& kept = *texts.back();
        auto reader = std::make_unique<CParser>(&db, kept.c_str(), static_cast<int>(kept.size()));
        auto outcome = TryParse(*reader);
        // The streamed part is evaluated only when the expectation fails, so the error is
        // dereferenced only when there is one. The failure is not fatal: the reader is still
        // returned and the calling test goes on.
        EXPECT_FALSE(outcome.error) << text << ": code " << outcome.error->code << " column "
                                    << outcome.error->column;
        return reader;
    }
    // Parses a text that should fail and returns its error code, or nullopt if it parsed after
    // all, which then matches no expected code. The database may be null, which is how the case
    // without a font is made.
    std::optional<int> ErrorOf(const std::string& text, CPerDatabase* database)
    {
        // The reader is local and the caller's text outlives it, so no kept copy is needed as in
        // Parse.
        CParser reader(database, text.c_str(), static_cast<int>(text.size()));
        auto outcome = TryParse(reader);
        // After a failure both lists must be null, not merely empty: nothing built before the
        // error may remain.
        EXPECT_EQ(reader.GetDynamicList(), nullptr) << text;
        EXPECT_EQ(reader.GetPathList(), nullptr) << text;
        if (!outcome.error)
            return std::nullopt;
        return outcome.error->code;
    }

    // Collects the fields in list order as borrowed pointers. A reader without a field list gives
    // an empty vector, so tests can assert on the size without a null check.
    static std::vector<PDynamic*> Fields(const CParser& r)
    {
        std::vector<PDynamic*> out;
        if (auto* list = r.GetDynamicList())
            for (auto& f : *list)
                out.push_back(f.get());
        return out;
    }
    // Counts a field's drawing records; a field without a path list counts as zero, as for
    // Date(dn) when no day names are set.
    static int Records(const PDynamic& f) { return f.GetPaths() ? f.GetPaths()->Count() : 0; }

    CPerDatabase db;
    CCFont* font = nullptr;
    std::vector<std::unique_ptr<std::string>> texts;
};

// One row of the date and time table: the text to parse, the expected type letter, the name (null
// when the statement gives none), the item codes in order and the number of records.
struct DateCase {
    const char* text;
    char kind;
    const char* name;
    std::vector<int> items;
    int records;
};

TEST_F(FieldStatementTest, DateAndTimeFormatsMakeItemsAndRecords)
{
    // Items and records are counted apart because they can differ. With the day names Mo and Tu,
    // dn gives {3, 3, 39}, one 3 for each of two characters, but only 2 records. In the year and
    // month row the names take 4 and 3 characters and the dot one, so 10 items give 8 records. The
    // last row goes the other way, with 13 items and 14 records.
    const DateCase cases[] = {
        {"Date(dd.mm.yyyy,\"d1\")", 'D', "d1", {1, 0, 34, 10, 9, 34, 16, 15, 14, 13}, 10},
        {"DATE(dd|.|mm|.|yyyy|,\"d1\")", 'D', "d1", {1, 0, 34, 10, 9, 34, 16, 15, 14, 13}, 10},
        {"Date(d/m/y-jul ww w x)", 'D', nullptr, {2, 0, 37, 11, 9, 37, 13, 36, 20, 19, 18, 35, 5, 4, 35, 6, 4, 35, 7}, 19},
        {"Date(yyy yy)", 'D', nullptr, {15, 14, 13, 35, 14, 13}, 6},
        {"Date(dn)", 'D', nullptr, {}, 0},
        {"SetDay(\"days:Mo:Tu:\") Date(dn)", 'D', nullptr, {3, 3, 39}, 2},
        {"SetYear(\"yr:MMXX:\") SETMONTH(\"m:Jan:\") Date(yn.mn)", 'D', nullptr, {17, 17, 17, 17, 39, 34, 12, 12, 12, 39}, 8},
        {"Time(hh:mm)", 'T', nullptr, {28, 27, 38, 25, 24}, 5},
        {"time(h:m:s ha a,\"t\")", 'T', "t", {29, 27, 38, 26, 24, 38, 23, 21, 35, 32, 30, 35, 33}, 14},
    };
    for (const DateCase& c : cases) {
        // Puts the statement text into the message of any failure below, since the assertions are
        // shared by all rows.
        SCOPED_TRACE(c.text);
        auto r = Parse(c.text);
        auto fields = Fields(*r);
        ASSERT_EQ(fields.size(), 1u);
        auto* date = dynamic_cast<CDate*>(fields[0]);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->GetType(), c.kind);
        // EXPECT_STREQ treats null as equal only to null, so a row with a null name fails if the
        // field has an empty name instead.
        EXPECT_STREQ(date->GetName(), c.name);
        EXPECT_EQ(std::vector<int>(date->GetItems(), date->GetItems() + date->GetItemCount()), c.items);
        EXPECT_EQ(Records(*date), c.records);
        EXPECT_NE(date->GetUuid(), nullptr);
    }
}

TEST_F(FieldStatementTest, NameListsAndTheirPendingNames)
{
    // The part before the first colon names the list and may be empty, as in the SetDay text here.
    // Each entry counts only once its own closing colon is there.
    auto r = Parse("SetDay(\":Mo:Tu\") Date(dn) SetWday(\"wd:Monday:Di:\") Date(xn) Date(xn)");
    auto fields = Fields(*r);
    ASSERT_EQ(fields.size(), 3u);
    auto& unnamed = dynamic_cast<CDate&>(*fields[0]);
    // Index 0 holds the day names and index 1, used further down, the weekday names.
    ASSERT_NE(unnamed.GetNames(0), nullptr);
    EXPECT_EQ(*unnamed.GetNames(0), (std::vector<std::string>{"Mo"}));  // "Tu" lacks its ':'
    EXPECT_EQ(unnamed.GetDayFormatName(), nullptr);
    auto& named = dynamic_cast<CDate&>(*fields[1]);
    EXPECT_STREQ(named.GetWeekdayFormatName(), "wd");
    // The width is that of the longest entry: Monday has 6 characters and Di has 2, so the field
    // gets 6 records whichever name is shown.
    EXPECT_EQ(named.GetNameWidth(1), 6);
    EXPECT_EQ(Records(named), 6);
    // The list stays for later dates; its name went with the first.
    auto& later = dynamic_cast<CDate&>(*fields[2]);
    EXPECT_EQ(later.GetWeekdayFormatName(), nullptr);
    ASSERT_NE(later.GetNames(1), nullptr);
    EXPECT_EQ(later.GetNames(1)->size(), 2u);
}

TEST_F(FieldStatementTest, OffsetsAndDayChange)
{
    // The letter m means months in a Date and minutes in a Time. A second offset argument adds to
    // the first instead of clearing it, so the Time field keeps its 5 minutes next to -2 hours.
    auto r = Parse("Date(dd,offset=1w3d5d,o=2m-1y,daychange=6,\"n\") Time(hh,offset=5m,offset=-2h,u=\"t1\")");
    auto fields = Fields(*r);
    ASSERT_EQ(fields.size(), 2u);
    const CDateOffset& d = dynamic_cast<CDate&>(*fields[0]).GetOffsets();
    EXPECT_EQ(d.weeks, 1);
    EXPECT_EQ(d.days, 5);  // a later pair of a unit replaces the earlier one
    EXPECT_EQ(d.months, 2);
    EXPECT_EQ(d.years, -1);
    // daychange=6 is stored as an hour offset with the sign turned: the day then changes at 6:00,
    // so 05:59 still counts as the day before.
    EXPECT_EQ(d.hours, -6);
    EXPECT_STREQ(fields[0]->GetName(), "n");
    const CDateOffset& t = dynamic_cast<CDate&>(*fields[1]).GetOffsets();
    EXPECT_EQ(t.minutes, 5);
    EXPECT_EQ(t.hours, -2);
    EXPECT_EQ(t.days, 0);
    EXPECT_STREQ(fields[1]->GetUuid(), "t1");

    // Values at or near the accepted limits. 1428 weeks are 9996 days, within the 9999 that the d
    // unit takes, and -142 weeks are -994 days. The failing table holds the other side: 10000d and
    // -143w, which is -1001 days. A Date takes 1000 items and a Time 100; one more is refused.
    auto edge = Parse("Date(dd,offset=1428w) Date(dd,offset=-142w9999d-999m) Date(" + std::string(1000, '.') +
                      ") Time(" + std::string(100, '/') + ")");
    auto limits = Fields(*edge);
    ASSERT_EQ(limits.size(), 4u);
    EXPECT_EQ(dynamic_cast<CDate&>(*limits[2]).GetItemCount(), 1000);
    EXPECT_EQ(dynamic_cast<CDate&>(*limits[3]).GetItemCount(), 100);
}

TEST_F(FieldStatementTest, MalformedFieldStatementsFailAndLeaveNothing)
{
    struct Case {
        std::string text;
        int code;
    };
    // The code tells which check stopped the parse, so the order of checks matters too.
    // Time(hh:mm:ss followed by 93 colons makes 8 + 93 = 101 items, one over the limit. In the
    // Shift rows, going from weekday 2 back to 1 gives kErrShiftWeekday whether the time falls or
    // rises, so the weekday is judged ahead of the time. Two prompts with one name clash here
    // because their lengths are 5 and 6.
    const Case cases[] = {
        {"Date(dd,offset=2000w)", CParser::kErrUid},
        {"Date(dd,offset=-143w)", CParser::kErrUid},
        {"Date(dd,offset=10000d)", CParser::kErrUid},
        {"Date(dd,offset=1q)", CParser::kErrUid},
        {"Date(q)", CParser::kErrUid},
        {"Date(j)", CParser::kErrUid},
        {"Date(dd,foo)", CParser::kErrUid},
        {"Date(dd,5)", CParser::kErrUid},
        {"Date(dd,uid\"x\")", CParser::kErrArgument},
        {"Date(dd,daychange)", CParser::kErrArgument},
        {"Date(dd", CParser::kErrParenthesis},
        {"Date(dd,\"a\" \"b\")", CParser::kErrParenthesis},
        {"Date(" + std::string(1001, '.') + ")", CParser::kErrUid},
        {"Time(" + std::string(101, '.') + ")", CParser::kErrUid},
        {"Time(hh:mm:ss" + std::string(93, ':') + ")", CParser::kErrUid},
        {"Time(d)", CParser::kErrUid},
        {"Time(hh,offset=5d)", CParser::kErrUid},
        {"Time(hh,offset=)", CParser::kErrArgument},
        {"Time(hh,daychange=1)", CParser::kErrUid},
        {"Prompt(0,\"x\")", CParser::kErrBelowMinimum},
        {"Prompt(513,\"x\")", CParser::kErrAboveMaximum},
        {"Prompt(5,\"ab\",1)", CParser::kErrString},
        {"Prompt(5 \"x\")", CParser::kErrComma},
        {"Prompt(5,x)", CParser::kErrString},
        {"Prompt(5,\"x\",\"n\",3)", CParser::kErrArgument},
        {"Prompt(5,\"x\"", CParser::kErrParenthesis},
        {"Prompt(4,\"0a1b\",\"p\",0,ON)", CParser::kErrDynamic},
        {"Prompt(5,\"a\",\"n\") Serial(\"1\",\"9\",1,1,zero,0,9,\"n\")", CParser::kErrDynamic},
        {"Prompt(5,\"a\",\"n\") Prompt(6,\"b\",\"n\")", CParser::kErrDynamic},
        {"Serial(\"1\",\"99\",1,1,maybe,0,9)", CParser::kErrKeyword},
        {"Serial(\"1\",\"99\",1,1,5,0,9)", CParser::kErrStray},
        {"Serial(\"1\" \"9\")", CParser::kErrComma},
        {"Serial(1,\"9\")", CParser::kErrString},
        {"Serial(\"1\",\"9\",x,1,zero,0,9)", CParser::kErrArgument},
        {"Serial(\"1\",\"9\",1,1,zero,0,9,n)", CParser::kErrComma},
        {"Serial(\"1\",\"9\",1,1,zero,0,9", CParser::kErrParenthesis},
        {"Shift(\"early\",6:00,\"A\",5:00,\"B\")", CParser::kErrShiftOrder},
        {"Shift(\"e\",6:00:2,\"A\",5:00:1,\"B\")", CParser::kErrShiftWeekday},
        {"Shift(\"e\",6:00:2,\"A\",7:00:1,\"B\")", CParser::kErrShiftWeekday},
        {"Shift(\"e\",,\"A\")", CParser::kErrShiftTime},
        {"Shift(\"e\",6:00 \"A\")", CParser::kErrComma},
        {"Shift(\"e\",6:00,A)", CParser::kErrString},
        {"Shift(\"e\",6:00,\"A\",7:00,\"B\"", CParser::kErrParenthesis},
        {"Shift(e)", CParser::kErrString},
        {"SetDay(x)", CParser::kErrString},
        {"SetDay(\"a:b:\"", CParser::kErrParenthesis},
        // Fields made before the failing statement go as well.
        {"Date(dd) Prompt(3,\"x\") LINE(0,0:)", CParser::kErrArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf(c.text, &db), c.code);
    }
    // Without any font the fields cannot be made.
    for (const char* text : {"Date(dd)", "Time(hh)", "Prompt(3,\"x\")", "Shift(\"a\",1:00,\"b\")",
                             "Serial(\"1\",\"9\",1,1,zero,0,9)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf(text, nullptr), CParser::kErrFont);
    }
}

TEST_F(FieldStatementTest, Prompts)
{
    // Both prompts named "n" have length 5, which lets them share the name; lengths 5 and 6 are
    // refused in the failing table. With ON the default is hex data in capitals: 0A1B passes here,
    // while 0a1b is refused there.
    auto r = Parse("ABS(1,0) Prompt(5,\"ab\",\"n\",2,uid=\"p1\",OFF) Prompt(5,\"\",\"n\") "
                   "Prompt(4,\"0A1B\",\"bin\",0,ON) Prompt(3,\"x\")");
    auto fields = Fields(*r);
    ASSERT_EQ(fields.size(), 4u);
    auto& first = dynamic_cast<CPrompt&>(*fields[0]);
    EXPECT_EQ(first.GetType(), 'P');
    EXPECT_EQ(first.GetMaxLength(), 5);
    EXPECT_STREQ(first.GetDefault(), "ab");
    EXPECT_EQ(Records(first), 5);  // the text padded to the maximum length
    EXPECT_EQ(first.GetPromptOnceMode(), CPrompt::kOnceError);
    EXPECT_TRUE(first.IsPromptOnce());
    EXPECT_FALSE(first.IsBinary());
    EXPECT_STREQ(first.GetUuid(), "p1");
    // One name, one variable: the second takes the first's UUID.
    EXPECT_STREQ(fields[1]->GetUuid(), "p1");
    // An empty default becomes a single space, and that space counts as one glyph in the pen
    // position checked at the end.
    EXPECT_STREQ(fields[1]->GetDefault(), " ");
    EXPECT_TRUE(dynamic_cast<CPrompt&>(*fields[2]).IsBinary());
    EXPECT_STREQ(fields[2]->GetDefault(), "0A1B");
    EXPECT_EQ(fields[3]->GetName(), nullptr);
    EXPECT_NE(fields[3]->GetUuid(), nullptr);
    EXPECT_STRNE(fields[3]->GetUuid(), "p1");
    // The prompts share one line path and the pen follows its end: the glyphs
    // shown now ("ab", " ", "0A1B", "x"), 6 mm each; padding records draw nothing.
    EXPECT_FLOAT_EQ(r->GetContext()->m_fCurrentX, 1.0f + (2 + 1 + 4 + 1) * 6.0f);
}

TEST_F(FieldStatementTest, Serials)
{
    // The first serial has its start above its end and a trailing space: the space is dropped and
    // the two values are exchanged. The second leaves out leading zeros, and the third has a
    // string where the settings belong.
    auto r = Parse("Serial(\"0009 \",\"0001\",1,2,zero,0,9) "
                   "Serial(\"1\",\"99\",1,1,nozero,0,9,\"s\",ON,uid=\"s1\") "
                   "Serial(\"A\",\"ZZ\",\"old\")");
    auto fields = Fields(*r);
    ASSERT_EQ(fields.size(), 3u);
    auto& swapped = dynamic_cast<CSerial&>(*fields[0]);
    EXPECT_EQ(swapped.GetType(), 'S');
    EXPECT_STREQ(swapped.GetStartValue(), "0001");
    EXPECT_STREQ(swapped.GetEndValue(), "0009");
    EXPECT_EQ(swapped.GetCounterLength(), 4);
    EXPECT_EQ(swapped.GetRepeat(), 2);
    EXPECT_EQ(Records(swapped), 4);
    EXPECT_FALSE(swapped.GetStopOnEnd());

    auto& spaced = dynamic_cast<CSerial&>(*fields[1]);
    EXPECT_STREQ(spaced.GetName(), "s");
    EXPECT_STREQ(spaced.GetUuid(), "s1");
    EXPECT_TRUE(spaced.GetStopOnEnd());
    EXPECT_FALSE(spaced.GetLeading());
    EXPECT_EQ(spaced.GetCounterLength(), 2);
    // The counter is 2 wide, from the end value 99, so without leading zeros the start value 1 is
    // padded with a space on the left.
    EXPECT_STREQ(spaced.GetDisplayText(), " 1");

    // An old text with a string in place of the settings: defaults, no length.
    auto& old = dynamic_cast<CSerial&>(*fields[2]);
    EXPECT_EQ(old.GetCounterLength(), 0);
    EXPECT_EQ(old.GetIncrement(), 1);
    EXPECT_EQ(old.GetRangeStart(), '0');
}

// Fields that join one line lay it out once, when a statement needs it, not each
// on its own: the records come out as when a statement between every two fields
// (HEIGHT, which changes nothing here) made the line be laid out after each.
TEST_F(FieldStatementTest, FieldsOnOneLineAreLaidOutOnceWithTheSameResult)
{
    const std::vector<std::string> statements = {
        "Serial(\"0001\",\"9999\",1,1,zero,0,9)", "\"ab\"", "Serial(\"7\",\"99\",1,1,nozero,0,9)",
        "Prompt(6,\"Lot\")", "\"c\"", "Serial(\"1\",\"9\",1,1,zero,0,9)", "Prompt(3,\"xyz\")",
        "Serial(\"0001\",\"9999\",1,1,zero,0,9)"};  // no clock fields: both texts must read alike
    // The starting states cover a plain line, a moved pen, a FIELD of given width, right alignment
    // and a text block. In these, a record's place can depend on what else is on the line, so a
    // layout done at the wrong moment would show up.
    const std::string starts[] = {"HEIGHT(3) ", "HEIGHT(3) ABS(5,7) ", "HEIGHT(3) FIELD(40) ",
                                  "HEIGHT(3) ALIGN(RIGHT) FIELD(60) ", "HEIGHT(3) BEG_TEXTCOMP(HM,VM) "};
    for (const std::string& start : starts) {
        std::string together = start, apart = start;
        for (const std::string& statement : statements) {
            together += statement + " ";
            apart += statement + " HEIGHT(3) ";
        }
        // The block is closed only after the last statement, in both texts, so that HEIGHT remains
        // their only difference.
        if (start.find("BEG_TEXTCOMP") != std::string::npos) {
            together += "END_TEXTCOMP";
            apart += "END_TEXTCOMP";
        }
        SCOPED_TRACE(together);
        const auto a = Parse(together), b = Parse(apart);
        const auto* pathsA = a->GetPathList();
        const auto* pathsB = b->GetPathList();
        ASSERT_NE(pathsA, nullptr);
        ASSERT_NE(pathsB, nullptr);
        // Equal sizes are asserted first because the loop indexes both lists with one counter.
        ASSERT_EQ(pathsA->size(), pathsB->size());
        for (std::size_t i = 0; i < pathsA->size(); ++i) {
            const CTransMatrix& ma = *(*pathsA)[i]->GetMatrix();
            const CTransMatrix& mb = *(*pathsB)[i]->GetMatrix();
            // The matrices are compared exactly, without a tolerance: laying out once must give
            // the very same numbers as laying out after each statement.
            EXPECT_TRUE(ma.a11 == mb.a11 && ma.a12 == mb.a12 && ma.a21 == mb.a21 && ma.a22 == mb.a22 &&
                        ma.tx == mb.tx && ma.ty == mb.ty)
                << "record " << i;
            EXPECT_EQ((*pathsA)[i]->GetItem(), (*pathsB)[i]->GetItem()) << "record " << i;
        }
        ASSERT_EQ(a->GetDrawingPathList()->size(), b->GetDrawingPathList()->size());
        for (std::size_t i = 0; i < a->GetDrawingPathList()->size(); ++i) {
            const PDrawingPath& pa = *(*a->GetDrawingPathList())[i];
            const PDrawingPath& pb = *(*b->GetDrawingPathList())[i];
            EXPECT_EQ(pa.GetEndPoint(), pb.GetEndPoint());
        }
    }
}

TEST_F(FieldStatementTest, Shifts)
{
    // The first text has no time of its own and fills row 0, so three timed texts make four rows.
    // The uid and the bare word "other" in between add no row. In the second field 5:00 may follow
    // 6:00 because the weekday rises from 1 to 2.
    auto r = Parse("Shift(\"early\",6:00,\"A\",14:00,\"Beta\",u=\"c1\",other,22:00,\"C\") "
                   "Shift(\"x\",6:00:1,\"Mon\",5:00:2,\"Tue\",7:00,\"Tue7\")");
    auto fields = Fields(*r);
    ASSERT_EQ(fields.size(), 2u);
    auto& daily = dynamic_cast<CShift&>(*fields[0]);
    EXPECT_EQ(daily.GetType(), 'C');
    EXPECT_FALSE(daily.GetWeekdayMode());
    EXPECT_EQ(daily.GetName(), nullptr);
    EXPECT_STREQ(daily.GetUuid(), "c1");
    ASSERT_EQ(daily.GetShiftCodes().size(), 4u);
    EXPECT_EQ(daily.GetShiftCodes()[3], CShiftCode(0, 22, 0, "C"));
    EXPECT_EQ(daily.GetMaxLength(), 5);  // "early" is the longest text
    EXPECT_EQ(Records(daily), 5);

    auto& weekly = dynamic_cast<CShift&>(*fields[1]);
    EXPECT_TRUE(weekly.GetWeekdayMode());
    ASSERT_EQ(weekly.GetShiftCodes().size(), 4u);
    // Row 0 covers the time before the first change. Before 6:00 on weekday 1 the last row of the
    // week, on weekday 2, is still in force, hence the 2.
    EXPECT_EQ(weekly.GetShiftCodes()[0].GetWeekday(), 2);  // row 0 takes the last row's weekday
    EXPECT_EQ(weekly.GetShiftCodes()[3], CShiftCode(2, 7, 0, "Tue7"));  // weekday carried on
}

}  // namespace

// Composite DataBar codes: data after the first line end are the composite
// part; a field there becomes second-part data whatever its kind.
TEST_F(FieldStatementTest, FieldsInTheCompositePartOfADataBarCode)
{
    // Ends with EOL and a space, so that a field statement can be appended directly and falls into
    // the composite part.
    const std::string composite = "BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,ON,1,3,1,ON) \"0123456789012\" EOL ";
    const struct {
        const char* field;
        char kind;
    } cases[] = {
        {"Prompt(5,\"99123\")", 'P'},
        {"Date(dd)", 'D'},
        {"Time(hh)", 'T'},
        {"Serial(\"1\",\"9\",1,1,zero,0,9)", 'S'},
        {"Shift(\"e\",6:00,\"A\",14:00,\"B\")", 'C'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto r = Parse(composite + c.field);
        const std::vector<PDynamic*> fields = Fields(*r);
        // The quoted digits make a field of their own, so one appended statement gives two fields:
        // the linear data first, then the field under test.
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_FALSE(fields[0]->GetOption());  // the linear part
        EXPECT_EQ(fields[1]->GetType(), c.kind);
        EXPECT_TRUE(fields[1]->GetOption());
        auto* paths = r->GetDrawingPathList();
        ASSERT_TRUE(paths != nullptr && paths->size() == 1u);
        auto* path = dynamic_cast<CBarcodePath*>(paths->front().get());
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSS14Stacked*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        ASSERT_NE(code->GetCompositeText(), nullptr);
        // The expected text is read from the field instead of written out, since a date or time
        // field shows a value that depends on the clock.
        const char* shown = fields[1]->GetDisplayText();
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(code->GetCompositeText(), shown);
        // The linear data must stay as they were: the field's text goes to the composite part
        // only.
        EXPECT_STREQ(code->GetDataText(), "0123456789012");
    }
}

// A field or a quoted text outside any barcode (SPACING closes it) ends the two-part
// mode: ABS moves the pen again.
// In a plain code a field is first-part data.
TEST_F(FieldStatementTest, FieldsOutsideTheCompositePart)
{
    const std::string composite = "BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,ON,1,3,1,ON) \"0123456789012\" EOL ";
    {
        // The counterpart to the next text: with no field after SPACING, two-part mode goes on and
        // ABS leaves the pen's x away from 7. Without this check the result below would not prove
        // that the prompt made the difference.
        auto held = Parse(composite + "SPACING(1) ABS(7,8)");
        EXPECT_NE(held->GetContext()->m_fCurrentX, 7.0f);  // still in two-part mode
        auto r = Parse(composite + "SPACING(1) Prompt(5,\"ab\") ABS(7,8)");
        const std::vector<PDynamic*> fields = Fields(*r);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_FALSE(fields[1]->GetOption());
        EXPECT_FLOAT_EQ(r->GetContext()->m_fCurrentX, 7.0f);
        EXPECT_FLOAT_EQ(r->GetContext()->m_fCurrentY, 8.0f);
    }
    {
        // A quoted text on a line (FIELD starts one) ends it as a field does.
        auto r = Parse(composite + "FIELD \"ab\" ABS(7,8)");
        const std::vector<PDynamic*> fields = Fields(*r);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_FALSE(fields[1]->GetOption());
        EXPECT_FLOAT_EQ(r->GetContext()->m_fCurrentX, 7.0f);
        EXPECT_FLOAT_EQ(r->GetContext()->m_fCurrentY, 8.0f);
    }
    {
        // An EAN13 code without a composite part never enters two-part mode. The prompt supplies
        // the code's data itself, so there is only one field, and ABS moves the pen as usual.
        auto r = Parse("BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) Prompt(12,\"590123412345\") ABS(7,8)");
        const std::vector<PDynamic*> fields = Fields(*r);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_FALSE(fields[0]->GetOption());
        EXPECT_FLOAT_EQ(r->GetContext()->m_fCurrentX, 7.0f);
    }
}
