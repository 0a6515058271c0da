// docs/architecture.md tells the layer order of docs/layers.txt, the rule against including
// upward and the seams that stand in for calls upward.
#include "tests/includecheck/IncludeCheck.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qx::test::ReadAll;
using qx::test::SourcePath;

std::string Architecture()
{
    return ReadAll(SourcePath("docs/architecture.md"));
}

// The cells of the first column of the table whose header row starts with `header`, below
// the heading `section`.
std::vector<std::string> FirstColumn(const std::string& text, const std::string& section, const std::string& header)
{
    std::vector<std::string> cells;
    const std::size_t at = text.find("\n" + section + "\n");
    if (at == std::string::npos)
        return cells;
    std::istringstream lines(text.substr(at + 1));
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (!inTable) {
            inTable = line.starts_with(header);
            continue;
        }
        if (!line.starts_with("|"))
            break;
        if (line.starts_with("|---"))
            continue;
        const std::size_t end = line.find('|', 1);
        std::string cell = line.substr(1, end - 1);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
    }
    return cells;
}

TEST(LayerDocs, TheLayerTableListsTheLayersInTheirOrder)
{
    const auto table = qx::includecheck::ReadLayerTable(SourcePath("docs/layers.txt"));
    std::vector<std::string> names;
    for (const auto& layer : table.layers)
        names.push_back(layer.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(FirstColumn(Architecture(), "## Layers", "| layer |"), names);
}

TEST(LayerDocs, TheRuleAndTheSeams)
{
    const std::string text = Architecture();
    std::string flat;  // the text with its line breaks as blanks
    for (const char c : text)
        flat += c == '\n' ? ' ' : c;
    EXPECT_NE(flat.find("never include upward"), std::string::npos);
    EXPECT_NE(flat.find("interface or registry owned by the lower folder and filled by the higher one at start-up"),
              std::string::npos);
    const auto seams = FirstColumn(text, "### Seams", "| seam | owning folder | filled by | unfilled | since |");
    for (const char* seam : {"`IMarkViewWindow`", "`qx::RegisterSymbology`", "`qx::ITemplateJobs`"}) {
        SCOPED_TRACE(seam);
        bool found = false;
        for (const std::string& cell : seams)
            found = found || cell.starts_with(seam);
        EXPECT_TRUE(found);
    }
}

// Folders and idioms that do not exist are not described as if they did.
TEST(LayerDocs, NoWordOfWhatDoesNotExist)
{
    std::vector<std::string> files = {SourcePath("README.md")};
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("docs")))
        files.push_back(entry.path().string());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string text = ReadAll(file);
        EXPECT_EQ(text.find("core/remote"), std::string::npos);
        EXPECT_EQ(text.find("m_pUi"), std::string::npos);
    }
}

}  // namespace
