// What the operator sees on "Laser-Betrieb": the preview shows a job as the controller marks
// it, and the layout editor's floating tool windows stay off the page (and off every tab but
// "Vorlage") while a client chooses jobs.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/shell/COperationControlDialog.h"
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

    // What the controller marks: the text within its box, 0 to 20 mm, as the preview shows.
    rig.Click(Control::Id(COperationControlDialog::IDC_START));
    rig.WaitUntil([&] { return rig.ControllerRecord().find("endjob") != std::string::npos; },
                  "the controller marks the job");
    // The text's points (above the line, which lies at -3 mm), in 1/10000 mm.
    std::istringstream record(rig.ControllerRecord());
    int left = 1 << 30, right = -(1 << 30);
    for (std::string line; std::getline(record, line);) {
        const std::size_t at = line.find(" job 1 note ");
        int x = 0, y = 0;
        char kind[8] = {};
        if (at != std::string::npos && std::sscanf(line.c_str() + at, " job 1 note %7s %d %d", kind, &x, &y) == 3 &&
            y >= 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_NEAR(left, 0, 100) << "the marked text starts at its box";
    EXPECT_NEAR(right, 200000, 100) << "the marked text ends at its box, 20 mm on";
}

// The floating windows shown beside the main window (its dialogs and menus aside), by class.
std::string FloatingWindows(Rig& rig)
{
    std::string shown;
    for (QWidget* top : TopLevelWindows())
        if (top != &rig.Main() && top->isVisible() && !top->isModal() && top->windowType() != Qt::ToolTip &&
            top->windowType() != Qt::Popup && top->windowType() != Qt::Desktop)
            shown += (shown.empty() ? "" : ", ") + ClassName(*top);
    return shown;
}

void ChooseRemotely(Rig& rig, const std::string& job, const std::string& step)
{
    int chosen = 0;
    AsRemoteClient(rig, step, [&](CQuorvantix& q) { chosen = q.SetActualTemplate(job); });
    EXPECT_EQ(chosen, 1) << step;
    rig.WaitUntil(
        [&] {
            std::string actual;
            rig.WithController([&](sim::SimController& sim) { actual = sim.ActualJob(); });
            return actual == job;
        },
        "the controller's job " + job);
}

// The palette, the second toolbar and the name bar belong to "Vorlage": a job a client chooses
// while another tab is shown (at once after the start, after the editor was shown, or never)
// is loaded into the editor without showing them over that tab. "Vorlage" shows them again.
TEST(OperatorPage, AJobAClientChoosesLeavesTheEditorsToolWindowsOnTheirTab)
{
    Rig::Options options;
    options.fillController = FillJobs;
    Rig rig("operator-page-remote-job-tool-windows", options);
    ASSERT_TRUE(rig.Start());
    ChooseRemotely(rig, kSecondJob, "choose-at-start");
    EXPECT_EQ(FloatingWindows(rig), "") << "just after the start";

    rig.Tab(2);
    ChooseRemotely(rig, kJob, "choose-on-operator-page");
    EXPECT_EQ(FloatingWindows(rig), "") << "on Laser-Betrieb, the editor never shown";

    rig.Tab(3);
    EXPECT_NE(FloatingWindows(rig), "") << "the editor's tool windows on Vorlage";
    const struct {
        int tab;
        const char* job;
    } rows[] = {{2, kSecondJob}, {1, kJob}, {4, kSecondJob}, {2, kJob}};
    for (const auto& row : rows) {
        const std::string step = "choose-" + std::string(row.job) + "-on-tab-" + std::to_string(row.tab);
        SCOPED_TRACE(step);
        rig.Tab(row.tab);
        EXPECT_EQ(FloatingWindows(rig), "") << "the tab shown, before the client chooses";
        ChooseRemotely(rig, row.job, step);
        EXPECT_EQ(FloatingWindows(rig), "") << "after the client chose";
    }
    rig.Tab(3);
    EXPECT_NE(FloatingWindows(rig), "") << "the editor's tool windows on Vorlage again";
}

}  // namespace
}  // namespace qx::workflow::operator_page
