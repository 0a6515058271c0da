/*
 * Runs small SVG texts through the importer into a RecordingLogo and checks the geometry the logo
 * holds afterwards. A plain number counts as a millimetre and becomes 1000 units, and y changes
 * sign because the logo's y axis points up. Polygons are compared in the printed form of
 * DescribeLogo, boxes through the logo's own getters. The other tests cover the placement and an
 * import that goes on past a faulty path.
 */
#include <gtest/gtest.h>

#include "tests/app/filemanager/svg/SvgTestSupport.h"

namespace qx::test {
namespace {

using Lines = std::vector<std::string>;

// Ordered minimum to maximum, even where an arc prints a negative radius such as -2000. For a
// curve the box spans the control points: the C row expects maxX 10000, though the curve itself
// only reaches 7500.
struct Box {
    int minX, minY, maxX, maxY;
};

struct LogoRow {
    const char* body;
    Lines polygons;
    Box box;
};

TEST(LogoTest, ElementsBecomePolygonsInMicrometres)
{
    const LogoRow rows[] = {
        {"<circle cx=\"10\" cy=\"20\" r=\"5\"/>", {"closed A(5000,5000,10000,-20000)"}, {5000, -25000, 15000, -15000}},
        {"<ellipse rx=\"5\" ry=\"2\"/>", {"closed A(5000,-2000,0,0)"}, {-5000, -2000, 5000, 2000}},
        {"<circle r=\"1\" transform=\"scale(-1,1)\"/>", {"closed A(-1000,-1000,0,0)"}, {-1000, -1000, 1000, 1000}},
        {"<polygon points=\"0,0 10,0 10,10\"/>",
         {"closed V(0,0,10000,0) V(10000,0,10000,-10000)"},
         {0, -10000, 10000, 0}},
        {"<polyline points=\"0,0 10,0 10,10\"/>",
         {"open V(0,0,10000,0) V(10000,0,10000,-10000)"},
         {0, -10000, 10000, 0}},
        {"<polyline points=\"0,0 1cm,0\"/>", {"open V(0,0,10000,0)"}, {0, 0, 10000, 0}},
        {"<polyline points=\"0 0\t1\n1 7\"/>", {"open V(0,0,1000,-1000)"}, {0, -1000, 1000, 0}},  // odd last ignored
        {"<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", {"open V(1000,-2000,3000,-4000)"}, {1000, -4000, 3000, -2000}},
        {"<path d=\"M0 0 C10 0 10 10 0 10 Z\"/>",
         {"closed S(0,0 10000,0 10000,-10000 0,-10000) V(0,-10000,0,0)"},
         {0, -10000, 10000, 0}},
        {"<path d=\"M0 0 L10 0 L10 10 Z M20 0 L30 0 L30 10 Z\"/>",
         {"closed V(0,0,10000,0) V(10000,0,10000,-10000) V(10000,-10000,0,0)",
          "closed V(20000,0,30000,0) V(30000,0,30000,-10000) V(30000,-10000,20000,0)"},
         {0, -10000, 30000, 0}},
        // Every command of SVG: H, V, relative lines, a quadratic curve as a cubic.
        {"<path d=\"m0 0 h3 v3 l-3 0 q0 -1.5 0 -3z\"/>",
         {"closed V(0,0,3000,0) V(3000,0,3000,-3000) V(3000,-3000,0,-3000) S(0,-3000 0,-2000 0,-1000 0,0) "
          "V(0,0,0,0)"},
         {0, -3000, 3000, 0}},
        // A path that fails keeps what it read before the error, nothing after.
        {"<path d=\"M0 0 L1 0 M5 5 L6 5 X7\"/>", {"open V(0,0,1000,0)", "open V(5000,-5000,6000,-5000)"},
         {0, -5000, 6000, 0}},
        {"<rect width=\"5\" height=\"5\"/><circle r=\"1\"/>", {"closed A(1000,1000,0,0)"}, {-1000, -1000, 1000, 1000}},
    };
    for (const LogoRow& row : rows) {
        SCOPED_TRACE(row.body);
        CapturedErrors errors;
        RecordingLogo logo;
        // True for the row ending in X7 as well: a path error costs the rest of that path, not the
        // import.
        EXPECT_TRUE(ImportSvg(Svg(row.body), logo).result);
        EXPECT_EQ(DescribeLogo(logo), row.polygons);
        EXPECT_EQ(logo.GetMinX(), row.box.minX);
        EXPECT_EQ(logo.GetMinY(), row.box.minY);
        EXPECT_EQ(logo.GetMaxX(), row.box.maxX);
        EXPECT_EQ(logo.GetMaxY(), row.box.maxY);
    }
}

TEST(LogoTest, ThePlacementMovesInWholeMillimetresThenScales)
{
    RecordingLogo logo;
    // Moved first, then scaled: (5 - 5) · 2 = 0 and (10 - 5) · 2 = 10 mm. Scaling first would give
    // 5000 and 15000.
    logo.SetPlacement(-5, 0, 2.0f);
    EXPECT_TRUE(ImportSvg(Svg("<polyline points=\"5,0 10,0\"/>"), logo).result);
    EXPECT_EQ(DescribeLogo(logo), (Lines{"open V(0,0,10000,0)"}));
}

TEST(LogoTest, APathErrorIsReportedAndTheImportGoesOn)
{
    CapturedErrors errors;
    RecordingLogo logo;
    // The first path fails because it draws before any move. The second must still arrive, and the
    // failed d attribute is counted once as unread.
    EXPECT_TRUE(ImportSvg(Svg("<path d=\"L1 1\"/><path d=\"M0 0 L1 0\"/>"), logo).result);
    EXPECT_EQ(errors.text, "SVG ERROR: Path syntax error\n");
    EXPECT_EQ(logo.DescribeUnread(), "<path> d: 1");
    EXPECT_EQ(DescribeLogo(logo), (Lines{"open V(0,0,1000,0)"}));
}

}  // namespace
}  // namespace qx::test
