#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "app/components/CGraphEllipseComponent.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/CTestPatternBuilder.h"
#include "app/editor/CreationTools.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "tests/app/editor/ToolFixture.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::Node;
using qx::diagram::PointF;

namespace {

// A head's field: ellipse e, f and rectangle half-sizes x, y in millimetres.
MarkingFieldInput Field(double e, double f, double x, double y, double rotation = 0)
{
    MarkingFieldInput in;
    in.e = in.eDb = e * 10000, in.f = in.fDb = f * 10000;
    in.x = in.xDb = x * 10000, in.y = in.yDb = y * 10000;
    in.bElliptic = true;
    in.rotation = rotation;
    return in;
}

class Patterns : public qx::test::ToolTest {
protected:
    void UseField(const MarkingFieldInput& field)
    {
        viewport->SetFieldSource([field](MarkingFieldInput& in) {
            in = field;
            return true;
        });
    }
    // The two-point lines of the model, as (x1, y1, x2, y2) with the smaller end first.
    std::set<std::tuple<int, int, int, int>> Lines() const
    {
        std::set<std::tuple<int, int, int, int>> lines;
        for (Node* node : Nodes()) {
            auto* line = dynamic_cast<CGraphPolygonComponent*>(node);
            if (line == nullptr || line->GetPoints().size() != 2)
                continue;
            IntPoint a = line->GetPoints()[0], b = line->GetPoints()[1];
            if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
                std::swap(a, b);
            lines.insert({a.x, a.y, b.x, b.y});
        }
        return lines;
    }
    static bool HasSquare(const std::set<std::tuple<int, int, int, int>>& lines, int x1, int y1, int x2, int y2)
    {
        auto has = [&](int a, int b, int c, int d) {
            if (std::tie(c, d) < std::tie(a, b))
                std::swap(a, c), std::swap(b, d);
            return lines.count({a, b, c, d}) == 1;
        };
        return has(x1, y1, x2, y1) && has(x2, y1, x2, y2) && has(x2, y2, x1, y2) && has(x1, y2, x1, y1);
    }
};

TEST_F(Patterns, RoundHalfTowardZeroAndEllipseCrossings)
{
    const std::pair<double, double> rounding[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {0.4, 0}, {7, 7}};
    for (auto [value, rounded] : rounding)
        EXPECT_EQ(CTestPatternBuilder::RoundHalfTowardZero(value), rounded) << value;

    struct Case {
        double ex, ey, rx, ry;
        int count;
    };
    const Case cases[] = {
        {100, 100, 50, 50, 0},    // the corner lies inside the ellipse
        {100, 100, 90, 90, 2},    // both edges cross it
        {100, 50, 80, 60, 1},     // only the vertical edge lies inside the ellipse
        {50, 100, 60, 80, 1},     // only the horizontal one
        {100, 100, 100, 100, -1}, // the ellipse lies inside the rectangle
        {100, 80, 150, 90, -1},
    };
    for (const Case& c : cases) {
        std::array<PointF, 2> points{};
        const int n = CTestPatternBuilder::IntersectEllipseRect(c.ex, c.ey, c.rx, c.ry, points);
        EXPECT_EQ(n, c.count) << c.ex << " " << c.ey << " " << c.rx << " " << c.ry;
        for (int i = 0; i < std::max(n, 0); ++i) {
            const PointF p = points[static_cast<std::size_t>(i)];
            EXPECT_NEAR(p.x * p.x / (c.ex * c.ex) + p.y * p.y / (c.ey * c.ey), 1.0, 1e-9);
            EXPECT_LE(p.x, c.rx + 1);
            EXPECT_LE(p.y, c.ry + 1);
        }
    }
    std::array<PointF, 2> points{};
    ASSERT_EQ(CTestPatternBuilder::IntersectEllipseRect(100, 100, 60, 100, points), 1);
    EXPECT_DOUBLE_EQ(points[0].x, 60);
    EXPECT_DOUBLE_EQ(points[0].y, 80);
}

TEST_F(Patterns, TheGridHoldsTheOrientationMarksAndStaysInTheUsersRectangle)
{
    UseField(Field(100, 100, 80, 80));
    ASSERT_TRUE(controller->Tools().CreateStandardGridPattern());
    auto lines = Lines();
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            EXPECT_TRUE(HasSquare(lines, sx * 4000, sy * 4000, sx * 6000, sy * 6000)) << sx << sy;
    EXPECT_TRUE(HasSquare(lines, 14000, 14000, 16000, 16000));
    EXPECT_FALSE(HasSquare(lines, -16000, 14000, -14000, 16000));
    // The axes reach the rectangle's edges less the margin; every line lies inside the
    // clipping ellipse (semi-axes 99.5 mm) and the rectangle (79.5 mm), which the
    // ellipse overhangs: no line stands beyond the rectangle's sides.
    EXPECT_EQ(lines.count({0, -795000, 0, 795000}), 1u);
    EXPECT_EQ(lines.count({-795000, 0, 795000, 0}), 1u);
    // sqrt(995000² - 790000²) = 604917.3
    EXPECT_EQ(lines.count({790000, -604917, 790000, 604917}), 1u);
    for (const auto& [x1, y1, x2, y2] : lines) {
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            EXPECT_LE(std::hypot(double(x), double(y)), 995000.0 + 1);
            EXPECT_LE(std::max(std::abs(x), std::abs(y)), 795000);
        }
    }
    EXPECT_EQ(lines.size(), 5u * 4 + 2 * (1 + 2 * 79));
    // One undoable step.
    EXPECT_TRUE(model->GetHistory().CanUndo());
    controller->Commands().OnUndo();
    EXPECT_TRUE(model->GetNodes().empty());

