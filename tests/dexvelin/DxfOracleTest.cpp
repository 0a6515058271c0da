// The converter against an independent DXF reader (Debian's python3-ezdxf): on every drawing
// of the LibreCAD library (and of our own test drawings) that holds only LINE, CIRCLE, ARC
// and INSERT entities, the lines and circles we draw, mapped back to drawing units, match the
// reader's one to one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "tests/dexvelin/ConversionHarness.h"
#include "tests/dexvelin/RunProgram.h"
#include "tests/support/TestSupport.h"

using qx::test::ConversionHarness;

namespace {

constexpr char kOracleLibreCadData[] = "/usr/share/librecad";
// A floor on the drawings really compared, so the test cannot pass when almost every file ends up
// skipped or refused.
constexpr std::size_t kMinimumCompared = 800;

// What the reader reports for one drawing. A line is held as x1, y1, x2, y2 and a circle as centre
// x, centre y, radius. Once failed is set, the test skips the whole drawing, even if some of its
// geometry was read.
struct OracleFile {
    std::string path;
    bool failed = false;
    std::vector<std::array<double, 4>> lines;
    std::vector<std::array<double, 3>> circles;
};

// Gives one value per blank-separated word, so callers can check the size to see whether a record
// is complete. from_chars ignores the locale, so the decimal sign is always a point.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        double v = 0;
        std::from_chars(word.data(), word.data() + word.size(), v);
        values.push_back(v);
    }
    return values;
}

// Reads the script's output line by line: "FILE " opens a drawing, and the records after it belong
// to that drawing until the next one. The path is the whole rest of the line, so blanks in it
// survive.
std::vector<OracleFile> ParseOracle(const std::string& output) {
    std::vector<OracleFile> files;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("FILE ", 0) == 0) {
            files.emplace_back();
            files.back().path = line.substr(5);
        } else if (files.empty() || line == "END") {
            // The test for an empty list has to come before the record branches, because they use
            // files.back(), which needs at least one drawing.
            continue;
        } else if (line.rfind("ERROR", 0) == 0) {
            files.back().failed = true;
        } else if (line.rfind("L ", 0) == 0) {
            const auto v = Numbers(line.substr(2));
            if (v.size() == 4) files.back().lines.push_back({v[0], v[1], v[2], v[3]});
        } else if (line.rfind("C ", 0) == 0) {
            const auto v = Numbers(line.substr(2));
            if (v.size() == 3) files.back().circles.push_back({v[0], v[1], v[2]});
        }
    }
    return files;
}

// Pairs each expected item with the nearest distinct drawn one whose every value lies within
// tolerance; returns the number left without a partner on either side.
template <std::size_t N>
std::size_t Unmatched(const std::vector<std::array<double, N>>& expected,
                      std::vector<std::array<double, N>> drawn, double tolerance) {
    // Sorting by first value lets the search below visit only a narrow window. With e[0] = 5 and a
    // tolerance of 0.01, it looks at items whose first value lies between 4.99 and 5.01.
    std::sort(drawn.begin(), drawn.end());
    std::vector<bool> used(drawn.size(), false);
    std::size_t missing = 0;
    for (const auto& e : expected) {
        std::array<double, N> low{};
        low[0] = e[0] - tolerance;
        // The value drawn.size() stands for "no partner found".
        std::size_t best = drawn.size();
        double bestDistance = tolerance;
        for (auto it = std::lower_bound(drawn.begin(), drawn.end(), low);
             it != drawn.end() && (*it)[0] <= e[0] + tolerance; ++it) {
            const auto i = static_cast<std::size_t>(it - drawn.begin());
            double distance = 0;
            // The distance is the largest difference in any single value, so {0, 0, 10, 5} and {0,
            // 0.002, 10, 5} are 0.002 apart. Values are compared position by position, so a line
            // drawn from its other end does not match.
            for (std::size_t k = 0; k < N; ++k) distance = std::max(distance, std::fabs((*it)[k] - e[k]));
            // A drawn item serves one expected item only: a line the reader lists twice must also
            // be drawn twice.
            if (!used[i] && distance <= bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best == drawn.size()) ++missing;
        else used[best] = true;
    }
    // Both sides count. With 3 expected, 4 drawn and 2 pairs, 1 expected and 2 drawn items are
    // left, which gives 3.
    return missing + static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
}

}  // namespace

TEST(DxfOracleTest, LinesAndCirclesMatchAnIndependentReader) {
    ASSERT_TRUE(std::filesystem::is_directory(kOracleLibreCadData)) << "Debian package librecad-data missing";
    const std::string script = qx::test::SourcePath("tests/dexvelin/dxf_oracle.py");
    const qx::test::ProgramResult oracle = qx::test::RunProgram(
        {"/usr/bin/python3", script, kOracleLibreCadData, qx::test::SourcePath(QX_DEXVELIN_TEST_DATA)});
    ASSERT_TRUE(oracle.started);
    ASSERT_EQ(oracle.exitCode, 0) << "python3-ezdxf missing?";
    const std::vector<OracleFile> files = ParseOracle(oracle.output);

    std::size_t compared = 0, skipped = 0, refused = 0;
    for (const OracleFile& file : files) {
        if (file.failed) {
            ++skipped;
            continue;
        }
        SCOPED_TRACE(file.path);
        ConversionHarness h;
        try {
            ASSERT_TRUE(h.RunFile(file.path));
        } catch (const qx::dexvelin::RuntimeError& e) {
            // Only our own broken drawings, or one the oracle also finds empty, may be refused.
            const bool broken = std::filesystem::path(file.path).filename().string().rfind("bad_", 0) == 0;
            EXPECT_TRUE(broken || (file.lines.empty() && file.circles.empty())) << e.Description();
            ++refused;
            continue;
        }
        // The bounds start inside out, so the first point sets them. Without any geometry the
        // differences stay hugely negative and the extent falls back to 1e-6.
        double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
        auto widen = [&](double x, double y) {
            low[0] = std::min(low[0], x), low[1] = std::min(low[1], y);
            high[0] = std::max(high[0], x), high[1] = std::max(high[1], y);
        };
        for (const auto& l : file.lines) widen(l[0], l[1]), widen(l[2], l[3]);
        for (const auto& c : file.circles) widen(c[0] - c[2], c[1] - c[2]), widen(c[0] + c[2], c[1] + c[2]);
        const double extent = std::max({high[0] - low[0], high[1] - low[1], 1e-6});
        // The tolerance grows with the drawing: one 200 units wide allows 0.2 units.
        const double tolerance = 1e-3 * extent;

        std::vector<std::array<double, 3>> circles;
        for (const auto* e : h.probe.Named("circle")) {
            const auto centre = h.Back(e->Number("cx"), e->Number("cy"));
            // Only the centre is mapped back. The radius is compared as written, so this check
            // relies on the page keeping the drawing's scale.
            circles.push_back({centre[0], centre[1], e->Number("r")});
        }
        EXPECT_EQ(Unmatched(file.lines, h.Lines(), tolerance), 0u)
            << file.lines.size() << " expected, " << h.Lines().size() << " drawn";
        EXPECT_EQ(Unmatched(file.circles, circles, tolerance), 0u)
            << file.circles.size() << " expected, " << circles.size() << " drawn";
        ++compared;
    }
    std::cout << "compared " << compared << ", skipped (oracle failed) " << skipped << ", refused as empty "
              << refused << "\n";
    EXPECT_GE(compared, kMinimumCompared);
}
