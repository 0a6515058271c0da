#include <gtest/gtest.h>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "platform/diagram/Node.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;

namespace {

// Bounds with y up: top is the smaller y.
IntRect Bounds(const qx::diagram::Node& node) { return node.GetBounds(); }

void SetFill(CGraphTemplateComponent& c, float offset, bool outlineOn, float distance)
{
    auto* fill = dynamic_cast<CGraphFillProperties*>(c.GetProperties().Find(CGraphFillProperties::kPropertyId));
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->SetFloat(CGraphFillProperties::kOutlineOffset, offset));
    ASSERT_TRUE(fill->SetInt(CGraphFillProperties::kOutlineOn, outlineOn ? 1 : 0));
    ASSERT_TRUE(fill->SetFloat(CGraphFillProperties::kOutlineDistance, distance));
    c.OnPropertyChanged(CGraphFillProperties::kPropertyId);
}

// The rectangle 10 x 5 mm at the origin, on layer 1.
std::unique_ptr<CGraphRectComponent> Rect10x5()
{
    auto rect = std::make_unique<CGraphRectComponent>();
    rect->SetRect(0, 0, 100000, 50000);
    rect->SetLayerId(1, false);
    rect->UpdateTemplate();
    return rect;
}

}  // namespace

// The region follows the outline the fill draws: an outline offset, or the outline
// distance while the outline itself is off, reaches beyond the points.
TEST(FillOutlineRegion, RectangleGrowsByTheOutlineThatIsDrawn)
{
    struct Row {
        float offset;
        bool outlineOn;
        float distance;
        int grow;  // units per side
    };
    // A positive value (micrometres) draws the outline inside the points.
    const Row rows[] = {
        {0, true, 500, 0},           // the defaults: the points' own region
        {0, false, 0, 0},            //
        {1000, true, 500, -10000},   // the offset alone while the outline is on
        {0, false, 500, -5000},      // the distance while it is off
        {1000, false, 500, -15000},  // both
        {-200, true, 0, 2000},       // an outline outside the points
    };
    for (const Row& row : rows) {
        auto rect = Rect10x5();
        SetFill(*rect, row.offset, row.outlineOn, row.distance);
        const IntRect b = Bounds(*rect);
        const std::string what = std::to_string(row.offset) + (row.outlineOn ? " on " : " off ") + std::to_string(row.distance);
        EXPECT_NEAR(b.left, -row.grow, 2) << what;
        EXPECT_NEAR(b.top, -row.grow, 2) << what;
        EXPECT_NEAR(b.right, 100000 + row.grow, 2) << what;
        EXPECT_NEAR(b.bottom, 50000 + row.grow, 2) << what;
        EXPECT_EQ(rect->GetRegion().polygons.size(), 1u) << what;
        EXPECT_EQ(rect->GetRegion().polygons[0].size(), 4u) << what;
    }
}

TEST(FillOutlineRegion, MeasuredWithTheGroupsTransformAndThenWidenedInBoundMode)
{
    qx::test::FakeEditorSession session;
    qx::editor::SetEditorSession(&session);
    qx::diagram::GroupNode group;
    auto* rect = static_cast<CGraphRectComponent*>(group.InsertChild(Rect10x5()));
    group.SetTransform(qx::diagram::Xform::Translation(200000, 100000));
    SetFill(*rect, -1000, true, 0);
    EXPECT_NEAR(Bounds(*rect).left, 190000, 2);
    EXPECT_NEAR(Bounds(*rect).top, 90000, 2);
    EXPECT_NEAR(Bounds(*rect).right, 310000, 2);
    EXPECT_NEAR(Bounds(*rect).bottom, 160000, 2);

    session.units.m_iBoundMode = 1;  // line width 100 without a job: 500 more per side
    rect->UpdateRegion();
    EXPECT_NEAR(Bounds(*rect).left, 189500, 2);
    EXPECT_NEAR(Bounds(*rect).top, 89500, 2);
    EXPECT_NEAR(Bounds(*rect).right, 310500, 2);
    EXPECT_NEAR(Bounds(*rect).bottom, 160500, 2);
    qx::editor::SetEditorSession(nullptr);
}

