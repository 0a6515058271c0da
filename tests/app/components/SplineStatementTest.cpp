/*
 * Checks the text a spline component produces for itself: a fill line followed by one BBSpline
 * statement with its points. Each test sets up a fresh component and reads its text after
 * UpdateTemplateText or a property change. FillLine writes the fill part of the expected text from
 * the spline's own fill, so the tests pin down the statement and not the wording of the fill.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"

namespace {

std::string FillLine(const CGraphBBSplineComponent& spline)
{
    std::string fill;
    CGraphTemplateTextGenerator().WriteFillParam(*spline.GetFill(), fill);
    return fill;
}

TEST(SplineStatement, WritesItsPointsInMillimetres)
{
    struct Case {
        std::vector<qx::diagram::IntPoint> points;
        bool closed;
        const char* statement;
    } cases[] = {
        {{{100000, 200000}, {150000, 250000}, {200000, 250000}, {250000, 200000}},
         false,
         "BBSpline(10.000,20.000:15.000,25.000:20.000,25.000:25.000,20.000)"},
        {{{100000, 200000}, {150000, 250000}, {200000, 250000}, {250000, 200000}},
         true,
         "BBSpline(C:10.000,20.000:15.000,25.000:20.000,25.000:25.000,20.000)"},
        {{{-12345, 5}}, false, "BBSpline(-1.234,0.001)"},
    };
    // Coordinates are ten-thousandths of a millimetre, so 100000 gives 10.000. The last case holds
    // two ties, and both are expected to go up: -1.2345 to -1.234 and 0.0005 to 0.001.
    for (const Case& c : cases) {
        CGraphBBSplineComponent spline;
        spline.SetPoints(c.points);
        spline.SetClosed(c.closed);
        spline.UpdateTemplateText();
        EXPECT_EQ(spline.GetTemplateText(), FillLine(spline) + c.statement);
    }
}

TEST(SplineStatement, FramesAnIndexAboveOne)
{
    CGraphBBSplineComponent spline;
    spline.SetPoints({{0, 0}});
    spline.SetParameterIndex(3, 0);
    spline.UpdateTemplateText();
    // The frame encloses the fill line as well as the statement, and no line end follows the
    // closing Parameter(1).
    EXPECT_EQ(spline.GetTemplateText(), "Parameter(3)\n" + FillLine(spline) + "BBSpline(0.000,0.000)\nParameter(1)");
}

TEST(SplineStatement, WithoutPointsItWritesNothing)
{
    CGraphBBSplineComponent spline;
    EXPECT_FALSE(spline.UpdateTemplateText());
    // The fill line is left out too, not just the statement.
    EXPECT_EQ(spline.GetTemplateText(), "");
    EXPECT_FALSE(spline.IsProvisional());
}

TEST(SplineStatement, TheClosedFlagRewritesTheText)
{
    CGraphBBSplineComponent spline;
    spline.SetPoints({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
    spline.UpdateTemplateText();
    auto closed = std::make_shared<qx::diagram::BoolProperty>(CGraphBBSplineComponent::kClosedProperty, true);
    spline.GetProperties().Change(*closed, 0xffff);
    // UpdateTemplateText isn't called again after the change, so this notification has to rebuild
    // the text.
    spline.OnPropertyChanged(CGraphBBSplineComponent::kClosedProperty);
    EXPECT_NE(spline.GetTemplateText().find("BBSpline(C:"), std::string::npos);
}

}  // namespace
