/*
 * Tests the public converter from file to file, and what its shared library exports. The fixture
 * sets up a temporary folder with a small drawing, and a converter whose error hook collects the
 * messages. A test converts and then compares the return value, the last error, the collected
 * messages and the files left in the folder. Several tests use one converter repeatedly, since a
 * call must not be affected by the one before.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dexvelin/cDXF2SVG.h"
#include "tests/dexvelin/DxfTestDrawings.h"
#include "tests/dexvelin/RunProgram.h"
#include "tests/support/TestSupport.h"

using qx::test::DxfText;
using qx::test::ReadAll;
using qx::test::WriteAll;

namespace {

class cDXF2SVGTest : public ::testing::Test {
protected:
    cDXF2SVGTest() {
        // The hook keeps a pointer to this fixture and stores the messages in the order they come.
        converter.SetErrorHook([this](const std::string& d) { reports.push_back(d); });
        WriteAll(dxf, DxfText().Line(0, 0, 10, 5, 1).Line(2, 2, 4, 1).Eof().str());
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
    // Counts the folder's entries whatever their names, so a temporary file left behind shows up
    // too.
    std::size_t FilesInDir() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
        return n;
    }

    // The folder is declared before the two paths because their initialisers call it; members are
    // set up in the order of declaration.
    qx::test::TempDir dir;
    std::string dxf = dir.file("drawing.dxf");
    std::string svg = dir.file("drawing.svg");
    cDXF2SVG converter;
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(cDXF2SVGTest, ConvertsAFile) {
    ASSERT_TRUE(converter.ConvertDXF2SVG(dxf, svg));
    const std::string text = ReadAll(svg);
    // Without sizes the picture is 12 by 12 cm. The blank before the number belongs to the number
    // format, which keeps a place for the sign. Red comes from colour 1 of the fixture's first
    // line.
    EXPECT_NE(text.find("<svg width=\" 12cm\" height=\" 12cm\""), std::string::npos);
    EXPECT_NE(text.find("stroke:red"), std::string::npos);
    EXPECT_TRUE(converter.lastError().empty());
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(converter.ConvertDXF2SVG(dxf, svg, 5.5f, 3));
    EXPECT_NE(ReadAll(svg).find("<svg width=\" 5.5cm\" height=\" 3cm\""), std::string::npos);
    // The second conversion replaced the first picture, so only the drawing and one SVG file are
    // there.
    EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(cDXF2SVGTest, SilentRefusals) {
    const std::string empty = dir.file("empty.dxf");
    WriteAll(empty, "");
    struct Row {
        const char* name;
        std::string dxf, svg;
        float width, height;
    };
    // These calls fail before a conversion starts: they return false but set no error text and do
    // not call the hook.
    const std::vector<Row> rows = {
        {"no DXF name", "", svg, 12, 12},       {"missing DXF", dir.file("nope.dxf"), svg, 12, 12},
        {"empty DXF", empty, svg, 12, 12},      {"width 0", dxf, svg, 0, 12},
        {"height 0", dxf, svg, 12, 0},          {"no SVG name", dxf, "", 12, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteAll(svg, "old");
        EXPECT_FALSE(converter.ConvertDXF2SVG(row.dxf, row.svg, row.width, row.height));
        // An old picture is removed even though the call is refused. Only the row without an SVG
        // name leaves it, as nothing tells the converter which file is meant.
        EXPECT_EQ(Exists(svg), row.svg.empty());  // the old file goes first
        EXPECT_TRUE(converter.lastError().empty());
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(cDXF2SVGTest, FailuresAreReportedAndLeaveNoFile) {
    DxfText selfInsert;
    selfInsert.Section("BLOCKS").Block("A").Insert("A", 1, 0).EndBlock().EndSection()
        .Section("ENTITIES").Insert("A", 0, 0).EndSection().Eof();
    // The failures arise at different stages: 40000 stands where a group code belongs and is too
    // large, a y coordinate comes before its x, a group code has no value after it, a header has
    // nothing to draw, and a block inserts itself.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"0\nLINE\n40000\nx\n", "Overflow"},
        {"0\nLINE\n20\n5\n", "Subscript out of range"},
        {"0\nLINE\n10\n", "Input past end of file"},
        {DxfText().Section("HEADER").Extents(0, 0, 1, 1).EndSection().Eof().str(), "nothing"},
        {selfInsert.str(), "inserts itself"},
    };
    for (const auto& [text, message] : rows) {
        SCOPED_TRACE(message);
        reports.clear();
        WriteAll(dxf, text);
        WriteAll(svg, "old");
        EXPECT_FALSE(converter.ConvertDXF2SVG(dxf, svg));
        EXPECT_NE(converter.lastError().find(message), std::string::npos) << converter.lastError();
        // The hook runs exactly once for a failure, with the same text that lastError gives.
        EXPECT_EQ(reports, std::vector<std::string>{converter.lastError()});
        EXPECT_FALSE(Exists(svg));
        EXPECT_EQ(FilesInDir(), 1u);  // the drawing only: no partial or temporary file
    }
    WriteAll(dxf, DxfText().Line(0, 0, 1, 1).str());
    EXPECT_TRUE(converter.ConvertDXF2SVG(dxf, svg));
    EXPECT_TRUE(converter.lastError().empty());  // cleared by the next conversion
}

// The entities a conversion left out are reported by kind, also when nothing else could be
// drawn, and the next conversion starts its report afresh.
TEST_F(cDXF2SVGTest, WhatWasNotDrawnIsReported) {
    const std::string lwpolyline = "0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n10\n5\n20\n5\n";
    const std::string hatch = "0\nHATCH\n8\n0\n10\n0\n20\n0\n";
    WriteAll(dxf, DxfText().Section("ENTITIES").str() + lwpolyline + lwpolyline + hatch +
                      DxfText().Line(0, 0, 1, 1).EndSection().Eof().str());
    ASSERT_TRUE(converter.ConvertDXF2SVG(dxf, svg));
    // The kinds are sorted by name and not by their order in the file, where the HATCH comes last.
    // The line break stands between entries, with none at the end.
    EXPECT_EQ(converter.skippedReport(), "HATCH: 1\nLWPOLYLINE: 2");

    WriteAll(dxf, DxfText().Section("ENTITIES").str() + lwpolyline + DxfText().EndSection().Eof().str());
    // The conversion fails because nothing could be drawn, yet the report must still say what was
    // left out.
    EXPECT_FALSE(converter.ConvertDXF2SVG(dxf, svg));
    EXPECT_NE(converter.lastError().find("nothing"), std::string::npos);
    EXPECT_EQ(converter.skippedReport(), "LWPOLYLINE: 1");

    WriteAll(dxf, DxfText().Line(0, 0, 1, 1).Eof().str());
    ASSERT_TRUE(converter.ConvertDXF2SVG(dxf, svg));
    EXPECT_TRUE(converter.skippedEntities().empty());
}

TEST_F(cDXF2SVGTest, TheDrawingIsNeverItsOwnOutput) {
    const std::string before = ReadAll(dxf);
    const std::string parent = dir.path().filename().string();
    // Three spellings of one file: the plain path, one through "./" and one up to the parent
    // folder and down again. Comparing the names as text would miss the last two, and as an old
    // output is removed first, the drawing would be lost. Unlike the silent refusals, this one
    // sets an error text.
    for (const std::string& name : {dxf, dir.file("./drawing.dxf"), dir.file("../" + parent + "/drawing.dxf")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(converter.ConvertDXF2SVG(dxf, name));
        EXPECT_EQ(ReadAll(dxf), before);
        EXPECT_FALSE(converter.lastError().empty());
    }
}

TEST_F(cDXF2SVGTest, EveryCallStartsAfresh) {
    // The first drawing sets extents, a layer L and a block B. The second uses the same names but
    // has no extents, does not define L and gives B another content. Anything kept from the first
    // call would thus change the second picture.
    DxfText big;
    big.Section("HEADER").Extents(-50, -50, 50, 50).EndSection().Section("TABLES").Layer("L", 1).EndSection()
        .Section("BLOCKS").Block("B").Line(0, 0, 9, 9).EndBlock().EndSection()
        .Section("ENTITIES").Insert("B", 0, 0).Line(0, 0, 1, 1, 256, "L").EndSection().Eof();
    DxfText small;
    small.Section("BLOCKS").Block("B").Line(0, 0, 1, 0).EndBlock().EndSection()
        .Section("ENTITIES").Insert("B", 0, 0).Line(0, 0, 1, 1, 256, "L").EndSection().Eof();
    const std::string first = dir.file("first.dxf"), second = dir.file("second.dxf");
    WriteAll(first, big.str());
    WriteAll(second, small.str());
    // A converter that has seen no other drawing gives the picture to compare with.
    cDXF2SVG fresh;
    ASSERT_TRUE(fresh.ConvertDXF2SVG(second, svg));
    const std::string expected = ReadAll(svg);
    ASSERT_TRUE(converter.ConvertDXF2SVG(first, svg));
    ASSERT_TRUE(converter.ConvertDXF2SVG(second, svg));
    EXPECT_EQ(ReadAll(svg), expected);
}

TEST_F(cDXF2SVGTest, ObjectsOnTwoThreads) {
    DxfText d;
    // A long drawing of lines and texts makes it likely that the two conversions overlap in time.
    for (int i = 0; i < 2000; ++i) d.Line(i, 0, i + 1, i % 7).G(0, "TEXT").G(8, "0").G(10, 1.0 * i).G(20, 0.0).G(40, 1.0).G(1, "T%%d");
    WriteAll(dxf, d.str());
    ASSERT_TRUE(converter.ConvertDXF2SVG(dxf, svg));
    const std::string expected = ReadAll(svg);
    std::string results[2];
    bool ok[2] = {false, false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The threads share only the input file, which they read; converter, output file and
        // result slot are their own, so no lock is needed. The number t is captured by value, as
        // the loop goes on changing it.
        threads.emplace_back([&, t] {
            cDXF2SVG own;
            const std::string out = dir.file("t" + std::to_string(t) + ".svg");
            ok[t] = own.ConvertDXF2SVG(dxf, out);
            results[t] = ReadAll(out);
        });
    }
    // Joining comes before the results are read, so the threads' writes are complete and visible.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 2; ++t) {
        EXPECT_TRUE(ok[t]);
        EXPECT_EQ(results[t], expected);
    }
}

TEST_F(cDXF2SVGTest, CreatedByName) {
    std::unique_ptr<cDXF2SVG> object = CreateDexvelinObject("Dexvelin.cDXF2SVG");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->ConvertDXF2SVG(dxf, svg));
    // An unknown name gives null and not an exception, and the plain function below also accepts a
    // null name.
    EXPECT_EQ(CreateDexvelinObject("Dexvelin.Nope"), nullptr);
    EXPECT_EQ(DexvelinCreateObject(nullptr), nullptr);
    EXPECT_EQ(cDXF2SVG::kConvertDispId, 0x60030006);
    EXPECT_STREQ(cDXF2SVG::kDescription, "Converts DXF to SVG");
    EXPECT_STREQ(cDXF2SVG::kFileVersion, "0.0.0.4");
}

// The file of a shared library as this program loaded it; empty when it is not loaded.
std::string LoadedLibrary(const std::string& fileName) {
    struct Search {
        std::string name;
        std::string path;
    } search{fileName, {}};
    // Calls the function for the loaded objects in turn until it returns something other than 0.
    // It is a plain C callback that can capture nothing, so the name sought and the path found
    // travel through the data pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::filesystem::path path(info->dlpi_name ? info->dlpi_name : "");
            if (path.filename() != s->name)
                return 0;
            s->path = path.string();
            return 1;
        },
        &search);
    return search.path;
}

// The shared library shows only the public class and its factory.
TEST(DexvelinLibraryTest, ExportsOnlyThePublicInterface) {
    // Asking the running process for the path makes sure that the file examined is the one these
    // tests use.
    const std::string file = LoadedLibrary(QX_DEXVELIN_LIBRARY);
    ASSERT_FALSE(file.empty()) << QX_DEXVELIN_LIBRARY << " not loaded";
    const qx::test::ProgramResult nm = qx::test::RunProgram({"nm", "-D", "--defined-only", "-C", file});
    ASSERT_TRUE(nm.started);
    ASSERT_EQ(nm.exitCode, 0);
    std::istringstream lines(nm.output);
    std::string line;
    int exported = 0;
    while (std::getline(lines, line)) {
        // A line of nm holds the address, a type letter and the name. The name starts behind the
        // second blank and runs to the end, as a readable C++ name can hold blanks itself.
        const std::size_t space = line.find(' ', line.find(' ') + 1);
        const std::string symbol = line.substr(space + 1);
        if (symbol.rfind("typeinfo", 0) == 0) {  // of standard types the hook's std::function uses
            EXPECT_EQ(symbol.find("qx::"), std::string::npos) << symbol;
            EXPECT_EQ(symbol.find("Dxf"), std::string::npos) << symbol;
            continue;
        }
        ++exported;
        EXPECT_TRUE(symbol.rfind("cDXF2SVG::", 0) == 0 || symbol == "DexvelinCreateObject") << symbol;
    }
    // Without a lower limit an empty list would pass, since the loop would have checked nothing.
    EXPECT_GE(exported, 5);

    // The library is already loaded, so this only adds a reference, which dlclose gives back.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym looks for the exact symbol name, so this works only while the factory is exported
    // without C++ name mangling. The name asked for is unknown, so there is no object to free.
    auto create = reinterpret_cast<cDXF2SVG* (*)(const char*)>(dlsym(library, "DexvelinCreateObject"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create("Dexvelin.Nope"), nullptr);
    dlclose(library);
}
