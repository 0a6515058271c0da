/*
 * Tests the bar spline's property page: what is typed or clicked there has to reach the spline as
 * commands. The fixture puts an open four-point spline into the model, and Show brings up its page
 * in the container. The tests then call the page's handlers directly and read back the spline, the
 * page and the command count. Coordinates run at 10000 units to the millimetre.
 */
#include <gtest/gtest.h>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/componentpages/CGraphBBSplinePP.h"
#include "app/editcmds/PageControls.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::FindControl;
using S = CGraphBBSplinePP;

namespace {

class SplinePage : public qx::test::PageFixture {
protected:
    CGraphBBSplineComponent* AddSpline()
    {
        auto spline = std::make_unique<CGraphBBSplineComponent>();
        spline->SetPoints({{100000, 200000}, {150000, 250000}, {200000, 250000}, {250000, 200000}});
        spline->SetLayerId(0, false);
        spline->UpdateTemplateText();
        return static_cast<CGraphBBSplineComponent*>(Add(std::move(spline)));
    }
};

TEST_F(SplinePage, PositionIsAppliedWithTwoDecimals)
{
    CGraphBBSplineComponent* spline = AddSpline();
    auto* page = Show<S>(CGraphPropertyContainer::kSpline, spline);
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->GetX(), 10.0);
    const int left = spline->GetBounds().left;
    Type(page, S::IDC_X, "12.345");
    page->ApplyPosition();
    // The typed 12.345 is rounded to 12.35 before it is applied: 123500 units less the starting
    // 100000 gives 23500, where the unrounded value would give 23450.
    EXPECT_EQ(spline->GetBounds().left - left, 23500);
    EXPECT_DOUBLE_EQ(page->GetX(), 12.35);
    // The spin steps one millimetre.
    FindControl<qx::editcmds::CSpinButton>(page, S::IDC_SPIN_X)->Click(1);
    EXPECT_DOUBLE_EQ(page->GetX(), 13.35);
}

TEST_F(SplinePage, RotationRangeIsZeroToThreeSixty)
{
    CGraphBBSplineComponent* spline = AddSpline();
    auto* page = Show<S>(CGraphPropertyContainer::kSpline, spline);
    Type(page, S::IDC_ROTATION, "361");
    qx::ui::ModalHost::Expect(1);  // the range message
    page->ApplyRotation();
    EXPECT_EQ(Commands(), 0u);
    Type(page, S::IDC_ROTATION, "360");
    page->ApplyRotation();
    EXPECT_EQ(Commands(), 1u);
}

TEST_F(SplinePage, OpenAndClosedSwitchTheCurve)
{
    CGraphBBSplineComponent* spline = AddSpline();
    auto* page = Show<S>(CGraphPropertyContainer::kSpline, spline);
    EXPECT_FALSE(FindControl(page, S::IDC_CLOSED)->isVisibleTo(page));
    EXPECT_TRUE(FindControl(page, S::IDC_OPEN)->isVisibleTo(page));
    // The visible button shows the present state and a click switches to the other one, so
    // clicking "open" closes the curve.
    page->OnOpenClicked();
    EXPECT_TRUE(spline->IsClosed());
    // Equal positions mean that the C: mark follows directly on the opening bracket.
    EXPECT_EQ(spline->GetTemplateText().find("BBSpline(C:"), spline->GetTemplateText().find("BBSpline("));
    EXPECT_TRUE(FindControl(page, S::IDC_CLOSED)->isVisibleTo(page));
    page->OnClosedClicked();
    EXPECT_FALSE(spline->IsClosed());
    EXPECT_EQ(Commands(), 2u);
    host->show();
    const QImage image = qx::test::SaveGrab(*host, "bar-spline");
    EXPECT_EQ(qx::test::ClippedTexts(*host), "");
    host->hide();
}

}  // namespace