    MarkingFieldInput user = Field(100, 100, 80, 80);
    user.bElliptic = false;  // "UseEllipticMarkingField" "false"
    user.x1 = -500000, user.x2 = 500000, user.y1 = -300000, user.y2 = 300000;
    UseField(user);
    ASSERT_TRUE(controller->Tools().CreateStandardGridPattern());
    lines = Lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& [x1, y1, x2, y2] : lines) {
        EXPECT_LE(std::max(std::abs(x1), std::abs(x2)), 495000);
        EXPECT_LE(std::max(std::abs(y1), std::abs(y2)), 295000);
    }
    EXPECT_EQ(lines.count({-495000, 0, 495000, 0}), 1u);
}

TEST_F(Patterns, TheFieldRulerIsLabelledEveryTwentyFiveMillimetres)
{
    UseField(Field(72, 72, 72, 72));
    ASSERT_TRUE(controller->Tools().CreateMarkingFieldPattern(0.5, true));
    std::multiset<std::string> xLabels;
    int letters = 0;
    for (Node* node : Nodes()) {
        auto* text = dynamic_cast<CGraphTextFieldComponent*>(node);
        if (text == nullptr)
            continue;
        ASSERT_EQ(text->GetItems().size(), 1u);
        const std::string value = text->GetItems()[0]->GetField()->GetDefault();
        EXPECT_FLOAT_EQ(text->GetItems()[0]->m_fHeight, 3.0f);
        if (value == "X" || value == "Y") {
            ++letters;
            continue;
        }
        ASSERT_TRUE(text->GetTransform());
        if (text->GetTransform()->dy < 0 && std::fabs(text->GetTransform()->dy) < 100000)
            xLabels.insert(value);
    }
    EXPECT_EQ(xLabels, (std::multiset<std::string>{"25", "50", "-25", "-50"}));
    EXPECT_EQ(letters, 2);
    // Without rulers only the outline: four quarter arcs of a field whose ellipse lies
    // inside its rectangle.
    model->Reset();
    UseField(Field(50, 40, 72, 72));
    ASSERT_TRUE(controller->Tools().CreateMarkingFieldPattern(0.5, false));
    ASSERT_EQ(model->GetNodes().size(), 4u);
    for (Node* node : Nodes())
        EXPECT_EQ(node->GetName(), "EllipseComponent");
}

