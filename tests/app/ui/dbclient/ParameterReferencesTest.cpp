// Parameter references in template texts: reset to the first index, moved with the indices.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include "app/ui/dbclient/internal/ParameterReferences.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Shifts = std::vector<std::array<int, 3>>;

struct TextCase {
    const char* text;
    const char* expected;
};

// Each well-formed reference loses its whole argument list for a single 1, so "Parameter(2,5)"
// gives "Parameter(1)" and not "Parameter(1,1)". Text outside the references must come back byte
// for byte.
TEST(ParameterReferenceText, ResetToTheFirstIndex)
{
    // The rows that stay as they are mark what counts as a reference: a number has to come first
    // after the bracket, and the bracket has to close. "Parameter(,3)" fails the first rule and
    // "Parameter(4" the second. In "Parameter(9 b Parameter(2)" the scan goes on behind the broken
    // start and still finds the second one.
    const TextCase cases[] = {
        {"x Parameter(3) y Parameter(2,5) z", "x Parameter(1) y Parameter(1) z"},
        {"Parameter(7) at the start", "Parameter(1) at the start"},
        {"a Parameter(3) b Parameter(4", "a Parameter(1) b Parameter(4"},  // unclosed: the scan ends
        {"a Parameter(9 b Parameter(2)", "a Parameter(9 b Parameter(1)"},  // no reference before the ')'
        {"Text(\"Parameter(x\") Parameter(2)", "Text(\"Parameter(x\") Parameter(1)"},
        {"Parameter(1234567)Parameter(2)", "Parameter(1)Parameter(1)"},
        {"Parameter( 12 , 3 )", "Parameter(1)"},
        {"Parameter() Parameter(,3)", "Parameter() Parameter(,3)"},
        {"", ""},
    };
    for (const TextCase& row : cases)
        EXPECT_EQ(dbclient::ResetParameterReferenceText(row.text), row.expected) << row.text;
}

// The offset itself does not move, just the numbers above it: with offset 4 and shift 1, 5 becomes
// 6 while 4 stays. The two numbers of a pair are judged separately, so "Parameter(3,7)" becomes
// "Parameter(3,8)".
TEST(ParameterReferenceText, IndicesAboveTheOffsetMove)
{
    struct ShiftCase {
        const char* text;
        int offset;
        int shift;
        const char* expected;
    };
    // A moved number may change its length, as 99 to 100 or 10 to 9, and the text behind it has to
    // follow without loss. The blank in "Parameter(9, 12)" belongs to the replaced slice and is
    // gone afterwards. An unclosed reference stays, even with a number above the offset.
    const ShiftCase cases[] = {
        {"x Parameter(5) Parameter(4) Parameter(3,7) Parameter(9,12)", 4, 1,
         "x Parameter(6) Parameter(4) Parameter(3,8) Parameter(10,13)"},
        {"x Parameter(5) Parameter(4)", 4, 1, "x Parameter(6) Parameter(4)"},  // no ',' anywhere
        {"x Parameter(9, 12)", 4, 1, "x Parameter(10,13)"},
        {"x Parameter(99)y", 4, 1, "x Parameter(100)y"},
        {"x Parameter(6)", 4, -1, "x Parameter(5)"},
        {"x Parameter(10) Parameter(7,10)", 4, -1, "x Parameter(9) Parameter(6,9)"},
        {"x Parameter(5", 4, 1, "x Parameter(5"},
        {"Parameter(5)", 4, 1, "Parameter(6)"},
    };
    for (const ShiftCase& row : cases)
        EXPECT_EQ(dbclient::ShiftParameterReferenceText(row.text, row.offset, row.shift), row.expected) << row.text;
}

// Position and length name the slice that is read and, when its number is above the threshold,
// replaced whole. So "  9" of three characters becomes "10", but " 4" keeps its blank because
// nothing is replaced.
TEST(ParameterReferenceText, ShiftNumberAbove)
{
    struct NumberCase {
        const char* text;
        int threshold, shift;
        std::size_t position, length;
        const char* expected;
    };
    // In the row "x12ay" the slice "12a" reads 12, and 12 - 2 = 10 takes the place of all three
    // characters. A slice reaching past the end is cut there, one starting past the end leaves the
    // text alone, and so does a number too large for an int.
    const NumberCase cases[] = {
        {"x5y", 4, 1, 1, 1, "x6y"},
        {"x 4y", 4, 1, 1, 2, "x 4y"},
        {"x  9y", 4, 1, 1, 3, "x10y"},
        {"x12ay", 4, -2, 1, 3, "x10y"},  // read up to the first non-digit, the slice replaced
        {"xy", -1, 1, 1, 0, "x1y"},      // an empty slice reads 0
        {"xy", 0, 1, 1, 0, "xy"},
        {"x5", 4, 1, 5, 1, "x5"},  // past the end
        {"x5", 4, 1, 1, 9, "x6"},
        {"x99999999999y", 4, 1, 1, 11, "x99999999999y"},
    };
    for (const NumberCase& row : cases)
        EXPECT_EQ(CDatabaseClient::ShiftNumberAbove(row.text, row.threshold, row.shift, row.position, row.length),
                  row.expected)
            << row.text;
}

// Sets A (three indices) and B; J1 combines A and B, J2 uses P1 alone; both templates hold
// references.
constexpr const char* kShiftText = "LINE(0,0:1,0) Parameter(5) Parameter(4) Parameter(3,7) Parameter(9,12)";

