/*
 * Runs the include checker over a fixture tree, over one-line texts and over small tables, and
 * compares its findings with the expected ones. Most rules are tested against the project's own
 * table in docs/layers.txt, which Table() reads again at each call, so a change of the layer order
 * there can turn results here as well as a change of the checker. The row tests pass path and text
 * to CheckText as strings, while the fixture test lets CheckTree find its files on disk. Findings
 * are mostly compared as the text Describe gives, which pins the wording too.
 */
#include "tests/includecheck/IncludeCheck.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::includecheck::Describe;

qx::includecheck::LayerTable Table()
{
    return qx::includecheck::ReadLayerTable(qx::test::SourcePath("docs/layers.txt"));
}

// Turns the findings into the lines the program prints, so one vector comparison covers order,
// file, line number, include and rule together.
std::vector<std::string> Described(const std::vector<qx::includecheck::Finding>& findings)
{
    std::vector<std::string> lines;
    for (const auto& finding : findings)
        lines.push_back(Describe(finding));
    return lines;
}

}  // namespace

TEST(IncludeCheck, FixtureTreeReportsEachBrokenRuleWithFileAndLine)
{
    const auto findings = qx::includecheck::CheckTree(Table(), qx::test::SourcePath("tests/data/includecheck"));
    // The list is in path order, as CheckTree returns it, so a new fixture file that breaks a rule
    // needs its entry at its sorted place. The last entry shows the mirror at work: the test
    // counts as core/barcode/matrix/, which lies outside core/persist/, so that internal/ folder
    // is closed to it.
    const std::vector<std::string> expected = {
        "core/devices/PLeaning.h:3: #include \"core/orders/COrder.h\": "
        "layer devices includes layer orders, which lies above it",
        "core/geometry/CSkewed.h:4: #include \"core/orders/COrder.h\": "
        "layer geometry includes layer orders, which lies above it",
        "core/orders/COrderPeek.cpp:4: #include \"core/graphics/fields/internal/FieldGlyphs.h\": "
        "the internal/ folder of core/graphics/fields/ is private to core/graphics/fields/",
        "tests/core/barcode/matrix/GridTest.cpp:2: #include \"core/persist/internal/VectorAlloc.h\": "
        "the internal/ folder of core/persist/ is private to core/persist/",
    };
    EXPECT_EQ(Described(findings), expected);
    // The comparison above lets the test go on after a mismatch, so the size must stop it here
    // before findings[1] is read.
    ASSERT_EQ(findings.size(), expected.size());
    EXPECT_EQ(findings[1].file, "core/geometry/CSkewed.h");
    EXPECT_EQ(findings[1].line, 4);
}

TEST(IncludeCheck, RulesPerInclude)
{
    const auto table = Table();
    struct Row {
        const char* file;
        const char* include;
        // True when the text must give no finding at all, so a finding about the file itself would
        // fail the row as well.
        bool allowed;
    };
    // Many rows come in pairs with the direction turned round: core/graphics/ may include
    // core/geometry/, but not the reverse. A pair fails if the two layers change places, where a
    // single allowed row could still pass by accident.
    const Row rows[] = {
        {"core/graphics/fonts/CCFont.cpp", "core/geometry/CTransMatrix.h", true},
        {"core/geometry/CPlane.cpp", "core/graphics/fonts/CCFont.h", false},
        {"core/devices/PDC.h", "core/geometry/CTransMatrix.h", true},
        {"core/devices/PDC.h", "core/graphics/paths/PPath.h", false},
        {"core/graphics/paths/PPath.h", "core/devices/CCacheDC.h", true},
        {"core/barcode/CBarcode.cpp", "core/templatetext/CParser.h", false},
        {"core/templatetext/CParser.cpp", "core/barcode/CBarcode.h", true},
        {"core/persist/Database.cpp", "platform/process/Process.h", true},
        {"platform/process/Process.cpp", "core/persist/Database.h", false},
        {"app/datatree/Tree.cpp", "core/orders/COrder.h", true},
        {"core/orders/COrder.cpp", "app/datatree/Tree.h", false},
        // The main program's layers, one folder each.
        {"app/ui/x.cpp", "app/screen/CWindowsDC.h", true},
        {"app/screen/x.cpp", "app/ui/x.h", false},
        {"app/screen/x.cpp", "app/shell/x.h", false},
        {"app/remote/x.cpp", "app/shell/x.h", false},
        {"app/shell/x.cpp", "app/configbase/x.h", false},
        {"app/shell/x.cpp", "app/editorbase/x.h", false},
        {"app/editorbase/x.cpp", "app/configbase/x.h", true},
        {"app/configbase/x.cpp", "app/editorbase/x.h", false},
        {"app/config/pages/x.cpp", "app/editorpanel/x.h", true},
        {"app/editorpanel/x.cpp", "app/config/pages/x.h", false},
        {"app/editorpanel/x.cpp", "app/filemanager/x.h", false},
        {"app/componentpages/x.cpp", "app/editcmds/x.h", true},
        {"app/editcmds/x.cpp", "app/componentpages/x.h", false},
        // The editor's layers: the base below components, matrix and the editor; pages and
        // the panel above them.
        {"app/editorbase/x.cpp", "app/editor/x.h", false},
        {"app/editorbase/x.cpp", "app/matrix/x.h", false},
        {"app/components/x.cpp", "app/editorbase/x.h", true},
        {"app/components/x.cpp", "app/editor/x.h", false},
        {"app/componentpages/x.cpp", "app/editor/x.h", true},
        {"app/componentpages/x.cpp", "app/editcmds/x.h", true},
        {"app/editor/x.cpp", "app/componentpages/x.h", false},
        {"app/editorpanel/x.cpp", "app/matrixui/x.h", true},
        {"app/filemanager/x.cpp", "app/config/x.h", true},
        {"app/config/x.cpp", "app/filemanager/x.h", false},
        {"app/remoteexec/x.cpp", "app/filemanager/x.h", true},
        {"app/filemanager/x.cpp", "app/remoteexec/x.h", false},
        // internal/ of a folder is open to the folder and its sub-folders only.
        {"core/barcode/linear/CBC128.cpp", "core/barcode/linear/internal/Code128Patterns.h", true},
        {"core/barcode/linear/CBC128.cpp", "core/barcode/internal/Shared.h", true},
        {"core/barcode/CBarcode.cpp", "core/barcode/linear/internal/Code128Patterns.h", false},
        {"core/barcode/databar/CRSS14.cpp", "core/barcode/linear/internal/Code128Patterns.h", false},
        // Test programs sit above the layers and count as the folder they test.
        {"tests/core/templatetext/xml/WriterTest.cpp", "app/datatree/Tree.h", true},
        {"tests/core/persist/GzTest.cpp", "core/persist/internal/GzFile.h", true},
        {"tests/core/model/GzTest.cpp", "core/persist/internal/GzFile.h", false},
        {"bench/persist/DatabaseBench.cpp", "core/persist/internal/GzFile.h", true},
        {"bench/orders/OrderBench.cpp", "core/persist/internal/GzFile.h", false},
        {"fuzz/dexvelin_dxf/Fuzz.cpp", "dexvelin/internal/DxfConversion.h", true},
        {"fuzz/order_record/Fuzz.cpp", "core/orders/internal/OrderText.h", false},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The trace gives the zero-based row number, since the same file name stands in several
        // rows.
        SCOPED_TRACE(i);
        const std::string text = std::string("// first line\n#include \"") + rows[i].include + "\"\n";
        const auto findings = qx::includecheck::CheckText(table, rows[i].file, text);
        // When a forbidden include gets through there is no finding to describe, and the condition
        // keeps findings[0] away from the empty vector.
        EXPECT_EQ(findings.empty(), rows[i].allowed) << (findings.empty() ? "" : Describe(findings[0]));
        for (const auto& finding : findings)
            EXPECT_EQ(finding.line, 2);
    }
}

