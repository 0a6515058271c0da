// The seams the program's start-up checks are those the Seams tables of docs/architecture.md
// (upward and to fold back) mark so, and every row says what its unfilled state is.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program/Seams.h"
#include "tests/support/TestSupport.h"

namespace {

// Holds the start-up code to the tables in docs/architecture.md, in both directions.
// ReadSeamsTable reads the document once and joins the rows ReadTable finds under two different
// heads. The first test collects the names of the rows marked as start-up checks and compares them
// with StartupSeams(). The second uses the same list to drive a SeamBook through a left-out step
// and a failing probe.
struct SeamRow {
    std::string name;      // the first name in backticks of the seam's cell
    std::string unfilled;  // the "unfilled" cell
};

// The rows of the table under the given head.
std::vector<SeamRow> ReadTable(const std::string& text, const std::string& head)
{
    const std::size_t start = text.find(head);
    // EXPECT only records the failure and carries on, so the missing head is tested again below
    // before substr would throw on npos.
    EXPECT_NE(start, std::string::npos) << "the table's head " << head;
    std::vector<SeamRow> rows;
    if (start == std::string::npos)
        return rows;
    std::istringstream lines(text.substr(start));
    std::string line;
    // Two lines are dropped unread: the head itself and the dashes under it. The table then ends
    // at the first line that does not begin with a bar and a blank.
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
        std::vector<std::string> cells;
        std::size_t at = 1;
        for (std::size_t bar; (bar = line.find(" | ", at)) != std::string::npos; at = bar + 3)
            cells.push_back(line.substr(at, bar - at));
        // The last cell has no bar with blanks on both sides after it, so its closing blank and
        // bar are cut off. In "| `A` | b | c | d | e |", 23 characters long, it starts at 20 and
        // keeps 23 - 20 - 2 = 1 character, "e".
        cells.push_back(line.substr(at, line.size() - at - 2));
        EXPECT_EQ(cells.size(), 5u) << line;
        if (cells.size() != 5)
            continue;
        std::smatch name;
        std::regex_search(cells[0], name, std::regex("`([^`]+)`"));
        // A cell without backticks leaves the match empty, and the whole cell then serves as the
        // name.
        rows.push_back({name.size() > 1 ? name[1].str() : cells[0], cells[3]});
    }
    return rows;
}

// The upward seams and those to fold back.
std::vector<SeamRow> ReadSeamsTable()
{
    const std::string text = qx::test::ReadAll(qx::test::SourcePath("docs/architecture.md"));
    std::vector<SeamRow> rows = ReadTable(text, "| seam | owning folder | filled by | unfilled | since |");
    for (SeamRow& row : ReadTable(text, "| seam | owning folder | filled by | unfilled | would go |"))
        rows.push_back(std::move(row));
    return rows;
}

TEST(ProgramSeams, TheStartUpChecksTheSeamsTheTableMarks)
{
    std::set<std::string> marked;
    for (const SeamRow& row : ReadSeamsTable()) {
        // Only the beginning of the cell counts, so a row may explain itself after the phrase.
        // Another beginning fails the test, which keeps a misspelt mark from silently dropping out
        // of the comparison.
        const bool known = row.unfilled.rfind("start-up check", 0) == 0 || row.unfilled.rfind("intended: ", 0) == 0 ||
                           row.unfilled.rfind("passed: ", 0) == 0;
        EXPECT_TRUE(known) << row.name << ": \"" << row.unfilled << "\"";
        if (row.unfilled.rfind("start-up check", 0) == 0)
            marked.insert(row.name);
    }
    std::set<std::string> checked;
    for (const std::string_view name : qx::program::StartupSeams())
        checked.emplace(name);
    EXPECT_EQ(marked, checked);
}

TEST(ProgramSeams, AStepLeftOutOrAProbeThatFailsLeavesItsSeamUnfilled)
{
    const std::vector<std::string_view>& seams = qx::program::StartupSeams();
    ASSERT_GE(seams.size(), 3u);
    // The book is told to leave out the first seam. The second one's step runs but its probe says
    // no, so both stay unfilled while only the first is missing from the count.
    qx::program::SeamBook book({std::string(seams[0])});
    int ran = 0;
    for (const std::string_view name : seams)
        book.Fill(name, [&] { ++ran; }, [&] { return name != seams[1]; });
    EXPECT_EQ(ran, int(seams.size()) - 1) << "the step left out does not run";
    EXPECT_EQ(book.Unfilled(), (std::vector<std::string>{std::string(seams[0]), std::string(seams[1])}));
    EXPECT_TRUE(book.IsFilled(seams[2]));
}

}  // namespace
