#include <gtest/gtest.h>

#include <QImage>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/screen/ScreenPreview.h"
#include "core/devices/CLensCompensation.h"
#include "platform/diagram/Node.h"
#include "uikit/DeviceContext.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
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
    void TearDown() override { qx::editor::SetEditorSession(nullptr); }

    QImage Paint(CGraphTemplateComponent& component)
    {
        QImage image = qx::test::WhiteImage(200, 200);
        qx::ui::DeviceContext dc(image);
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowExt(100000, 100000);
        dc.SetViewportExt(100, 100);
        dc.SetViewportOrg(50, 50);
        component.Draw(dc);
        return image;
    }
    static int Ink(const QImage& image, QRect area = {})
    {
        if (area.isNull())
            area = image.rect();
        return area.width() * area.height() - qx::test::CountPixels(image, area, Rgb{255, 255, 255});
    }
    // Inside the rectangle's outline.
    static constexpr QRect kInside{55, 55, 90, 40};

    qx::test::FakeEditorSession session;
    std::unique_ptr<CGraphRectComponent> rect;
};

bool Near(int value, int expected) { return value >= expected - 2 && value <= expected + 2; }

}  // namespace

TEST_F(Drawing, OutlineInTheLayerColourOrTheGroupColour)
{
    const QImage image = Paint(*rect);
    EXPECT_EQ(PixelAt(image, 50, 75), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 100, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 100, 75), (Rgb{255, 255, 255}));

    qx::diagram::GroupNode group;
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
    for (const std::string& line : dc.Calls("SetPixel"))
        EXPECT_EQ(line.find(",a"), std::string::npos) << line;
}

TEST_F(Drawing, NothingPaintedWhenSuspendedInvisibleOrHidden)
{
    EXPECT_GT(Ink(Paint(*rect)), 0);
    session.suspended = true;
    EXPECT_EQ(Ink(Paint(*rect)), 0);
    session.suspended = false;

    rect->GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(380, 0));
    EXPECT_EQ(Ink(Paint(*rect)), 0);
    rect->GetProperties().Find(380)->SetInt(1);
    EXPECT_GT(Ink(Paint(*rect)), 0);

    session.layers.GetLayer(1)->m_bVisible = false;
    EXPECT_EQ(Ink(Paint(*rect)), 0);
}

namespace {
void FillEveryMillimetre(CGraphRectComponent& rect)
{
    auto* fill = rect.GetFill();
    ASSERT_TRUE(fill->SetInt(CGraphFillProperties::kFillingOn, 1));
    ASSERT_TRUE(fill->SetFloat(CGraphFillProperties::kLineDistance, 1000.0f));
    rect.OnPropertyChanged(CGraphFillProperties::kPropertyId);
}
}  // namespace

// A group member shows its outline only; alone again it shows its fill again (what it
// painted inside the group is not taken for its own look, nor the other way round).
TEST_F(Drawing, GroupMemberPaintsNoFillAndTheFillComesBackOutsideTheGroup)
{
    FillEveryMillimetre(*rect);
    EXPECT_GT(Ink(Paint(*rect), kInside), 0);
    qx::diagram::GroupNode group;
    auto* member = static_cast<CGraphRectComponent*>(group.InsertChild(std::unique_ptr<qx::diagram::Node>(rect.release())));
    const QImage grouped = Paint(*member);
    EXPECT_EQ(PixelAt(grouped, 50, 75), (Rgb{111, 111, 255}));
    EXPECT_EQ(Ink(grouped, kInside), 0);
    rect.reset(static_cast<CGraphRectComponent*>(group.RemoveChild(member).release()));
    EXPECT_GT(Ink(Paint(*rect), kInside), 0);
}

// The marker scale is the zoom the markers are divided by: at 400 % they are a quarter
// of their size at 100 %. A layer marked once shows none.
TEST_F(Drawing, PointMarkersFollowTheMarkerScale)
{
    auto firstMarker = [this] {
        qx::test::RecordingDeviceContext dc;
        rect->Draw(dc);
        const auto markers = dc.Calls("Rectangle(");
        return markers.empty() ? std::string() : markers.front().substr(0, markers.front().find(')') + 1);
    };
    EXPECT_EQ(firstMarker(), "");
    rect->SetPointMarkers(1);
    EXPECT_EQ(firstMarker(), "Rectangle(-50,-50,50,50)");
    rect->SetMarkerScale(400.0f);
    EXPECT_EQ(firstMarker(), "Rectangle(-12,-12,12,12)");
    session.layers.GetLayer(1)->m_iRepeat = 0;
    EXPECT_EQ(firstMarker(), "");
}