void FillWithCombinedSets(CPerDatabase& db)
{
    FillKnownDatabase(db);
    for (const auto& [name, count] : {std::pair{"A", 3}, std::pair{"B", 2}}) {
        auto* set = new CParameterSet(&db);
        for (int index = 1; index <= count; ++index)
            ASSERT_TRUE(set->SetParameter(set->NewParameter(), index));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", name));
    }
    auto* j1 = dynamic_cast<COrder*>(db.GetEntry("Order", "J1"));
    // The order of the names decides the combined numbering: A with its three indices takes 1 to
    // 3, B follows with 4 and 5. The offsets expected in the shift test rest on this.
    j1->GetRealOrder()->SetMultiParameterSetMode(true);
    j1->GetRealOrder()->AddParameterSetName("A");
    j1->GetRealOrder()->AddParameterSetName("B");
    for (const char* job : {"J1", "J2"})
        dynamic_cast<CTemplate*>(db.GetEntry("Template", job))
            ->SetTemplateString(kShiftText, static_cast<int>(std::string_view(kShiftText).size()));
}

class ParameterReferencesTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        OpenFile(FillWithCombinedSets);
        BindFileSide();
        // The list of jobs that a shift goes through; a job missing here would keep its old
        // references.
        fileManager.entryNames = ":J1:J2";
        Client().SetFileManager(&fileManager);
    }
    std::string ServerText(const char* job) { return ServerProperty(*fileControl, "Template", job, "TemplateString"); }

    FakeFileManager fileManager;
};

// The server's template text is checked for both jobs, and the recorded shifts of the model tell
// whether the open text was changed too. That second step is for the actual job alone.
TEST_F(ParameterReferencesTest, ResetForAJob)
{
    const auto order = [&](const char* job) { return dynamic_cast<POrder*>(local.GetEntry("Order", job)); };
    Client().SetActualJobName("J1");
    Client().ResetParameterReferences("J2", order("J2"));
    EXPECT_EQ(ServerText("J2"), "LINE(0,0:1,0) Parameter(1) Parameter(1) Parameter(1) Parameter(1)");
    EXPECT_TRUE(hooks->model.shifts.empty()) << "not the actual job";
    EXPECT_EQ(ServerText("J1"), kShiftText);

    Client().ResetParameterReferences("J1", order("J1"));
    // A reset is recorded with 1 in front and no offset or shift, whereas the moves in the next
    // test start with 0.
    EXPECT_EQ(hooks->model.shifts, (Shifts{{1, 0, 0}}));
    EXPECT_EQ(ServerText("J1"), "LINE(0,0:1,0) Parameter(1) Parameter(1) Parameter(1) Parameter(1)");

    // Nothing to change: nothing written. No order: nothing at all.
    fileControl->Clear();
    // All references are 1 already, so the new text equals the old one and the store is skipped.
    // The template still has to be read to find that out.
    Client().ResetParameterReferences("J1", order("J1"));
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    Client().ResetParameterReferences("J3", nullptr);
    EXPECT_EQ(fileControl->Calls("GetEntryW").size(), 2u) << "only the first call read";
}

TEST_F(ParameterReferencesTest, ShiftInTheJobsCombiningTheSet)
{
    Client().SetActualJobName("J1");
    // A holds three indices before B, so index 1 of B is combined index 3 + 1 = 4. The shift is 2
    // - 1 = 1, which makes the recorded entry {0, 4, 1}.
    Client().ShiftParameterReferences("B", 1, 2);
    EXPECT_EQ(fileManager.calls, (std::vector<std::string>{"GetEntryNames(actual, Job)"}));
    EXPECT_EQ(ServerText("J1"), "LINE(0,0:1,0) Parameter(6) Parameter(4) Parameter(3,8) Parameter(10,13)");
    EXPECT_EQ(ServerText("J2"), kShiftText) << "J2 combines no sets";
    EXPECT_EQ(hooks->model.shifts, (Shifts{{0, 4, 1}}));

    // The way back: the offset is 3 + 2 = 5 and the shift 1 - 2 = -1. The references 6, 8, 10 and
    // 13 lie above 5 and drop by one, which restores the first text.
    Client().ShiftParameterReferences("B", 2, 1);
    EXPECT_EQ(ServerText("J1"), "LINE(0,0:1,0) Parameter(5) Parameter(4) Parameter(3,7) Parameter(9,12)");
    EXPECT_EQ(hooks->model.shifts, (Shifts{{0, 4, 1}, {0, 5, -1}}));

    // A: the first of the combination, no sets before it.
    Client().ShiftParameterReferences("A", 4, 5);
    EXPECT_EQ(ServerText("J1"), "LINE(0,0:1,0) Parameter(6) Parameter(4) Parameter(3,8) Parameter(10,13)");
    // A set no job combines changes nothing.
    fileControl->Clear();
    // No server call at all: that no job combines P1 is settled before a template is read.
    Client().ShiftParameterReferences("P1", 1, 2);
    EXPECT_TRUE(fileControl->Calls().empty());
    // Without a file manager there is no list of jobs to go through, so the call ends before the
    // server is asked.
    Client().SetFileManager(nullptr);
    Client().ShiftParameterReferences("B", 1, 2);
    EXPECT_TRUE(fileControl->Calls().empty());
}

}  // namespace
}  // namespace qx::test
