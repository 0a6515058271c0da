/*
 * Checks the static lookup that leads from a model name to a controller board and from there to a
 * laser type number. The tests read the class's own tables instead of repeating names: kModels is
 * one flat array, kGroupSizes cuts it into three runs, and kBoards holds one board for each run
 * plus a fourth for names without a match. One test chains both lookups, so a name outside the
 * table ends at 255.
 */
#include "core/model/CXmlValidator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CXmlValidator, EveryTableNameGivesItsGroupsBoard)
{
    // model runs on across the groups and is not reset with i, because kModels is flat. Ending at
    // kModelCount shows that the group sizes cover the table exactly.
    int model = 0;
    for (int group = 0; group < 3; ++group) {
        for (int i = 0; i < CXmlValidator::kGroupSizes[group]; ++i, ++model) {
            const char* name = CXmlValidator::kModels[model];
            SCOPED_TRACE(name);
            // The board constant itself, not just an equal text.
            EXPECT_EQ(CXmlValidator::GetControllerBoard(name), CXmlValidator::kBoards[group]);
            // A copy of the name is compared by text.
            std::string copy = name;
            EXPECT_EQ(CXmlValidator::GetControllerBoard(copy.c_str()), CXmlValidator::kBoards[group]);
        }
    }
    EXPECT_EQ(model, CXmlValidator::kModelCount);
}

TEST(CXmlValidator, TableHoldsThirtyFiveDistinctNames)
{
    std::set<std::string> names(CXmlValidator::kModels, CXmlValidator::kModels + CXmlValidator::kModelCount);
    EXPECT_EQ(names.size(), 35u);
    EXPECT_EQ(CXmlValidator::kGroupSizes[0] + CXmlValidator::kGroupSizes[1] + CXmlValidator::kGroupSizes[2], 35);
    std::set<std::string> boards(CXmlValidator::kBoards, CXmlValidator::kBoards + 4);
    EXPECT_EQ(boards.size(), 4u);
}

TEST(CXmlValidator, NamesOutsideTheTableGiveTheFourthBoard)
{
    std::string lower = CXmlValidator::kModels[0];
    // The first name must hold a capital letter, or the lowered copy would still match and its row
    // would fail.
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const std::string trailing = std::string(CXmlValidator::kModels[7]) + " ";
    const std::string leading = std::string(" ") + CXmlValidator::kModels[31];
    const char* rows[] = {"", "unknown", lower.c_str(), trailing.c_str(), leading.c_str(), nullptr};
    for (const char* row : rows) {
        SCOPED_TRACE(row ? row : "(null)");
        EXPECT_EQ(CXmlValidator::GetControllerBoard(row), CXmlValidator::kBoards[3]);
        EXPECT_EQ(CXmlValidator::GetLaserType(CXmlValidator::GetControllerBoard(row)), 255);
    }
}

TEST(CXmlValidator, LaserTypeOfBoards)
{
    const int expected[4] = {10, 10, 255, 255};
    for (int board = 0; board < 4; ++board) {
        SCOPED_TRACE(board);
        EXPECT_EQ(CXmlValidator::GetLaserType(CXmlValidator::kBoards[board]), expected[board]);
        std::string copy = CXmlValidator::kBoards[board];
        EXPECT_EQ(CXmlValidator::GetLaserType(copy.c_str()), expected[board]);
    }
    // Text that matches no board gives 10, null and empty included, while 255 needs an exact
    // match: one added blank turns the third board's 255 into 10.
    EXPECT_EQ(CXmlValidator::GetLaserType("not a board"), 10);
    EXPECT_EQ(CXmlValidator::GetLaserType(""), 10);
    EXPECT_EQ(CXmlValidator::GetLaserType(nullptr), 10);
    std::string changed = std::string(CXmlValidator::kBoards[2]) + " ";
    EXPECT_EQ(CXmlValidator::GetLaserType(changed.c_str()), 10);
}

TEST(CXmlValidator, ValidateAnswersZero)
{
    CXmlValidator validator;
    EXPECT_EQ(validator.Validate(nullptr), 0);
    EXPECT_EQ(validator.Validate("anything"), 0);
}

}  // namespace