// Only in maintenance mode (the editor's services say so) do the components paint through
// the lens table (which the screen device applies while the high-resolution display is on).
TEST_F(Drawing, LensTableOnlyInMaintenanceMode)
{
    CLensCompensation::Table shifted(CLensCompensation::kEntryCount, 32768);
    for (std::size_t i = 0; i < shifted.size(); i += 2)
        shifted[i] = 32768 + 4000;
    ASSERT_TRUE(CLensCompensation::Instance().LoadTable(shifted));
    ToggleHiResDisplay();
    auto lines = [this] {
        qx::test::RecordingDeviceContext dc;
        rect->Draw(dc);
        return dc.Calls("LineTo");
    };
    const auto plain = lines();
    qx::shell::AppServiceSet set;
    qx::shell::AppServices services = set.Get();
    services.maintenance = true;
    session.services = &services;
    const auto compensated = lines();
    services.maintenance = false;
    const auto ordinary = lines();
    session.services = nullptr;
    ToggleHiResDisplay();
    CLensCompensation::ReleaseInstance();
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain, compensated);
    EXPECT_EQ(plain, ordinary);
    EXPECT_EQ(plain, lines());
}

// The picture command's paint: a component alone unless its layer is hidden, the
// members of a group each, and the context's pen and brush as they were.
TEST_F(Drawing, PaintWithChildrenSkipsHiddenLayersAndRestoresTheContext)
{
    auto hiddenLayer = std::make_unique<CLayer>();
    hiddenLayer->m_iNumber = 3;
    hiddenLayer->m_bVisible = false;
    session.layers.AddLayer(std::move(hiddenLayer));
    auto second = std::make_unique<CGraphRectComponent>();
    second->SetRect(0, 80000, 100000, 50000);  // rows 130..180 of the image
    second->SetLayerId(3, false);
    second->UpdateTemplate();

    auto paint = [](qx::diagram::Node& node) {
        QImage image = qx::test::WhiteImage(200, 200);
        qx::ui::DeviceContext dc(image);
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowExt(100000, 100000);
        dc.SetViewportExt(100, 100);
        dc.SetViewportOrg(50, 50);
        const qx::ui::Pen pen{qx::ui::PS_SOLID, 3, 0x123456};
        dc.SelectPen(pen);
        CGraphTemplateComponent::PaintWithChildren(node, dc);
        EXPECT_EQ(dc.SelectPen(pen), pen);
        return image;
    };
    const QRect upper{0, 0, 200, 120};
    const QRect lower{0, 125, 200, 75};
    EXPECT_GT(Ink(paint(*rect), upper), 0);
    EXPECT_EQ(Ink(paint(*second)), 0);

    session.layers.GetLayer(3)->m_bVisible = true;
    qx::diagram::GroupNode group;
    group.InsertChild(std::unique_ptr<qx::diagram::Node>(rect.release()));
    group.InsertChild(std::move(second));
    const QImage both = paint(group);
    EXPECT_GT(Ink(both, upper), 0);
    EXPECT_GT(Ink(both, lower), 0);
    session.layers.GetLayer(3)->m_bVisible = false;
    const QImage one = paint(group);
    EXPECT_GT(Ink(one, upper), 0);
    EXPECT_EQ(Ink(one, lower), 0);

    // A group inside a group of one: its members still paint.
    session.layers.GetLayer(3)->m_bVisible = true;
    qx::diagram::GroupNode outer;
    auto inner = std::make_unique<qx::diagram::GroupNode>();
    for (auto& child : std::vector<const qx::diagram::Node*>{group.GetChildren()[0].get(), group.GetChildren()[1].get()})
        inner->InsertChild(group.RemoveChild(child));
    outer.InsertChild(std::move(inner));
    const QImage nested = paint(outer);
    EXPECT_GT(Ink(nested, upper), 0);
    EXPECT_GT(Ink(nested, lower), 0);
}
