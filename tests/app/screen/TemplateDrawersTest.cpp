/*
 * Draws template texts into small white images and judges the result by counting inked pixels or
 * comparing whole images. The fixture supplies a database with a stroke font and a registered
 * profile, both of which outlive the drawing calls. Serial fields are checked by comparing them
 * with constant texts of the expected value, so no pixel positions need to be written down.
 */
#include <gtest/gtest.h>

#include "app/screen/DeviceColours.h"
#include "app/screen/TemplateDrawers.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/MemoryProfile.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;
using qx::test::Rgb;

namespace {

// Every glyph fills the same box (a diagonal of the cell) and carries a bar whose height
// tells the code, so that texts of equal length lay out alike and draw differently.
std::unique_ptr<CPolygroup> BarGlyph(int code)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
    glyph->BeginContour(0, 0, 2);
    glyph->AddPoint(600, 1000);
    // '1' is code 49, 49 % 16 = 1, so its bar lies at 150; '3' lies at 250. Codes 16 apart share a
    // height: 'A' (65) also gets 150, so such a pair can't be told apart here.
    const int y = 100 + (code % 16) * 50;
    glyph->BeginContour(100, y, 2);
    glyph->AddPoint(500, y);
    return glyph;
}

class TemplateDrawersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qx::test::AddStrokeFont(m_db, qx::test::kTickMetrics, BarGlyph), nullptr);
        SetAppProfile(&m_profile);
    }
    void TearDown() override { SetAppProfile(nullptr); }

    QImage Draw(const std::string& text, int serialStep)
    {
        QImage image = qx::test::WhiteImage(200, 100);
        DeviceContext dc(image);
        DrawTemplateToWindowDC(dc, text, &m_db, nullptr, serialStep);
        return image;
    }

    // Counts whatever is not pure white, so ink of any colour is included.
    static int Ink(const QImage& image)
    {
        return image.width() * image.height() -
               qx::test::CountPixels(image, image.rect(), Rgb{255, 255, 255});
    }

    CPerDatabase m_db;
    qx::platform::MemoryProfile m_profile;
};

}  // namespace

TEST_F(TemplateDrawersTest, ATextLineIsFittedIntoTheWindow)
{
    const QImage image = Draw("\"A1\"", 0);
    EXPECT_GT(Ink(image), 0);
    // Nothing at the right and bottom margins the fit leaves.
    EXPECT_EQ(0, Ink(image.copy(195, 0, 5, 100)));
    EXPECT_EQ(0, Ink(image.copy(0, 99, 200, 1)));
}

TEST_F(TemplateDrawersTest, TextThatDoesNotBuildThrowsAndPaintsNothing)
{
    QImage image = qx::test::WhiteImage(200, 100);
    {
        DeviceContext dc(image);
        // The text breaks off inside the second point, and the exception has to come before
        // anything reaches the image.
        EXPECT_THROW(DrawTemplateToWindowDC(dc, "LINE(0,0:1", &m_db, nullptr, 0), PPersistent::Exception);
    }
    EXPECT_EQ(0, Ink(image));
}

TEST_F(TemplateDrawersTest, SerialFieldsShowTheValueStepsOn)
{
    // The field starts at "1" and counts in ones, so a serialStep of 2 must draw what the constant
    // "3" draws.
    const std::string serial = "Serial(\"1\",\"9\",1,1,nozero,0,9,\"s\")";
    const QImage current = Draw(serial, 0);
    EXPECT_GT(Ink(current), 0);
    EXPECT_EQ(Draw("\"1\"", 0), current);
    EXPECT_EQ(Draw("\"3\"", 0), Draw(serial, 2));
    EXPECT_NE(current, Draw(serial, 2));
}

TEST(TemplateDrawersWidthsTest, ASteppedSerialIsPlacedLikeTheSameConstantText)
{
    CPerDatabase db;
    // The font is checked before the profile is registered, because a failing ASSERT returns at
    // once and would skip the SetAppProfile(nullptr) at the end, leaving a pointer to a dead
    // local.
    ASSERT_NE(qx::test::AddNarrowOneFont(db), nullptr);
    qx::platform::MemoryProfile profile;
    SetAppProfile(&profile);
    const auto draw = [&db](const std::string& text, int serialStep) {
        QImage image = qx::test::WhiteImage(200, 100);
        DeviceContext dc(image);
        DrawTemplateToWindowDC(dc, text, &db, nullptr, serialStep);
        return image;
    };
    // "1" is narrower than "3": the stepped value must not keep the box of the "1".
    const std::string serial = "Serial(\"1\",\"9\",1,1,nozero,0,9,\"s\")";
    EXPECT_EQ(draw(serial, 0), draw("\"1\"", 0));
    EXPECT_EQ(draw(serial, 2), draw("\"3\"", 0));
    // With zero padding the value keeps two digits: "09" stepped by 2 is "11", which also changes
    // the first digit.
    const std::string twoDigits = "Serial(\"09\",\"99\",1,1,zero,0,9,\"s\")";
    EXPECT_EQ(draw(twoDigits, 2), draw("\"11\"", 0));
    SetAppProfile(nullptr);
}

TEST_F(TemplateDrawersTest, PreviewDrawsABuiltTemplateAndNothingOtherwise)
{
    const std::string good = "LINE(0,0:10,5)";
    CTemplate drawn(&m_db, good.c_str(), static_cast<int>(good.size()));
    QImage image = qx::test::WhiteImage(200, 100);
    {
        DeviceContext dc(image);
        DrawTemplatePreview(dc, drawn);
    }
    EXPECT_GT(Ink(image), 0);

    // Unlike DrawTemplateToWindowDC, the preview takes a template that did not build without
    // throwing and leaves the image blank.
    const std::string bad = "LINE(0,0:";
    CTemplate broken(&m_db, bad.c_str(), static_cast<int>(bad.size()));
    QImage blank = qx::test::WhiteImage(200, 100);
    {
        DeviceContext dc(blank);
        DrawTemplatePreview(dc, broken);
    }
    EXPECT_EQ(0, Ink(blank));
}
