// Every DXF drawing of Debian's LibreCAD library and of our own test drawings converts without
// a fault: either into a well-formed SVG file whose viewBox has a size and, when the extents
// were measured, holds everything drawn, and which rsvg-convert renders; or into a clear
// refusal with no file. Run in shards so that they can go side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "tests/dexvelin/ConversionHarness.h"
#include "tests/dexvelin/RunProgram.h"
#include "tests/support/TestSupport.h"

using qx::test::ConversionHarness;
using qx::test::SvgElement;

namespace {

constexpr char kLibreCadData[] = "/usr/share/librecad";
constexpr int kShards = 8;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const std::string& root : {std::string(kLibreCadData), qx::test::SourcePath(QX_DEXVELIN_TEST_DATA)}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c | 0x20; });
            if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool IsOurBrokenDrawing(const std::string& path) {
    return std::filesystem::path(path).filename().string().rfind("bad_", 0) == 0;
}

// Every point an element puts on the page, in SVG coordinates (rotated texts: their anchor,
// which the enclosing translate group holds).
void DrawnPoints(const SvgElement& e, std::vector<std::array<double, 2>>& points) {
    if (e.name == "line") {
        points.push_back({e.Number("x1"), e.Number("y1")});
        points.push_back({e.Number("x2"), e.Number("y2")});
    } else if (e.name == "polyline" || e.name == "polygon") {
        for (const auto& [x, y] : qx::test::SvgPoints(e.attributes.at("points"))) points.push_back({x, y});
    } else if (e.name == "circle") {
        const double r = e.Number("r");
        points.push_back({e.Number("cx") - r, e.Number("cy") - r});
        points.push_back({e.Number("cx") + r, e.Number("cy") + r});
    } else if (e.name == "text" && e.Number("x") != 0) {
        points.push_back({e.Number("x"), e.Number("y")});
    } else if (e.name == "g" && e.attributes.at("transform").rfind("translate(", 0) == 0) {
        const auto xy = qx::test::SvgPoints(e.attributes.at("transform").substr(10));
        if (!xy.empty()) points.push_back({xy[0].first, xy[0].second});
    }
}

class DxfCorpusTest : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(DxfCorpusTest, EveryDrawingConvertsOrIsRefusedCleanly) {
    ASSERT_TRUE(std::filesystem::is_directory(kLibreCadData)) << "Debian package librecad-data missing";
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GT(files.size(), 1000u);
    qx::test::TempDir dir;
    std::vector<std::string> rendered;
    int converted = 0, refused = 0;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kShards) {
        const std::string& path = files[i];
        SCOPED_TRACE(path);
        ConversionHarness h;
        try {
            ASSERT_TRUE(h.RunFile(path));
        } catch (const qx::dexvelin::RuntimeError& e) {
            EXPECT_FALSE(e.Description().empty());
            EXPECT_EQ(h.sink.commits, 0);
            ++refused;
            continue;
        }
        EXPECT_FALSE(IsOurBrokenDrawing(path)) << "converted";
        ++converted;
        ASSERT_TRUE(h.probe.wellFormed) << h.probe.error;
        ASSERT_TRUE(h.probe.hasViewBox);
        const double* box = h.probe.viewBox;
        EXPECT_GT(box[2], 0);
        EXPECT_GT(box[3], 0);
        if (h.measured) {
            std::vector<std::array<double, 2>> points;
            for (const SvgElement& e : h.probe.elements) DrawnPoints(e, points);
            const double slack = 1e-5 * std::max(box[2], box[3]);
            for (const auto& p : points) {
                ASSERT_TRUE(p[0] >= box[0] - slack && p[0] <= box[0] + box[2] + slack &&
                            p[1] >= box[1] - slack && p[1] <= box[1] + box[3] + slack)
                    << p[0] << ", " << p[1] << " outside the viewBox";
            }
        }
        rendered.push_back(dir.file(std::to_string(i) + ".svg"));
        qx::test::WriteAll(rendered.back(), h.sink.committed);
    }
    std::cout << "converted " << converted << ", refused " << refused << "\n";

    // One rsvg-convert renders all of them as pages of one PDF; on a failure, find the file.
    std::vector<std::string> argv = {"rsvg-convert", "-f", "pdf", "-o", dir.file("all.pdf")};
    argv.insert(argv.end(), rendered.begin(), rendered.end());
    const qx::test::ProgramResult all = qx::test::RunProgram(argv);
    ASSERT_TRUE(all.started) << "rsvg-convert missing (Debian package librsvg2-bin)";
    if (all.exitCode != 0) {
        for (const std::string& svg : rendered) {
            const auto one = qx::test::RunProgram({"rsvg-convert", "-f", "pdf", "-o", dir.file("one.pdf"), svg});
            EXPECT_EQ(one.exitCode, 0) << svg << " does not render";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, DxfCorpusTest, ::testing::Range(0, kShards));

// Drawings whose header extents are unset are measured and hold what they draw; a drawing
// whose last LINE stands right before "EOF" keeps it.
TEST(DxfCorpusFilesTest, KnownDrawings) {
    const std::string kin39 = std::string(kLibreCadData) + "/library/kinetics/kin39.dxf";
    const std::string gost = std::string(kLibreCadData) + "/patterns/gost_concrete.dxf";
    ASSERT_TRUE(std::filesystem::exists(kin39) && std::filesystem::exists(gost));
    ConversionHarness h;
    ASSERT_TRUE(h.RunFile(kin39));
    EXPECT_TRUE(h.measured);
    EXPECT_EQ(h.probe.Named("line").size(), 6u);
    ConversionHarness g;
    ASSERT_TRUE(g.RunFile(gost));
    EXPECT_TRUE(g.measured);
    EXPECT_GT(g.probe.viewBox[2], 0);
    EXPECT_LT(g.probe.viewBox[2], 1e6);
}