// A closed polygon's four corner points take the measured corners, the others stay; an
// open polygon has no fill and keeps its points.
TEST(FillOutlineRegion, ClosedPolygonMovesItsCornerPointsOnly)
{
    CGraphPolygonComponent polygon;
    polygon.ResetPoints(5);
    const std::vector<IntPoint> points{{0, 0}, {0, 50000}, {50000, 80000}, {100000, 50000}, {100000, 0}};
    for (IntPoint p : points)
        polygon.AddPointUnits(p);
    polygon.SetLayerId(1, false);
    SetFill(polygon, 1000, true, 0);
    EXPECT_EQ(polygon.GetRegion().polygons.at(0), polygon.GetReferencePoints()) << "open: the points' region";

    polygon.SetClosed(true);
    const std::vector<IntPoint> region = polygon.GetRegion().polygons.at(0);
    ASSERT_EQ(region.size(), 5u);
    auto near = [](IntPoint a, IntPoint b) { return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2; };
    // The outline 1 mm inside: lower left, upper left, upper right and lower right point
    // take the corners of its extent (its top below the apex); the apex stays.
    EXPECT_TRUE(near(region[0], {10000, 10000})) << region[0].x << "," << region[0].y;
    EXPECT_NEAR(region[1].x, 10000, 2);
    EXPECT_TRUE(region[1].y > 60000 && region[1].y < 70000) << region[1].y;
    EXPECT_EQ(region[2], (IntPoint{50000, 80000}));
    EXPECT_EQ(region[3], (IntPoint{region[4].x, region[1].y}));
    EXPECT_TRUE(near(region[4], {90000, 10000})) << region[4].x << "," << region[4].y;
    EXPECT_EQ(polygon.GetPoints(), points) << "the points themselves stay";
}

// The pending fit rectangle pulls in the sides that overhang it, about the opposite
// edge; overhanging on both sides the component is scaled to the width and moved in.
TEST(FitToRect, OverhangingSidesArePulledIn)
{
    struct Row {
        const char* what;
        IntRect fit;
        IntRect expected;
    };
    const Row rows[] = {
        {"inside", {-1, -1, 200000, 100000}, {0, 0, 100000, 50000}},
        {"left only", {20000, -1, 200000, 100000}, {20000, 0, 100000, 50000}},
        {"right only", {-1, -1, 60000, 100000}, {0, 0, 60000, 50000}},
        {"both sides", {10000, -1, 90000, 100000}, {10000, 0, 90000, 50000}},
        {"top only", {-1, 10000, 200000, 100000}, {0, 10000, 100000, 50000}},
        {"bottom only", {-1, -1, 200000, 40000}, {0, 0, 100000, 40000}},
        {"corner", {-1, -1, 50000, 25000}, {0, 0, 50000, 25000}},
        {"empty", {0, 0, 0, 0}, {0, 0, 100000, 50000}},
    };
    for (const Row& row : rows) {
        auto rect = Rect10x5();
        rect->SetFitRect(row.fit);
        rect->FitToRect();
        const IntRect b = Bounds(*rect);
        EXPECT_NEAR(b.left, row.expected.left, 1) << row.what;
        EXPECT_NEAR(b.top, row.expected.top, 1) << row.what;
        EXPECT_NEAR(b.right, row.expected.right, 1) << row.what;
        EXPECT_NEAR(b.bottom, row.expected.bottom, 1) << row.what;
        rect->FitToRect();  // the rectangle was used up
        EXPECT_EQ(Bounds(*rect), b) << row.what;
    }
}

namespace {
// A component that must not be distorted at its present angle.
class StiffComponent : public CGraphRectComponent {
public:
    bool IsOrthogonal() const override { return false; }
};
}  // namespace

TEST(FitToRect, ComponentThatKeepsItsProportionsTakesTheSmallerFactor)
{
    StiffComponent rect;
    rect.SetRect(0, 0, 100000, 50000);
    rect.SetFitRect({-1, -1, 60000, 40000});  // x 0.6, y 0.8
    rect.FitToRect();
    const IntRect b = Bounds(rect);
    EXPECT_NEAR(b.right, 60000, 1);
    EXPECT_NEAR(b.bottom, 30000, 1);
    EXPECT_NEAR(b.left, 0, 1);
    EXPECT_NEAR(b.top, 0, 1);
}
