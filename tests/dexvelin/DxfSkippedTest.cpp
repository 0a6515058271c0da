// Every DXF drawing of Debian's LibreCAD library (and of our own test drawings) against an
// independent reader (python3-ezdxf, dxf_kinds.py): the conversion reports exactly the kinds
// of entity it did not draw, with their numbers, and no drawing that holds a LINE, ARC,
// CIRCLE, POLYLINE or SPLINE with a size comes out empty.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "tests/dexvelin/ConversionHarness.h"
#include "tests/dexvelin/RunProgram.h"
#include "tests/support/TestSupport.h"

using qx::test::ConversionHarness;

namespace {

constexpr char kSkippedLibreCadData[] = "/usr/share/librecad";

struct KindsFile {
    std::string path;
    bool failed = false;
    bool geometry = false;
    std::map<std::string, int64_t> skipped;
};

std::vector<KindsFile> ParseKinds(const std::string& output) {
    std::vector<KindsFile> files;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("FILE ", 0) == 0) {
            files.emplace_back();
            files.back().path = line.substr(5);
        } else if (files.empty() || line == "END") {
            continue;
        } else if (line.rfind("ERROR", 0) == 0) {
            files.back().failed = true;
        } else if (line == "G") {
            files.back().geometry = true;
        } else if (line.rfind("K ", 0) == 0) {
            const std::size_t blank = line.rfind(' ');
            int64_t count = 0;
            std::from_chars(line.data() + blank + 1, line.data() + line.size(), count);
            files.back().skipped[line.substr(2, blank - 2)] = count;
        }
    }
    return files;
}

}  // namespace

TEST(DxfSkippedTest, EveryDrawingReportsWhatItDidNotDrawAndDrawsItsGeometry) {
    ASSERT_TRUE(std::filesystem::is_directory(kSkippedLibreCadData)) << "Debian package librecad-data missing";
    const qx::test::ProgramResult oracle =
        qx::test::RunProgram({"/usr/bin/python3", qx::test::SourcePath("tests/dexvelin/dxf_kinds.py"),
                              kSkippedLibreCadData, qx::test::SourcePath(QX_DEXVELIN_TEST_DATA)});
    ASSERT_TRUE(oracle.started);
    ASSERT_EQ(oracle.exitCode, 0) << "python3-ezdxf missing?";
    const std::vector<KindsFile> files = ParseKinds(oracle.output);
    ASSERT_GT(files.size(), 1000u);

    std::size_t compared = 0, withSkipped = 0, withGeometry = 0, refused = 0;
    for (const KindsFile& file : files) {
        if (file.failed)
            continue;
        SCOPED_TRACE(file.path);
        ConversionHarness h;
        // Only a drawing without geometry of the kinds we draw, or one of our own broken
        // drawings, may be refused.
        const bool broken = std::filesystem::path(file.path).filename().string().rfind("bad_", 0) == 0;
        bool converted = false;
        try {
            converted = h.RunFile(file.path);
        } catch (const qx::dexvelin::RuntimeError& e) {
            ++refused;
            EXPECT_TRUE(broken || !file.geometry) << e.Description();
        }
        if (file.geometry && !broken) {
            ++withGeometry;
            EXPECT_TRUE(converted);
        }
        EXPECT_EQ(h.conversion->Skipped, file.skipped);
        withSkipped += !file.skipped.empty();
        ++compared;
    }
    std::cout << "compared " << compared << ", with entities not drawn " << withSkipped << ", with geometry "
              << withGeometry << ", refused " << refused << "\n";
    EXPECT_GT(compared, 1000u);
    EXPECT_GT(withSkipped, 300u);
}
