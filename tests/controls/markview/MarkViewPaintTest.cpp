/*
 * Paints a CMarkView into a 500 × 500 image and checks single pixels or whole pictures. Strokes
 * reach the view either from a template, drawn between Begin and End, or straight through its
 * recording; PaintView then runs Paint through a QtMarkViewPainter. Unfitted, the field maps to
 * one pixel per millimetre with the origin at pixel (250, 250) and y pointing up. Colours depend
 * on the parameter set that PaintOwner hands out.
 */
#include "controls/markview/QtMarkViewPainter.h"
#include "server/markview/CMarkView.h"
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/server/markview/MarkViewFakes.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using qx::test::PixelAt;
using qx::test::Rgb;

class PaintOwner : public IMarkViewOwner {
public:
    // Not owned, and null until SetUp fills it; a test may exchange it between two paintings.
    const CParameterSet* set = nullptr;
    float GetMaxZoom() const override { return 100.0f; }
    bool IsViewOutput() const override { return true; }
    const CParameterSet* GetViewParameterSet() const override { return set; }
};

// The view painted into a 500 × 500 image (no window: the client is the content).
QImage PaintView(CMarkView& view, bool userMode = true)
{
    QImage image = qx::test::WhiteImage(500, 500);
    // Black, so that white in the result was painted by the view and is not left over from the
    // background.
    image.fill(Qt::black);
    {
        // The inner block ends the painting on the image before it is returned.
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
    // Declared after owner, whose address it is given, so that the view is destroyed first.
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
    // White at (251, 251) shows that neither arm of the cross reaches past pixel 250.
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
    // Rows are 250 - y: 100, 50 and -50 mm give 150, 200 and 300. The greys fit 25 * (n - 1)
    // modulo 256 for parameter n: 3 gives 50, 11 gives 250, and 12 gives 275 - 256 = 19.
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
    // The recording counts 10000 units per millimetre: -1000000 is y = -100 mm, row 350, and x
    // runs from pixel 200 to 300.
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
    // The first line stays black although the owner no longer has a set; the empty parameter
    // affects just what is recorded after it.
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
    // Black pixels are counted rather than compared one by one, as the shape of the letters
    // depends on the font.
    EXPECT_GT(qx::test::CountPixels(image, QRect(150, 230, 200, 40), Rgb{0, 0, 0}), 20);  // the name
}

// A job of every kind of stroke (shapes, curves, a fill, texts in a block and on a ring, 2-D
// and linear codes, transforms, several parameters) paints, fitted and at the whole field,
// exactly the pictures kept in tests/data/markview (painted when the view kept every call it
// was given as four-byte numbers). QX_WRITE_PICTURES=1 writes them anew.
TEST_F(MarkViewPaintTest, AVariedJobPaintsItsKeptPictures)
{
    CTemplate* t = AddTemplate("T",
                               "PARAMETER(2) ABS(2,2) RECT(0,0:10:20) ABS(20,20) ARC(10,10,0,90,ARC_OPEN) "
                               "PARAMETER(5) ABS(1,1) ELLIPSE(10,5,-3,4) ABS(4,4) BBSPLINE(0,0:1,1:2,1:3,0) "
                               "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO) ABS(-20,-20) "
                               "RECT(0,0:10:10) PARAMETER(7) ABS(-30,10) BEG_TEXTCOMP(HL,VB) \"AB\" EOL \"CD\" "
                               "END_TEXTCOMP ABS(20,-20) RADIUS(10) RING(OUT,10) \"RINGTEXT\" PARAMETER(9) "
                               "ABS(-40,-40) IDMATRIX(ECC200,ASCII,16,16,3) \"ABC123\" ABS(5,30) "
                               "BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\" PARAMETER(12) ABS(10,10) "
                               "SCALE(2,2) ROTATE(10) LINE(0,0:1,1)");
    qx::test::FakeViewWindow window;
    // The window is local and is destroyed before the view, a member of the fixture, so the view
    // has to let go of it at the end of the test.
    view.SetWindow(&window);
    view.OnSize(window.width, window.height);
    CMarkViewJob job;
    job.pParameterSet = owner.set;
    ASSERT_TRUE(view.Begin(owner.set));
    ASSERT_TRUE(view.Draw(*t, job));
    view.End();
    const char* data = std::getenv("QX_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const QString folder = QString::fromUtf8(data) + "/markview/";
    const bool write = std::getenv("QX_WRITE_PICTURES") != nullptr;
    // The order matters: Fit changes the view for the paintings after it, so the whole field has
    // to come first.
    for (const char* name : {"varied_job_field.png", "varied_job_fitted.png"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "varied_job_fitted.png")
            view.Fit();
        // Both pictures are brought to one format, because QImage's comparison takes images of
        // different formats as unequal.
        const QImage painted = PaintView(view).convertToFormat(QImage::Format_RGB32);
        if (write) {
            QDir().mkpath(folder);
            ASSERT_TRUE(painted.save(folder + name));
            continue;
        }
        const QImage kept = QImage(folder + name).convertToFormat(QImage::Format_RGB32);
        // A kept picture that is missing or unreadable loads as a null image and fails here,
        // before the comparison.
        ASSERT_FALSE(kept.isNull());
        // Some ink besides the field's white and its blue cross.
        EXPECT_GT(painted.width() * painted.height() - qx::test::CountPixels(painted, painted.rect(), {255, 255, 255}) -
                      qx::test::CountPixels(painted, painted.rect(), {0, 0, 255}),
                  500);
        if (painted != kept) {
            painted.save(QString(name) + ".actual.png");
            ADD_FAILURE() << "differs from the kept picture; painted into " << name << ".actual.png";
        }
    }
    view.SetWindow(nullptr);
}

}  // namespace
