// A job's markable matrix cells, its calculated marking time and its drawing as SVG
// through the server.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "app/shell/ShellPanels.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"
#include "tests/app/shell/QuietPanels.h"

using namespace qx::test;

namespace {

// The frame of a 20 x 10 mm rectangle as template text.
const std::string kRectangle =
    "LINE(0,0:200000,0) LINE(200000,0:200000,100000) LINE(200000,100000:0,100000) LINE(0,100000:0,0)";

// Template "T" and job "T" drawing it, job "NoTemplate" naming none; set and configuration.
class JobGraphics : public UICommandsServer {
public:
    // The order matters: the base fixture comes first, then the message catalogue and the layout
    // commands, then the database entries. Start comes last, so the first request already finds
    // everything in place.
    void SetUp() override
    {
        UICommandsServer::SetUp();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        RegisterParameterLayoutCommands();
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", "P"));
        ASSERT_TRUE(db.InsertEntry(new CProductConf(&db), "Product", "C"));
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, kRectangle.c_str(), static_cast<int>(kRectangle.size())),
                                   "Template", "T"));
        job = AddJob("T", "T");
        // No template called "Missing" is inserted, which gives the tests a job that exists but
        // cannot be drawn or timed.
        AddJob("NoTemplate", "Missing");
        Start();
    }
    // The template name is just stored, so it may name a template that does not exist. EXPECT is
    // used because ASSERT cannot return from a function that yields a value.
    COrder* AddJob(const char* name, const char* layout)
    {
        auto* order = new COrder(&db);
        order->SetTemplateName(layout);
        order->SetParameterName("P");
        order->SetConfigName("C");
        EXPECT_TRUE(db.InsertEntry(order, "Order", name));
        return order;
    }
    // The SVG text of a "SendGraphics" reply; empty when the reply is another.
    static std::string SvgOf(const std::string& reply)
    {
        // A telegram is ten length digits, the 14-character head, the SVG and a closing colon. For
        // a reply of 30 characters the SVG is the 5 from position 24. It is cut by position
        // because an SVG may hold colons itself, and the size check keeps the subtraction from
        // wrapping round.
        const std::string head = ":SendGraphics:";
        if (reply.size() < 11 + head.size() || reply.compare(10, head.size(), head) != 0)
            return {};
        return reply.substr(10 + head.size(), reply.size() - 11 - head.size());
    }

    // The entry "T" inside the database, not a copy, so tests can see whether a request changed
    // it.
    COrder* job = nullptr;
};

// Every point of every polyline, in the file's own units.
std::vector<std::pair<double, double>> PolylinePoints(const std::string& svg)
{
    std::vector<std::pair<double, double>> points;
    xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "job.svg", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(doc, nullptr) << svg;
    if (!doc)
        return points;
    // An explicit stack replaces recursion. The last child is taken first, so polylines come out
    // in reverse order among siblings; callers use just the number and the extent of the points.
    std::vector<xmlNodePtr> pending{xmlDocGetRootElement(doc)};
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        for (xmlNodePtr child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                pending.push_back(child);
        if (xmlStrcmp(node->name, BAD_CAST "polyline") != 0)
            continue;
        // libxml2 hands out its own allocated copy, or null without the attribute, so the text is
        // copied into a string before being freed.
        xmlChar* text = xmlGetProp(node, BAD_CAST "points");
        std::string list = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        std::replace(list.begin(), list.end(), ',', ' ');
        std::vector<double> numbers;
        const char* p = list.data();
        const char* end = p + list.size();
        // from_chars skips no white space, so separators are stepped over by hand; commas have
        // already become spaces. On a bad character it does not advance, and without the break the
        // loop would never end.
        while (p < end) {
            if (*p == ' ' || *p == '\n') {
                ++p;
                continue;
            }
            double value = 0;
            const auto [next, error] = std::from_chars(p, end, value);
            EXPECT_EQ(error, std::errc()) << list;
            if (error != std::errc())
                break;
            numbers.push_back(value);
            p = next;
        }
        // Numbers are taken in pairs, x then y; a single one left over is dropped, so five numbers
        // give two points.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            points.emplace_back(numbers[i], numbers[i + 1]);
    }
    xmlFreeDoc(doc);
    return points;
}

}  // namespace

