#include "controls/markview/QtMarkViewPainter.h"
#include "server/markview/CMarkView.h"
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qx::test::PixelAt;
using qx::test::Rgb;

class PaintOwner : public IMarkViewOwner {
public:
    const CParameterSet* set = nullptr;
    float GetMaxZoom() const override { return 100.0f; }
    bool IsViewOutput() const override { return true; }
    const CParameterSet* GetViewParameterSet() const override { return set; }
};

// The view painted into a 500 × 500 image (no window: the client is the content).
QImage PaintView(CMarkView& view, bool userMode = true)
{
    QImage image = qx::test::WhiteImage(500, 500);
    image.fill(Qt::black);
    {
        qx::ui::DeviceContext dc(image);
        QtMarkViewPainter painter(dc);
        view.Paint(painter, userMode);
    }
    return image;
}

class MarkViewPaintTest : public qx::test::OrderPrepFixture {
protected:
    void SetUp() override
    {
        qx::test::OrderPrepFixture::SetUp();
        owner.set = AddParameterSet("P12", 12);
    }
    PaintOwner owner;
    CMarkView view{&owner};
};

TEST_F(MarkViewPaintTest, TheEmptyFieldIsWhiteWithABlueCrossThroughItsCentre)
{
    const QImage image = PaintView(view);
    const Rgb white{255, 255, 255}, blue{0, 0, 255};
    EXPECT_EQ(PixelAt(image, 250, 250), blue);
    EXPECT_EQ(PixelAt(image, 250, 10), blue);
    EXPECT_EQ(PixelAt(image, 10, 250), blue);
    EXPECT_EQ(PixelAt(image, 10, 10), white);
    EXPECT_EQ(PixelAt(image, 499, 499), white);
    EXPECT_EQ(PixelAt(image, 251, 251), white);
}

TEST_F(MarkViewPaintTest, JobsArePaintedInTheGreyOfTheirParameter)
{
    // Three horizontal lines, each with its parameter: at y = 100, 50 and −50 mm.
    CTemplate* t = AddTemplate("T",
                               "PARAMETER(3) LINE(-100,100:100,100) PARAMETER(11) LINE(-100,50:100,50) "
                               "PARAMETER(12) LINE(-100,-50:100,-50)");
    CMarkViewJob job;
    job.pParameterSet = owner.set;
    ASSERT_TRUE(view.Begin(owner.set));
    ASSERT_TRUE(view.Draw(*t, job));
    view.End();
    const QImage image = PaintView(view);
    struct Case {
        int y;
        Rgb color;
    };
    const Case cases[] = {{150, {50, 50, 50}}, {200, {250, 250, 250}}, {300, {19, 19, 19}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(PixelAt(image, 150, c.y), c.color);
        EXPECT_EQ(PixelAt(image, 200, c.y), c.color);
        // The end pixel is set too.
        EXPECT_EQ(PixelAt(image, 350, c.y), c.color);
        EXPECT_EQ(PixelAt(image, 200, c.y + 1), (Rgb{255, 255, 255}));
    }
}

TEST_F(MarkViewPaintTest, WithoutAParameterTheFirstEntryOfTheSetIsUsed)
{
    view.GetRecording().MoveTo(-500000, -1000000, 2);
    view.GetRecording().LineTo(500000, -1000000);
    // Entry 1: grey level 0.
    EXPECT_EQ(PixelAt(PaintView(view), 250, 350), (Rgb{0, 0, 0}));
    // A recording that selects no parameter is painted red.
    owner.set = nullptr;
    view.GetRecording().SetParameter(ParamRef());
    view.GetRecording().MoveTo(-500000, -2000000, 2);
    view.GetRecording().LineTo(500000, -2000000);
    const QImage image = PaintView(view);
    EXPECT_EQ(PixelAt(image, 250, 350), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(image, 250, 450), (Rgb{255, 0, 0}));
}

TEST_F(MarkViewPaintTest, DesignModePaintsOnlyThePlaceholder)
{
    view.GetRecording().MoveTo(-500000, 0, 2);
    view.GetRecording().LineTo(500000, 0);
    const QImage image = PaintView(view, false);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{0, 0, 0}));  // the frame
    EXPECT_EQ(PixelAt(image, 250, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 450, 250), (Rgb{255, 255, 255}));  // no job, no cross
    EXPECT_GT(qx::test::CountPixels(image, QRect(150, 230, 200, 40), Rgb{0, 0, 0}), 20);  // the name
}

}  // namespace