TEST_F(Patterns, EveryComponentTurnsWithTheFieldAndNothingIsMadeWithoutAHead)
{
    UseField(Field(30, 30, 25, 25, 10));
    ASSERT_TRUE(controller->Tools().CreateMarkingFieldPattern(0.5, true));
    ASSERT_FALSE(model->GetNodes().empty());
    for (Node* node : Nodes()) {
        auto* component = dynamic_cast<CGraphTemplateComponent*>(node);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetScaledRotation(false, false), 350) << node->GetName();  // -10 degrees
        EXPECT_EQ(component->m_strUid.size(), 37u);
        EXPECT_EQ(component->GetLayerId(), 2);
    }
    model->Reset();
    viewport->SetFieldSource([](MarkingFieldInput&) { return false; });
    EXPECT_FALSE(controller->Tools().CreateStandardGridPattern());
    EXPECT_FALSE(controller->Tools().CreateMarkingFieldPattern(0.5, true));
    // A field under a millimetre across leaves no ellipse to clip with.
    UseField(Field(0.4, 0.4, 0.4, 0.4));
    EXPECT_FALSE(controller->Tools().CreateStandardGridPattern());
    EXPECT_TRUE(model->GetNodes().empty());
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

// The field as the head in the database gives it: a lens rated for 110 mm behind a
// scanner whose ellipse (semi-axes 69.8 and 55.9 mm) overhangs that square. The
// pattern stays inside the square and the ellipse, its size follows the field's, and
// a head that cannot give a field gets no pattern.
TEST_F(Patterns, TheFieldPatternFollowsTheHeadOfTheDatabase)
{
    auto* lens = new CLens(&db);
    const std::string_view lensText = "NAME:F160\nPRODUCT_NUMBER:7\nFOCAL_LENGTH:160\nMOUNTING_DISTANCE:190\n"
                                      "FIELD_SIZE:110\n";
    ASSERT_TRUE(CLens::CreateLens(lens, CKeyValueFile(lensText.data(), lensText.size()), true));
    ASSERT_TRUE(db.InsertEntry(lens, "Lenses", "F160"));
    auto* scanner = new CScanner(&db);
    const std::string_view scannerText = "NAME:S25\nALLOWED_OBJECTIVES:7;\nSCAN_ANGLE_X:25\nSCAN_ANGLE_Y:20\n";
    ASSERT_TRUE(CLens::CreateScanner(scanner, CKeyValueFile(scannerText.data(), scannerText.size()), true));
    ASSERT_TRUE(db.InsertEntry(scanner, "Scanner", "S25"));
    auto* head = new CHead(&db);
    ASSERT_TRUE(head->SetAttribute("HeadName", "S25"));
    ASSERT_TRUE(head->SetAttribute("LensName", "F160"));
    ASSERT_TRUE(head->SetAttribute("UseEllipticMarkingField", "true"));
    ASSERT_TRUE(db.InsertEntry(head, "Heads", "H1"));
    ASSERT_TRUE(client->SetDefault("Head", "H1", false));

    MarkingFieldInput field;
    ASSERT_TRUE(viewport->GetFieldInput(field));
    EXPECT_NEAR(field.x, 550000, 1);  // 55 mm in layout units
    EXPECT_NEAR(field.e, 160 * 25 * 3.14159265358979 / 180 * 10000, 1);

    for (const bool rulers : {true, false}) {
        SCOPED_TRACE(rulers);
        model->Reset();
        ASSERT_TRUE(controller->Tools().CreateMarkingFieldPattern(0.5, rulers));
        EXPECT_LT(model->GetNodes().size(), 120u);
        int widest = 0;
        for (const auto& [x1, y1, x2, y2] : Lines()) {
            for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
                EXPECT_LE(std::max(std::abs(x), std::abs(y)), 545000);  // the square less the margin
                EXPECT_LE(std::pow(x / 693132.0, 2) + std::pow(y / 553505.0, 2), 1.0 + 1e-4);  // the ellipse less the margin
            }
            widest = std::max(widest, x2 - x1);
        }
        if (rulers) {
            EXPECT_EQ(widest, 2 * 540000);  // the X axis, the pattern's margin inside the outline
        }
        for (Node* node : Nodes()) {
            if (dynamic_cast<CGraphTextFieldComponent*>(node) != nullptr) {
                EXPECT_LE(std::abs(node->GetBounds().right), 545000);
            }
            // The outline's arcs (whole degrees) stay inside the square along their run.
            if (auto* arc = dynamic_cast<CGraphEllipseComponent*>(node)) {
                for (int a = arc->GetStartAngle(); a <= arc->GetEndAngle(); ++a) {
                    const double r = a * 3.14159265358979 / 180;
                    EXPECT_LE(std::abs(693132 * std::cos(r)), 545000 + 1) << a;
                    EXPECT_LE(std::abs(553505 * std::sin(r)), 545000 + 1) << a;
                }
            }
        }
    }
    // The grid: every line inside the square (less the margin) and the ellipse.
    model->Reset();
    ASSERT_TRUE(controller->Tools().CreateStandardGridPattern());
    const auto lines = Lines();
    EXPECT_EQ(lines.count({-545000, 0, 545000, 0}), 1u);
    for (const auto& [x1, y1, x2, y2] : lines)
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}})
            EXPECT_LE(std::max(std::abs(x), std::abs(y)), 545000);

    // Without its scanner the head has no field to follow.
    model->Reset();
    head->ReleaseScanner();
    EXPECT_FALSE(controller->Tools().CreateMarkingFieldPattern(0.5, true));
    EXPECT_FALSE(controller->Tools().CreateStandardGridPattern());
    EXPECT_TRUE(model->GetNodes().empty());
}

