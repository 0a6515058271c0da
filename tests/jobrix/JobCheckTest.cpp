// The job check: colours, the error flag and the plain numbers.
#include <gtest/gtest.h>

#include "tests/jobrix/JobrixFixture.h"

namespace qx::jobrix::test {
namespace {

const std::vector<std::string> kGoodLine = {"Mark", "T1", "L2", "P1", "3", "C1", "(Layer Settings)", "250"};

class JobCheckTest : public JobrixTest {
public:
    JobCheckTest() { Connect(); }
    std::vector<std::optional<Rgb>> Colours(int row) {
        std::vector<std::optional<Rgb>> colours;
        for (int col = kColHidden; col <= kColDelay; ++col) colours.push_back(Grid().CellBackColor(row, col));
        return colours;
    }
    // White up to the column before `bad`, light red there, white after it.
    static std::vector<std::optional<Rgb>> BadAt(int bad) {
        std::vector<std::optional<Rgb>> colours;
        for (int col = kColHidden; col <= kColDelay; ++col) colours.push_back(col == bad ? kLightRed : kWhite);
        return colours;
    }
};

TEST_F(JobCheckTest, FirstInvalidCellIsMarked) {
    struct Row {
        const char* name;
        int col;
        std::string text;
        int bad;  // 0: valid
    };
    const Row rows[] = {
        {"valid line", kColAction, "Mark", 0},
        {"unknown action", kColAction, "mark", kColAction},
        {"placeholder template", kColTemplate, "No Template available", kColTemplate},
        {"unknown layer", kColLayer, "L9", kColLayer},
        {"Default Layer with layers", kColLayer, "Default Layer", kColLayer},
        {"placeholder parameter set", kColParameter, "No Parameter Sets Defined", kColParameter},
        {"index beyond the levels", kColIndex, "4", kColIndex},
        {"placeholder configuration", kColConfiguration, "No Configurations Defined", kColConfiguration},
        {"negative repeat", kColRepeat, "-1", kColRepeat},
        {"text delay", kColDelay, "abc", kColDelay},
        {"exponent", kColRepeat, "1e3", kColRepeat},
        {"huge delay", kColDelay, "3000000000", kColDelay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLine(1, kGoodLine);
        Grid().SetTextMatrix(1, row.col, row.text);
        j.CheckJob();
        EXPECT_EQ(Colours(1), BadAt(row.bad));
        EXPECT_EQ(j.State().jobHasErrors, row.bad != 0);
    }
}

TEST_F(JobCheckTest, DefaultLayerIsValidWithoutLayers) {
    SetLine(1, {"Mark", "T3", "Default Layer", "P1", "(Object Settings)", "C1", "0", "(Layer Settings)"});
    j.CheckJob();
    EXPECT_FALSE(j.State().jobHasErrors);
    EXPECT_EQ(Colours(1), BadAt(0));
    // The index list of a parameter set without levels is empty and holds no "(Object Settings)";
    // the conflict check then whitens that Index cell again, the flag stays.
    Grid().SetTextMatrix(1, kColParameter, "P2");
    j.CheckRow(1);
    EXPECT_EQ(Colours(1), BadAt(kColIndex));
    j.CheckJob();
    EXPECT_TRUE(j.State().jobHasErrors);
    EXPECT_EQ(Colours(1), BadAt(0));
    // A placeholder parameter set: no index levels, so "(Object Settings)" is unknown too, but only
    // the first invalid cell is marked.
    SetLine(1, {"Mark", "T3", "Default Layer", "No Parameter Sets Defined", "(Object Settings)", "C1", "x", "y"});
    j.CheckJob();
    EXPECT_EQ(Colours(1), BadAt(kColParameter));
}

TEST_F(JobCheckTest, NumbersBecomePlainIntegers) {
    struct Row {
        std::string text, checked;
    };
    const Row rows[] = {{"007", "7"}, {"3.7", "4"}, {"2.5", "2"}, {"3.5", "4"}, {" 12", "12"}, {"+5", "5"},
                        {"1000.", "1000"}, {"-0.4", "0"}, {"(Layer Settings)", "(Layer Settings)"}};
    for (const Row& row : rows) {
        SetLine(1, kGoodLine);
        Grid().SetTextMatrix(1, kColRepeat, row.text);
        Grid().SetTextMatrix(1, kColDelay, row.text);
        j.CheckJob();
        EXPECT_EQ(Cell(1, kColRepeat), row.checked) << row.text;
        EXPECT_EQ(Cell(1, kColDelay), row.checked) << row.text;
        EXPECT_FALSE(j.State().jobHasErrors) << row.text;
    }
    EXPECT_FALSE(j.State().modified);
}

TEST_F(JobCheckTest, SaveDBChecksOnlyItsAction) {
    Grid().SetCellBackColor(1, kColAction, kRed);
    SetLine(1, {"Save DB", "junk", "junk", "junk", "junk", "junk", "-1", "-1"});
    j.CheckJob();
    EXPECT_FALSE(j.State().jobHasErrors);
    EXPECT_EQ(Grid().CellBackColor(1, kColAction), kRed);  // keeps its colour
    for (int col = kColTemplate; col <= kColDelay; ++col) EXPECT_EQ(Grid().CellBackColor(1, col), kWhite);
    EXPECT_EQ(Cell(1, kColRepeat), "-1");
}

TEST_F(JobCheckTest, TheJobEndsAtTheFirstEmptyAction) {
    SetLine(1, kGoodLine);
    SetLine(3, {"Mark", "bad"});
    j.CheckJob();
    EXPECT_FALSE(j.State().jobHasErrors);
    EXPECT_EQ(Grid().CellBackColor(3, kColTemplate), std::nullopt);
}

TEST_F(JobCheckTest, ObjectSettingsConflict) {
    for (int row = 1; row <= 5; ++row) SetLine(row, kGoodLine);
    Grid().SetTextMatrix(2, kColIndex, "(Object Settings)");
    Grid().SetTextMatrix(5, kColIndex, "2");
    Grid().SetTextMatrix(3, kColLayer, "L3");
    j.CheckJob();
    EXPECT_TRUE(j.State().jobHasErrors);
    EXPECT_EQ(Grid().CellBackColor(2, kColIndex), kPink);
    EXPECT_EQ(Grid().CellBackColor(5, kColIndex), kWhite);
    // Both leave the index to the objects: no conflict there; line 1 and 4 still set "3".
    for (int row : {1, 4, 5}) Grid().SetTextMatrix(row, kColIndex, "(Object Settings)");
    j.CheckJob();
    EXPECT_FALSE(j.State().jobHasErrors);
    EXPECT_EQ(Grid().CellBackColor(2, kColIndex), kWhite);
    // Another layer of the same template is no conflict.
    Grid().SetTextMatrix(3, kColIndex, "1");
    j.CheckJob();
    EXPECT_FALSE(j.State().jobHasErrors);
}

TEST_F(JobCheckTest, OnlyAWholeCheckClearsTheFlag) {
    SetLine(1, kGoodLine);
    SetLine(2, {"Mark", "bad"});
    j.CheckRow(2);
    EXPECT_TRUE(j.State().jobHasErrors);
    SetLine(2, kGoodLine);
    j.CheckRow(2);
    j.CheckObjectSettings();
    EXPECT_TRUE(j.State().jobHasErrors);
    j.CheckJob();
    EXPECT_FALSE(j.State().jobHasErrors);
}

TEST_F(JobCheckTest, CheckRestoresBusyDrawingAndCurrentCell) {
    SetLine(1, kGoodLine);
    SetLine(2, kGoodLine);
    j.State().busy = false;
    Grid().SetRow(7);
    Grid().SetCol(3);
    int events = 0;
    Grid().events.enterCell = [&] { events += j.State().busy ? 0 : 1; };
    Grid().events.changed = [&] { EXPECT_TRUE(Grid().Redraw()); };
    bool busyWhilePumping = false;
    host.onPump = [&] { busyWhilePumping = j.State().busy; };
    j.CheckRow(2);
    EXPECT_TRUE(busyWhilePumping);  // the grid draws again, the flag still holds off its handlers
    EXPECT_EQ(Grid().Row(), 2);  // the checked row stays current
    EXPECT_EQ(Grid().Col(), 3);
    j.CheckJob();
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(Grid().Col(), 3);
    EXPECT_FALSE(j.State().busy);
    EXPECT_TRUE(Grid().Redraw());
    EXPECT_EQ(events, 0);  // the moves opened no editor
    // A busy flag that was set stays set.
    j.State().busy = true;
    j.CheckJob();
    EXPECT_TRUE(j.State().busy);
}

}  // namespace
}  // namespace qx::jobrix::test
