// What the operator sees on "Laser-Betrieb": the preview shows a job as the controller marks
// it.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/shell/COperationJobDialog.h"
#include "client/api/CQuorvantix.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/RemoteClient.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow::operator_page {
namespace {

using client::CQuorvantix;

constexpr const char* kSqueezed = "Seriennummer";
constexpr const char* kSecondJob = "Zweitjob";

void AddJob(CPerDatabase& database, const char* name, const std::string& text)
{
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template", name));
    auto* order = new COrder(&database);
    order->SetTemplateName(name);
    order->SetParameterName("Paper");
    order->SetConfigName("Ostvalen");
    EXPECT_TRUE(database.InsertEntry(order, "Order", name));
}

// Beside the marking line's job: a text far longer than its 20 mm box, squeezed into it when
// marked, over a 20 mm line that shows the box's width; and a second job to choose.
void FillJobs(CPerDatabase& database)
{
    FillMarkingLine(database);
    AddJob(database, kSqueezed,
           "ABS(0,0) FONT(\"STAND-1L\") Field(20) Height(5) \"SN 000 L AB12\"\nLINE(0,-3:20,-3)\n");
    AddJob(database, kSecondJob, "ABS(0,0) FONT(\"STAND-1L\") \"ZWEI\"\n");
}

CMarkViewWidget* Preview(Rig& rig)
{
    for (auto* widget : rig.Main().findChildren<CMarkViewWidget*>())
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Columns of dark pixels in a band of rows of the preview: the first and the last.
struct Span {
    int left = -1;
    int right = -1;
    int Width() const { return left < 0 ? 0 : right - left + 1; }
};

bool Dark(QRgb pixel) { return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 128; }

// The ink of the preview in two bands: the rows of the line (the lowest ink) and the rows
// of the text above it.
struct Ink {
    Span text;
    Span line;
};

Ink Measure(Rig& rig)
{
    Ink ink;
    CMarkViewWidget* preview = Preview(rig);
    if (!preview)
        return ink;
    const QImage image = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int lowest = -1;
    for (int y = image.height() - 1; y >= 0 && lowest < 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (Dark(image.pixel(x, y))) {
                lowest = y;
                break;
            }
    if (lowest < 0)
        return ink;
    auto widen = [](Span& span, int x) {
        span.left = span.left < 0 ? x : std::min(span.left, x);
        span.right = std::max(span.right, x);
    };
    for (int y = 0; y <= lowest; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Dark(image.pixel(x, y)))
                widen(y >= lowest - 1 ? ink.line : ink.text, x);
    return ink;
}

// The squeezed text spans the box the line shows, as the controller marks it: drawn at its
// own width it would run far past the line's end.
void ExpectTextInItsBox(Rig& rig, const std::string& page)
{
    SCOPED_TRACE(page);
    const Ink ink = Measure(rig);
    ASSERT_GT(ink.line.Width(), 100) << "the 20 mm line fills the fitted preview";
    ASSERT_GT(ink.text.Width(), 0) << "the text is drawn";
    // A glyph's pen may stand a pixel or two past the line's ends.
    const int slack = std::max(3, ink.line.Width() / 50);
    EXPECT_NEAR(ink.text.left, ink.line.left, slack) << "the text starts where its box does";
    EXPECT_NEAR(ink.text.right, ink.line.right, slack)
        << "the text ends where its box does (" << ink.text.Width() << " pixels of text, " << ink.line.Width()
        << " of the box)";
}

TEST(OperatorPage, APreviewShowsATextSqueezedIntoItsBoxAsItIsMarked)
{
    Rig::Options options;
    options.fillController = FillJobs;
    Rig rig("operator-page-squeezed-text", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kSqueezed, "choose-squeezed");
    rig.Settle();
    rig.Grab("setup-preview");
    ExpectTextInItsBox(rig, "Markierung einrichten");
    rig.Click(Control::Text("Markieren"));
    rig.Settle();
    rig.Grab("marking-preview");
    ExpectTextInItsBox(rig, "Markieren");
}

}  // namespace
}  // namespace qx::workflow::operator_page