// A head that claims a field far beyond the layout's page still gets a pattern of the
// page's size, not one of millions of lines.
TEST_F(Patterns, AFieldBeyondThePageIsDrawnOnThePageOnly)
{
    UseField(Field(80000, 80000, 80000, 80000));
    ASSERT_TRUE(controller->Tools().CreateMarkingFieldPattern(0.5, true));
    EXPECT_LT(model->GetNodes().size(), 2000u);
    for (Node* node : Nodes()) {
        if (dynamic_cast<CGraphPolygonComponent*>(node) == nullptr)
            continue;
        const qx::diagram::IntRect b = node->GetBounds();
        EXPECT_LE(std::max(std::abs(b.left), std::abs(b.right)), CGraphModel::kPageWidth / 2) << node->GetName();
        EXPECT_LE(std::max(std::abs(b.top), std::abs(b.bottom)), CGraphModel::kPageHeight / 2) << node->GetName();
    }
}

TEST_F(Patterns, TheStandardGridInTheEditorWindow)
{
    UseField(Field(12, 10, 10, 8));
    CGraphWnd window(*viewport, *controller);
    window.resize(600, 400);
    window.show();
    viewport->SetClientSize(window.viewport()->size());
    viewport->SetZoomPercent(500);
    viewport->SetOrigin({-160000, 105000});
    ASSERT_TRUE(controller->Tools().CreateStandardGridPattern());
    controller->DeselectAll();
    window.UpdateFromView();
    QImage image = qx::test::SaveGrab(window, "editor-pattern-standard-grid");
    // The axes cross in the middle of the field in the line colour, not the background.
    const QPoint centre = viewport->LPtoDP(IntPoint{0, 0}) + window.viewport()->geometry().topLeft();
    const auto background = qx::test::PixelAt(image, 5, 5);
    EXPECT_NE(qx::test::PixelAt(image, centre.x(), centre.y()), background);
}

}  // namespace
