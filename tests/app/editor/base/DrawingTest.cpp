/*
 * Checks how a rectangle component paints itself: which colour it takes, when the layer's
 * transparency applies and when it stays invisible. The component gets its layer through a global
 * editor session, which SetUp installs before the rectangle is built and TearDown removes. Paint
 * draws into a white image, so tests compare single pixels or count the inked ones; where the pen
 * itself matters, a recording device context is used.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "app/editor/base/CGraphShapeComponents.h"
#include "platform/diagram/Node.h"
#include "platform/ui/DeviceContext.h"
#include "tests/app/editor/base/EditorBaseFixtures.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

// A 10 x 5 mm rectangle on layer 1 (red, 0x0000FF) of the editor's list, painted into a
// 200 x 200 image at 1000 units a pixel with the origin at (50, 50): its left edge is
// the column 50, rows 50..100.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::editor::SetEditorSession(&session);
        session.layers.AddDefaultLayer();
        auto layer = std::make_unique<CLayer>();
        layer->m_iNumber = 1;
        layer->m_uColour = 0x0000FF;
        session.layers.AddLayer(std::move(layer));
        rect = std::make_unique<CGraphRectComponent>();
        rect->SetRect(0, 0, 100000, 50000);
        rect->SetLayerId(1, false);
        rect->UpdateTemplate();
    }
    // The session is a member of the fixture and dies with it, so the global pointer must not
    // outlast the test.
    void TearDown() override { qx::editor::SetEditorSession(nullptr); }

    QImage Paint(CGraphTemplateComponent& component)
    {
        QImage image = qx::test::WhiteImage(200, 200);
        qx::ui::DeviceContext dc(image);
        // In GDI the extents take effect only in a scalable mapping mode, so the mode is set
        // before them. The corner (100000, 50000) then falls on pixel (150, 100).
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowExt(100000, 100000);
        dc.SetViewportExt(100, 100);
        dc.SetViewportOrg(50, 50);
        component.Draw(dc);
        return image;
    }
    static int Ink(const QImage& image)
    {
        // Pixels that are not pure white, out of 40000; zero means that nothing was painted.
        return image.width() * image.height() - qx::test::CountPixels(image, image.rect(), Rgb{255, 255, 255});
    }

    qx::test::FakeEditorSession session;
    std::unique_ptr<CGraphRectComponent> rect;
};

// Two steps either way allow for rounding when colours are blended.
bool Near(int value, int expected) { return value >= expected - 2 && value <= expected + 2; }

}  // namespace

TEST_F(Drawing, OutlineInTheLayerColourOrTheGroupColour)
{
    const QImage image = Paint(*rect);
    EXPECT_EQ(PixelAt(image, 50, 75), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 100, 50), (Rgb{255, 0, 0}));
    // The middle of the rectangle stays white: it has an outline but no filling.
    EXPECT_EQ(PixelAt(image, 100, 75), (Rgb{255, 255, 255}));

    qx::diagram::GroupNode group;
    // The group takes ownership and rect is null from here on, so the member is reached through
    // the returned pointer.
    CGraphTemplateComponent* member =
        static_cast<CGraphTemplateComponent*>(group.InsertChild(std::unique_ptr<qx::diagram::Node>(rect.release())));
    EXPECT_EQ(PixelAt(Paint(*member), 50, 75), (Rgb{111, 111, 255}));
}

TEST_F(Drawing, LayerTransparencyOnlyWithTheSwitch)
{
    session.layers.GetLayer(1)->m_iAlpha = 128;
    for (bool on : {false, true}) {
        session.transparency = on;
        const Rgb pixel = PixelAt(Paint(*rect), 50, 75);
        // Red over white keeps the red channel at 255 in both cases; green and blue tell the
        // difference. With alpha 128 they are 255 - 128 = 127, without transparency 0.
        EXPECT_EQ(pixel.r, 255) << on;
        EXPECT_TRUE(on ? Near(pixel.g, 127) && Near(pixel.b, 127) : pixel.g == 0 && pixel.b == 0)
            << on << " " << pixel;
    }

    session.transparency = true;
    qx::test::RecordingDeviceContext dc;
    rect->Draw(dc);
    const auto lines = dc.Calls("LineTo");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_NE(line.find("pen=0,1000,0000FF,a128"), std::string::npos) << line;
    // The alpha belongs to the pen of the lines; single pixels have to be set without it.
    for (const std::string& line : dc.Calls("SetPixel"))
        EXPECT_EQ(line.find(",a"), std::string::npos) << line;
}

TEST_F(Drawing, NothingPaintedWhenSuspendedInvisibleOrHidden)
{
    // Proves that the rectangle normally leaves ink. Each condition below is then tried alone,
    // with the one before it undone first.
    EXPECT_GT(Ink(Paint(*rect)), 0);
    session.suspended = true;
    EXPECT_EQ(Ink(Paint(*rect)), 0);
    session.suspended = false;

    // Property 380 with the value 0 hides the component, and 1 shows it again.
    rect->GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(380, 0));
    EXPECT_EQ(Ink(Paint(*rect)), 0);
    rect->GetProperties().Find(380)->SetInt(1);
    EXPECT_GT(Ink(Paint(*rect)), 0);

    session.layers.GetLayer(1)->m_bVisible = false;
    EXPECT_EQ(Ink(Paint(*rect)), 0);
}
