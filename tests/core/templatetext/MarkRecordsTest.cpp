// The comparison of what two template texts mark (tests/support/marks/MarkRecords.h): each
// kind of difference is found and named, and what does not differ is not reported.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "core/templatetext/TemplateTextClasses.h"
#include "tests/support/TestSupport.h"
#include "tests/support/marks/KnownChanges.h"
#include "tests/support/marks/MarkRecords.h"
#include "tests/support/marks/MarksDatabase.h"

namespace qx::test {
namespace {

using namespace std::string_literals;

class MarkRecordsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite, so the classes are registered before any
    // Build. The KnownChanges test has no fixture and builds no marks.
    static void SetUpTestSuite() { RegisterTemplateTextClasses(); }
    // Returns the marks by value, so two results can be held side by side and compared after both
    // builds are over.
    static Marks Build(const std::string& text) { return BuildMarks(MarksDatabase(), text); }
};

// Texts that mark glyphs need a font and a height first. The trailing space keeps the prefix apart
// from the statement appended to it.
const std::string kFont = "FONT(\"STAND-1L\") HEIGHT(3) ";
// Two layers that LAYER(1) and LAYER(2) can select later in a text. Their records carry layer
// sequence 1 and 2, which is what the marking order case swaps.
const std::string kLayers =
    "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,1) "
    "LAYER(\"B\",ON,ON,ON,OFF,2,2,1,\"\",\"\",0,1,0,0,2) ";

// Every record is listed with its attributes; layer definitions mark nothing and are left out.
TEST_F(MarkRecordsTest, ListsEachRecordWithItsAttributes)
{
    // Five statements set state before the line, yet only the line is a record. ZOFFSET(2.5) is
    // reported as the whole number 2, and the line's end at 10 mm becomes 100000 in the box, with
    // no shift from ABS(5,5).
    const Marks marks = Build(kLayers + "LAYER(2) PARAMETER(3,4) ZOFFSET(2.5) ABS(5,5) LINE(0,0:10,0)");
    ASSERT_TRUE(marks.built) << marks.error;
    ASSERT_EQ(marks.records.size(), 1u);
    const MarkRecord& line = marks.records.front();
    EXPECT_EQ(line.kind, "CPolygroup");
    EXPECT_EQ(line.parameter, "index 3");
    EXPECT_EQ(line.secondParameter, "index 4");
    EXPECT_EQ(line.zOffset, 2);
    EXPECT_EQ(line.layerSequence, 2);
    EXPECT_EQ(line.repeatCount, 1);
    EXPECT_TRUE(line.drawn);
    EXPECT_EQ(line.box, (std::array<std::int32_t, 4>{0, 0, 100000, 0})) << "a polyline's points are absolute";
    EXPECT_EQ(line.fill, "") << "a polyline takes no fill parameters";

    const Marks text = Build(kFont + "ABS(5,5) \"AB\"");
    // A text gives one record per glyph. The data names the single glyph, while the place it came
    // from is the whole text statement, the same for both records.
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_EQ(text.records[0].data, "glyph 'A' STAND-1L");
    EXPECT_EQ(text.records[1].data, "glyph 'B' STAND-1L");
    EXPECT_EQ(text.records[0].where, "text \"AB\"");
}

TEST_F(MarkRecordsTest, ARefusedTextIsAResultOfItsOwn)
{
    // The text breaks off inside the second point, so the build fails and the error is kept in the
    // result instead of records.
    const Marks refused = Build("ABS(5,5) LINE(0,0:10");
    EXPECT_FALSE(refused.built);
    EXPECT_NE(refused.error.find("error "), std::string::npos) << refused.error;
    // A refusal is the one category reported. The line of the first text is not also listed as
    // lost, so a refused text cannot be mistaken for one that marks less.
    const MarksDiff diff = DiffMarks(Build("LINE(0,0:1,1)"), refused);
    EXPECT_EQ(diff.categories, std::set<std::string>{kChangeRefused});
    EXPECT_NE(diff.report.find("the stored text does not build: error"), std::string::npos) << diff.report;
    EXPECT_FALSE(CompareMarks(refused, refused).empty()) << "two refusals are no match";
}

// Texts that mark the same: written otherwise, records in another order, boxes within a
// micrometre.
TEST_F(MarkRecordsTest, TextsThatMarkTheSameCompareEqual)
{
    // In the second pair 10.00005 mm lies 0.05 micrometre past 10, well inside the tolerance, and
    // the moved ABS has no effect on absolute points. The PARAMETER(1) pair shows that index 1 is
    // also the default. In the last pair the glyphs come from different text statements, so the
    // place a record came from must not count as a difference.
    const std::pair<std::string, std::string> same[] = {
        {"ABS(5,5) LINE(0,0:10,0) LINE(0,5:10,5)", "ABS(5,5) LINE(0,5:10,5) LINE(0,0:10,0)"},
        {"ABS(5,5) LINE(0,0:10,0)", "ABS(5.00005,5) LINE(0,0:10.00005,0)"},
        {"ABS(5,5) LINE(0,0:10,0)", "PARAMETER(1) ABS(5,5) LINE(0,0:10,0)"},
        // No fill parameters draw as the defaults with the fill off; the fill lines' values
        // do not count while it is off.
        {"RECT(0,0:10:10)", "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO) RECT(0,0:10:10)"},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO) RECT(0,0:10:10)",
         "FILLPARAM(SQUARE,NORMAL,YES,NO,100,2000,700,30,2,45,NO,YES,NO) RECT(0,0:10:10)"},
        {kFont + "ABS(5,5) \"AB\"", kFont + "ABS(5,5) \"A\" \"B\""},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(a + " | " + b);
        // An empty string means that nothing differs; any other result is the report, which the
        // failure message then shows.
        EXPECT_EQ(CompareMarks(Build(a), Build(b)), "");
    }
    // The same glyph twice in one place is two records: one of them is added, not matched twice.
    EXPECT_EQ(DiffMarks(Build(kFont + "ABS(5,5) \"A\""), Build(kFont + "ABS(5,5) \"A\" ABS(5,5) \"A\"")).categories,
              std::set<std::string>{kChangeAdded});
}

