// Each page applies its X field when Enter is pressed in it, as the user works.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/componentpages/CGraphBBSplinePP.h"
#include "app/componentpages/CGraphTextOutlinePP.h"
#include "app/editcmds/CGraphEllipsePP.h"
#include "app/editcmds/CGraphLinePP.h"
#include "app/editcmds/CGraphRectPP.h"
#include "tests/app/componentpages/PageFixture.h"

namespace {

class EnterSmoke : public qx::test::PageFixture {};

TEST_F(EnterSmoke, EnterInTheXFieldMovesTheComponent)
{
    auto line = std::make_unique<CGraphPolygonComponent>();
    line->SetPoints({{0, 0}, {100000, 50000}});
    auto spline = std::make_unique<CGraphBBSplineComponent>();
    spline->SetPoints({{0, 0}, {50000, 50000}, {100000, 50000}, {150000, 0}});
    spline->UpdateTemplateText();
    auto group = std::vector<Node*>{Add(qx::test::Rect(0, 0, 0, 10000, 10000)), Add(qx::test::Rect(0, 20000, 0, 30000, 10000))};
    // Control ids belong to a page, so each case names the X field of its own page along with the
    // slot.
    struct Case {
        int slot;
        Node* component;
        int field;
    } cases[] = {
        {CGraphPropertyContainer::kEllipse, Add(qx::test::Ellipse(0, 0, 100000, 50000)), CGraphEllipsePP::IDC_X},
        {CGraphPropertyContainer::kLine, Add(std::move(line)), CGraphLinePP::IDC_X},
        {CGraphPropertyContainer::kRect, Add(qx::test::Rect(0, 0, 0, 100000, 50000)), CGraphRectPP::IDC_X},
        {CGraphPropertyContainer::kSpline, Add(std::move(spline)), CGraphBBSplinePP::IDC_X},
        {CGraphPropertyContainer::kGeneral, model->Group(group), CGraphTextOutlinePP::IDC_X},
    };
    // In Qt, setFocus takes effect at once only in an active window, so the host is shown and
    // activated before the fields are used.
    host->show();
    QApplication::setActiveWindow(host);
    for (const Case& c : cases) {
        host->SelectPage(c.slot);
        host->SetComponent(c.component);
        auto* x = qx::test::FindControl<QLineEdit>(host->GetPage(c.slot), c.field);
        ASSERT_NE(x, nullptr) << c.slot;
        x->setFocus();
        // With the whole text selected, the typed characters replace the old value instead of
        // being added to it.
        x->selectAll();
        QTest::keyClicks(x, "7.5");
        // The test calls no apply method itself; the Return key alone has to make the page take
        // the value.
        QTest::keyClick(x, Qt::Key_Return);
        // 7.5 mm at 10000 model units per millimetre is 75000. The slot is printed on failure to
        // tell which page it was.
        EXPECT_EQ(c.component->GetBounds().left, 75000) << c.slot;
    }
    host->hide();
}

}  // namespace