// One folder per layer: a layer's folder inside another's is named, and the table has none.
TEST(IncludeCheck, LayerFolderInsideAnotherIsNamed)
{
    qx::includecheck::LayerTable table;
    // The slash at the end of each folder matters: "core/ordersview/" does not start with
    // "core/orders/", though it would start with "core/orders". The app layer has one of its
    // folders inside the other, which counts as nested too.
    table.layers = {{"platform", {"platform/"}},
                    {"orders", {"core/orders/"}},
                    {"widgets", {"platform/widgets/"}},
                    {"ordersview", {"core/ordersview/"}},
                    {"app", {"app/program/", "app/"}}};
    // The lines follow the order of the layers in the table, and each names the inner folder
    // first.
    const std::vector<std::string> expected = {
        "layer widgets (platform/widgets/) lies inside the folder of layer platform (platform/)",
        "layer app (app/program/) lies inside the folder of layer app (app/)",
    };
    EXPECT_EQ(qx::includecheck::NestedLayerFolders(table), expected);
    EXPECT_EQ(qx::includecheck::NestedLayerFolders(Table()), std::vector<std::string>{});
}

// A file of no layer where layers' folders sit (a new folder of app/ without its line) is
// named; programs and files outside such folders are not.
TEST(IncludeCheck, FileOfNoLayerBesideLayerFoldersIsNamed)
{
    const auto table = Table();
    struct Row {
        const char* file;
        bool named;
    };
    // The row tests/app/newpanel/ mirrors to app/newpanel/, the folder named in the first row, and
    // still must give nothing: a test program needs no layer of its own.
    const Row rows[] = {
        {"app/newpanel/x.cpp", true},
        {"core/newlayer/x.h", true},
        {"app/program/main.cpp", false},
        {"app/shell/x.cpp", false},
        {"tests/app/newpanel/x.cpp", false},
        {"fuzz/new_target/Fuzz.cpp", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // Without an include in the text, a finding can only be about the file itself.
        const auto findings = qx::includecheck::CheckText(table, row.file, "// no include\n");
        // Has to stop the test on a mismatch, because findings[0] is read next.
        ASSERT_EQ(findings.size(), row.named ? 1u : 0u);
        if (row.named) {
            // The text goes from the file name straight to the rule, with no line number, as the
            // finding is about the whole file.
            EXPECT_EQ(Describe(findings[0]), std::string(row.file) +
                                                 ": belongs to no layer: its folder needs a line in the layer table");
        }
    }
}

TEST(IncludeCheck, TableLineThatDoesNotReadIsNamed)
{
    const std::string path = testing::TempDir() + "/layers-bad.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("layer persist core/persist/\nlayer\n", f);
        // Closing writes out the buffered text; the table is read from the same path right after.
        std::fclose(f);
    }
    try {
        qx::includecheck::ReadLayerTable(path);
        // Reached only when the bad table was accepted without an exception.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Only the end of the path is looked for, since the folder in front of it depends on the
        // machine.
        EXPECT_NE(std::string(e.what()).find("layers-bad.txt:2: not a table line"), std::string::npos) << e.what();
    }
}