// Each attribute that differs is named, with its values before and after.
TEST_F(MarkRecordsTest, EachDifferenceIsNamed)
{
    // Each row changes one thing between two texts that must both build. A new row needs a pair
    // whose other attributes stay equal, or further categories turn up and the row fails.
    const struct {
        const char* name;
        std::string given, after;
        // Compared as a whole set, so an unexpected extra category fails too. The outline offset
        // row lists two, because shifting the outline changes the fill settings and also the drawn
        // box. The swapped glyphs list only the box: glyphs are paired by their data, so A and B
        // each count as moved.
        std::set<std::string> categories;
        // Written in the report's own units. Of the FILLPARAM numbers, 100 appears as step 1000
        // and 1000 as space 10000, while O50 appears as offset 50. Boxes are printed in mm with
        // four decimals, so a move of 0.01 reads 0.0100.
        const char* said;  // a part of the report
    } cases[] = {
        {"a record moved",
         "ABS(5,5) LINE(0,0:10,0)",
         "ABS(5,5) LINE(0,0.01:10,0.01)",
         {kChangeBox},
         "box 0.0000,0.0000 - 10.0000,0.0000 -> 0.0000,0.0100 - 10.0000,0.0100"},
        {"a parameter changed",
         "PARAMETER(2) LINE(0,0:10,0) LINE(0,5:10,5)",
         "PARAMETER(2) LINE(0,0:10,0) PARAMETER(1) LINE(0,5:10,5)",
         {kChangeParameter},
         "parameter index 2 -> index 1"},
        {"a second parameter dropped",
         "PARAMETER(2,3) LINE(0,0:10,0)",
         "PARAMETER(2) LINE(0,0:10,0)",
         {kChangeSecondParameter},
         "second parameter index 3 -> none"},
        {"a parameter object's value",
         "YAGSPEED(800) LINE(0,0:10,0)",
         "YAGSPEED(900) LINE(0,0:10,0)",
         {kChangeParameter},
         "vMark=800"},
        {"a parameter object become an index",
         "YAGSPEED(800) LINE(0,0:10,0)",
         "LINE(0,0:10,0)",
         {kChangeParameter},
         "-> index 1"},
        {"the z offset dropped", "ZOFFSET(2.5) LINE(0,0:10,0)", "LINE(0,0:10,0)", {kChangeZOffset}, "z offset 2 -> 0"},
        {"the repeat count",
         "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,3,0,0,1) LINE(0,0:10,0)",
         "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,1) LINE(0,0:10,0)",
         {kChangeRepeat},
         "repeat count 3 -> 1"},
        {"the marking order",
         kLayers + "LAYER(1) LINE(0,0:10,0) LAYER(2) LINE(0,5:10,5)",
         kLayers + "LAYER(2) LINE(0,0:10,0) LAYER(1) LINE(0,5:10,5)",
         {kChangeLayerSequence},
         "layer sequence 1 -> 2"},
        {"a record lost", "LINE(0,0:10,0) LINE(0,5:10,5)", "LINE(0,0:10,0)", {kChangeLost}, "lost: CPolygroup"},
        {"a record added", "LINE(0,0:10,0)", "LINE(0,0:10,0) RECT(0,0:3:3)", {kChangeAdded}, "added: CGraphObject"},
        {"a code's data",
         "ABS(5,5) IDMATRIX(ECC200,16,16) \"AB1\"",
         "ABS(5,5) IDMATRIX(ECC200,16,16) \"AB2\"",
         {kChangeData},
         "data 2-D code ECC200 \"AB1\""},
        {"a code's encodation",
         "ABS(5,5) IDMATRIX(ECC200,ASCII,16,16) \"12\"",
         "ABS(5,5) IDMATRIX(ECC200,NUM,16,16) \"12\"",
         {kChangeData},
         "format 5"},
        {"a barcode's data",
         "ABS(5,5) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\"",
         "ABS(5,5) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"BA\"",
         {kChangeData},
         "barcode CBC128 \"AB\""},
        {"a date become a constant text",
         kFont + "ABS(5,5) Date(yyyy)",
         kFont + "ABS(5,5) \"2024\"",
         {kChangeData},
         "glyph '2' STAND-1L of date("},
        {"a field's name",
         kFont + "ABS(5,5) Prompt(3,\"abc\",\"p1\")",
         kFont + "ABS(5,5) Prompt(3,\"abc\",\"p2\")",
         {kChangeData},
         "name \"p1\""},
        {"a glyph swapped", kFont + "ABS(5,5) \"AB\"", kFont + "ABS(5,5) \"BA\"", {kChangeBox}, "glyph 'A' STAND-1L"},
        {"a fill",
         "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO) RECT(0,0:10:10)",
         "FILLPARAM(SQUARE,NORMAL,YES,NO,100,2000,500,0,1,45,YES,YES,NO) RECT(0,0:10:10)",
         {kChangeFill},
         "space 10000"},
        {"a projection dropped",
         "PROJECT(PLANE,0,0,0,60,0,0) RECT(0,0:40:20) PROJECT",
         "RECT(0,0:40:20)",
         {kChangeBox},
         "box 0.0000,0.0000 - 40.0000,9.2029 -> 0.0000,0.0000 - 40.0000,20.0000"},
        {"the fill switched on",
         "RECT(0,0:10:10)",
         "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO) RECT(0,0:10:10)",
         {kChangeFill},
         "no fill -> outline 1 step 1000 overlapped 0 offset 0 acceleration 0/0 fill space 10000"},
        {"an outline offset",
         "RECT(0,0:10:10)",
         "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO,O50) RECT(0,0:10:10)",
         {kChangeFill, kChangeBox},
         "offset 0 acceleration 0/0 no fill -> outline 1 step 1000 overlapped 0 offset 50"},
        {"a code's pixels",
         "ABS(5,5) IDMATRIX(ECC200,16,16) \"AB1\"",
         "FILLPARAM(DOT,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO) ABS(5,5) IDMATRIX(ECC200,16,16) \"AB1\"",
         {kChangeFill},
         "fill pixels style 1 dither 0 scalable 1 inverted 0 swipe 0/0 -> pixels style 0"},
        {"a matrix cell switched off",
         "MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,0) LINE(0,0:1,1) MATRIXCELL(1,1) LINE(0,0:2,2) "
         "MATRIX()",
         "MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(0,0) LINE(0,0:1,1) MATRIXCELL(1,1) LINE(0,0:2,2) "
         "MATRIX()",
         {kChangeCell},
         "cell marked -> switched off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Marks given = Build(c.given), after = Build(c.after);
        // A text that does not build would give the refused category and hide the difference under
        // test, so both builds are checked first, with the parser's error in the message.
        ASSERT_TRUE(given.built) << given.error;
        ASSERT_TRUE(after.built) << after.error;
        // The limit of 100 lies far above what these short texts can produce, so the phrase looked
        // for is not cut from the report.
        const MarksDiff diff = DiffMarks(given, after, 100);
        EXPECT_EQ(diff.categories, c.categories) << diff.report;
        EXPECT_NE(diff.report.find(c.said), std::string::npos) << diff.report;
        // The opposite check: marks compared with themselves must be equal, for each kind of
        // record in the table.
        EXPECT_EQ(CompareMarks(given, given), "");
    }
}

// A record that draws nothing (a glyph behind a NUL byte) still counts: losing it is a
// difference, and its box is no box.
TEST_F(MarkRecordsTest, ARecordThatDrawsNothingCounts)
{
    // The s suffix builds the string with its full length. As a plain literal it would end at the
    // NUL byte, and the closing quote of the text would be lost.
    const Marks withNul = Build(kFont + "ABS(5,5) \"A\0\""s);
    const Marks without = Build(kFont + "ABS(5,5) \"A\"");
    ASSERT_TRUE(withNul.built) << withNul.error;
    ASSERT_EQ(withNul.records.size(), 2u);
    // The record is there but flagged as not drawn, so its box holds no usable corners, and the
    // report says that nothing is drawn.
    EXPECT_FALSE(withNul.records[1].drawn);
    const MarksDiff diff = DiffMarks(withNul, without);
    EXPECT_EQ(diff.categories, std::set<std::string>{kChangeLost}) << diff.report;
    EXPECT_NE(diff.report.find("nothing drawn"), std::string::npos) << diff.report;
}

// The report names each finding once, up to its limit, and counts the rest.
TEST_F(MarkRecordsTest, TheReportIsBounded)
{
    std::string many, none;
    // Thirty lines, each 1 mm above the last, so no two have the same box and none can be taken
    // for another.
    for (int i = 0; i < 30; ++i)
        many += "LINE(0," + std::to_string(i) + ":10," + std::to_string(i) + ") ";
    // A dot does not pair with a line, so all 30 lines are lost and the dot is added: 31 findings.
    // With a limit of 5, the remaining 26 are only counted.
    const MarksDiff diff = DiffMarks(Build(many), Build("DOT(1)"), 5);
    EXPECT_EQ(diff.categories, (std::set<std::string>{kChangeLost, kChangeAdded}));
    EXPECT_NE(diff.report.find("... and 26 more"), std::string::npos) << diff.report;
}

// The list of known changes: a listed text passes while it changes as listed, and fails once
// it marks the same or changes otherwise; a text not listed fails when it changes.
TEST(KnownChangesTest, AnOutcomeIsCheckedAgainstItsLine)
{
    TempDir dir;
    // Each entry is a key and then its categories, joined by commas. A key may contain a space, as
    // in "seed 12", so the categories are the last word. Blank lines, comment lines and a comment
    // behind an entry are skipped.
    WriteAll(dir.file("list"),
             "# comment\n"
             "corpus/a box,layer_sequence  # moved\n"
             "seed 12 refused\n"
             "\n");
    KnownChanges known;
    std::string error;
    ASSERT_TRUE(known.Load(dir.file("list"), error)) << error;
    // The categories are a set, so naming them in another order than the list does makes no
    // difference.
    EXPECT_EQ(known.Check("corpus/a", {kChangeLayerSequence, kChangeBox}), "");
    // An entry that no longer applies is an error as well. The message quotes the line to remove,
    // so the list can be brought up to date from the test output.
    EXPECT_EQ(known.Check("seed 12", {}), "marks the same now: remove \"seed 12 refused\" from the list");
    EXPECT_EQ(known.Check("corpus/b", {}), "");
    EXPECT_EQ(known.Check("corpus/c", {kChangeLost}), "changes and is not listed: add \"corpus/c lost\"");
    // Showing only some of the listed categories is not enough; the outcome must match the entry
    // exactly.
    EXPECT_EQ(known.Check("corpus/a", {kChangeBox}),
              "changes otherwise than listed: \"corpus/a box,layer_sequence\" is now \"corpus/a box\"");
    // Counts entries whose key the predicate accepts; of the two keys loaded only "seed 12" starts
    // with "seed ".
    EXPECT_EQ(known.Count([](const std::string& key) { return key.rfind("seed ", 0) == 0; }), 1u);

    // A fresh object for each list keeps entries from an earlier Load out of the result. Here one
    // key appears twice, which is refused even though the categories differ.
    KnownChanges again;
    WriteAll(dir.file("list"), "seed 1 box\nseed 1 lost\n");
    EXPECT_FALSE(again.Load(dir.file("list"), error));
    EXPECT_NE(error.find("listed twice"), std::string::npos) << error;
    KnownChanges lacking;
    // A key without categories says nothing that could be checked, so loading fails.
    WriteAll(dir.file("list"), "corpus/a\n");
    EXPECT_FALSE(lacking.Load(dir.file("list"), error));
    KnownChanges unchecked;
    WriteAll(dir.file("list"), "seed 1 box\nseed 2 box\ncorpus/a box\n");
    ASSERT_TRUE(unchecked.Load(dir.file("list"), error)) << error;
    (void)unchecked.Check("seed 1", {kChangeBox});
    // Lists the keys that were never passed to Check. "corpus/a" was not checked either, but the
    // predicate leaves it out, so one group of texts can be examined alone.
    EXPECT_EQ(unchecked.Unchecked([](const std::string& key) { return key.rfind("seed ", 0) == 0; }),
              std::set<std::string>{"seed 2"});
}

}  // namespace
}  // namespace qx::test