// The extent of the points: min x, min y, max x, max y.
std::array<double, 4> Extent(const std::vector<std::pair<double, double>>& points)
{
    // Starts inside out so that the first point replaces all four values: (0,0) and (20,10) give
    // 0, 0, 20, 10. Without points the box stays inside out.
    std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
    for (auto [x, y] : points)
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

TEST_F(JobGraphics, GraphicsOfAJobCopy)
{
    const std::uint8_t prepareMode = job->GetPrepareMode();
    // At the job's own scale: the four lines of the frame.
    const std::string own = SvgOf(Ask(":GetGraphics:actual:T:1:2:"));
    const auto ownPoints = PolylinePoints(own);
    // Four separate lines with two end points each.
    ASSERT_EQ(ownPoints.size(), 8u) << own;
    const auto ownBox = Extent(ownPoints);
    EXPECT_GT(ownBox[2] - ownBox[0], 0);
    // The frame is 200000 by 100000 units, so the ratio must be 2 at whatever scale it is drawn.
    EXPECT_NEAR((ownBox[2] - ownBox[0]) / (ownBox[3] - ownBox[1]), 2.0, 1e-3);

    // Fitted into a rectangle: filling it, or centred in the spare direction.
    struct Case {
        const char* request;
        std::array<double, 4> box;
    };
    // The four numbers are left, top, right and bottom, not a width and height. In the last case
    // the area is 200 wide and 400 high: the 2:1 frame becomes 200 by 100, and the spare 300 is
    // split into 150 above and 150 below, giving y from 150 to 250.
    const Case cases[] = {
        {":GetGraphics:actual:T:0:0:400:200:", {0, 0, 400, 200}},
        {":GetGraphics:actual:T:0:0:400:400:", {0, 100, 400, 300}},
        {":GetGraphics:actual:T:100:0:300:400:", {100, 150, 300, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string svg = SvgOf(Ask(c.request));
        const auto box = Extent(PolylinePoints(svg));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], c.box[i], 1.0) << svg;
    }
    // The job itself was not changed; a database file's pool is kept for the next request.
    EXPECT_EQ(job->GetPrepareMode(), prepareMode);
    EXPECT_NE(executor.m_pFontPool, nullptr);

    EXPECT_EQ(Ask(":GetGraphics:online:T:"), kError2);
    EXPECT_EQ(Ask(":GetGraphics:actual:X:"), "0000000009:Error:7:");
    // Comes last, since each later request of this test would fail without a database.
    executor.database = nullptr;
    EXPECT_EQ(Ask(":GetGraphics:actual:T:"), kError3);
}

TEST_F(JobGraphics, MarkableCells)
{
    // Four cells filled with 7, a value that is neither 0 nor 1, so a cell the command left
    // untouched would show.
    auto map = std::make_unique<qx::ComponentMap>();
    (*map)["M"] = std::vector<std::int32_t>(4, 7);
    job->GetRealOrder()->SetCellMap(std::move(map));
    // Returns a fresh copy on each call, so every check sees the map as the last request left it.
    const auto cells = [&] { return job->GetRealOrder()->GetCellMap()->at("M"); };

    EXPECT_EQ(Ask(":SetMarkableMatrixCells:actual:T:10:"), kAck);
    // Two flags for four cells: the cells past the end of the text are set to 0.
    EXPECT_EQ(cells(), (std::vector<std::int32_t>{1, 0, 0, 0}));
    EXPECT_EQ(executor.m_strCellFlags, "10");
    EXPECT_EQ(executor.m_strOrderName, "T");
    EXPECT_EQ(operatorPanel.Log(), (std::vector<std::string>{"1335(0)", "1286(0)"}));
    EXPECT_EQ(mainDlg.Log(), std::vector<std::string>{"1301(0)"});

    operatorPanel.Clear();
    operatorPanel.answers[1335] = 1;
    EXPECT_EQ(Ask(":SetMarkableMatrixCells:actual:T:x0x0:"), kError1);
    // The cells are changed even though the reply is an error, and "x" marks a cell just as "1"
    // does. A non-zero answer to 1335 also keeps 1286 from being sent.
    EXPECT_EQ(cells(), (std::vector<std::int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(operatorPanel.Log(), std::vector<std::string>{"1335(0)"});
    for (const char* request : {":SetMarkableMatrixCells:online:T:101:", ":SetMarkableMatrixCells:all:T:101:"})
        EXPECT_EQ(Ask(request), kError2) << request;
    EXPECT_EQ(Ask(":SetMarkableMatrixCells:actual:X:1:"), "0000000009:Error:7:");

    // The cells of a drawing go to the copy only.
    EXPECT_FALSE(SvgOf(Ask(":GetGraphics:actual:T:0:0:0:0:0111:")).empty());
    // The drawing asked for 0111, yet the job still holds 1, 0, 1, 0 from the command before.
    EXPECT_EQ(job->GetRealOrder()->GetMarkableCells(), (std::vector<std::int32_t>{1, 0, 1, 0}));
}

TEST_F(JobGraphics, CalculatedMarkingTime)
{
    // No job shown, a job whose template is absent, and a name no job has.
    for (const char* shown : {"", "NoTemplate", "Missing"}) {
        executor.actualJob = shown;
        EXPECT_EQ(Ask(":GetMarkingTimeCalc:"), kError1) << shown;
    }
    // The shown job is prepared: its template's dry run and its layer delays, in milliseconds.
    job->Assign(false, false, 0, true);
    auto* layout = dynamic_cast<CTemplate*>(db.GetEntry("Template", "T"));
    const std::int64_t micros = layout->Measure() + job->GetExtraMarkingTime();
    // The reply is in whole milliseconds, rounded down, so 12345 microseconds become 12. Below
    // 1000 the expected value would be 0 and prove little.
    ASSERT_GE(micros, 1000);
    executor.actualJob = "T";
    const std::string body = ":SendMarkingTimeCalc:" + std::to_string(micros / 1000) + ":";
    // Eight zeros and a two-digit size make the ten-digit length. The body has 22 characters plus
    // the digits of the time, so three digits give 25.
    EXPECT_EQ(Ask(":GetMarkingTimeCalc:"), std::string(8, '0') + std::to_string(body.size()) + body);

    // With an operator page, the job its job panel shows counts, not the actual job.
    struct ShownJobPage : qx::test::QuietOperatorPanel {
        void GetJobPanelJobName(std::string& name) override { name = shown; }
        std::string shown;
    } page;
    executor.operatorPage = &page;
    // The two sources are set against each other, here and in reverse below, so the answer can
    // come from the page alone.
    executor.actualJob = "Missing";
    page.shown = "T";
    EXPECT_EQ(Ask(":GetMarkingTimeCalc:"), std::string(8, '0') + std::to_string(body.size()) + body);
    executor.actualJob = "T";
    page.shown = "";
    EXPECT_EQ(Ask(":GetMarkingTimeCalc:"), kError1) << "a page without a shown job";
    // The page is a local object, so the executor must let go of it before the test body ends.
    executor.operatorPage = nullptr;

    executor.database = nullptr;
    EXPECT_EQ(Ask(":GetMarkingTimeCalc:"), kError3);
}
