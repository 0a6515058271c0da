// A small label (a text, a Code 128, a 10 mm Data Matrix, a QR code) marked with the parameter
// set the controller is delivered with: its fills follow the set's line width, and the label
// takes the controller well under 100,000 marking words (at the class's 10 µm it took some
// million, seconds of streaming for one label).
#include "core/model/CParameterSet.h"
#include "core/model/DeliveredParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qx::test {
namespace {

const std::string kLabel =
    "HEIGHT(4) ABS(-30,22) \"Quorvantix 18.12.2026 Charge 4711\"\n"
    "ABS(-30,4) BC(BC128,0.3,10,10,OFF,DOWN,OFF,1,2.5) \"QX-2026-004711\"\n"
    "HEIGHT(10) ABS(-30,-22) IDMATRIX(ECC200) \"QX-2026-004711 18.12.2026\"\n"
    "HEIGHT(10) ABS(0,-22) IDMATRIX(QR,V3,L1,M-2,1,) \"https://quorvantix.example/004711\"\n";

// Marking words of a step as the marking-data reader names it (SimMarkData): its word and its
// arguments.
std::size_t Words(const std::string& step)
{
    const std::string name = step.substr(0, step.find(' '));
    if (name == "jump" || name == "mark" || name == "last")
        return 3;
    if (name == "wait")
        return 2;
    if (name == "block")
        return 6;
    return 1;
}

struct Marked {
    std::size_t words = 0;
    double width = 0, height = 0;  // what the marks span, in the controller's units
    std::string error;
};

Marked MarkJob(sim::SimController& controller, const std::string& job)
{
    Marked out;
    std::string error;
    if (controller.Execute("SyncOrderSelect:" + job + ":", 1).text != "1")
        return {0, 0, 0, "not selected"};
    controller.SetState("Laser ready");
    if (!controller.Start(error))
        return {0, 0, 0, error};
    controller.DrawStartedJob();
    controller.Advance(controller.Settings().markingTime);
    const auto markings = controller.TakeMarkings();
    if (markings.size() != 1)
        return {0, 0, 0, "markings: " + std::to_string(markings.size())};
    long minX = 1L << 40, maxX = -(1L << 40), minY = minX, maxY = maxX;
    for (const std::string& step : markings.front()) {
        out.words += Words(step);
        long x = 0, y = 0;
        char name[16] = {};
        if (std::sscanf(step.c_str(), "%15s %ld %ld", name, &x, &y) == 3 && std::string(name) == "mark") {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        if (step.rfind("error", 0) == 0)
            out.error = step;
    }
    out.width = double(maxX - minX);
    out.height = double(maxY - minY);
    return out;
}

TEST(DeliveredLabel, MarksInUnderAHundredThousandWords)
{
    TempDir dir;
    sim::SimSettings settings;
    settings.root = dir.file("root");
    sim::SimController controller(settings);
    std::string error;
    ASSERT_TRUE(controller.Load(error)) << error;
    CPerDatabase& database = controller.Database();

    // The delivered set holds the delivered values.
    const auto* paper = dynamic_cast<const CParameterSet*>(database.GetEntry("PSet", "Paper"));
    ASSERT_NE(paper, nullptr);
    for (const qx::model::DeliveredValue& v : qx::model::kDeliveredPaperLevel) {
        std::string value;
        ASSERT_TRUE(paper->GetParameter(1)->GetAttribute(v.name, value)) << v.name;
        EXPECT_EQ(std::stod(value), std::stod(std::string(v.value))) << v.name;
    }

    // The label with the delivered set, and with one whose lines are the class's 10 µm.
    auto* fine = new CParameterSet(&database);
    fine->Assign(*paper);
    std::unique_ptr<PParameter> level = paper->GetParameter(1)->Clone();
    ASSERT_TRUE(level->SetAttribute("LineWidth", "10"));
    ASSERT_TRUE(fine->SetParameter(std::move(level), 1));
    ASSERT_TRUE(database.InsertEntry(fine, "PSet", "Fein"));
    for (const auto& [job, set] : {std::pair<std::string, std::string>{"Etikett", "Paper"}, {"EtikettFein", "Fein"}}) {
        ASSERT_TRUE(database.InsertEntry(new CTemplate(&database, kLabel.c_str(), int(kLabel.size())), "Template",
                                         job.c_str()));
        auto* order = new COrder(&database);
        order->SetTemplateName(job.c_str());
        order->SetParameterName(set.c_str());
        order->SetConfigName("Ostvalen");
        ASSERT_TRUE(database.InsertEntry(order, "Order", job.c_str()));
    }
    controller.DatabaseChanged();

    const Marked delivered = MarkJob(controller, "Etikett");
    const Marked tenMicrons = MarkJob(controller, "EtikettFein");
    ASSERT_TRUE(delivered.error.empty()) << delivered.error;
    ASSERT_TRUE(tenMicrons.error.empty()) << tenMicrons.error;
    std::printf("[ figures  ] the label: %zu marking words with the delivered set, %zu with lines of 10 µm\n",
                delivered.words, tenMicrons.words);
    EXPECT_LT(delivered.words, 100000u);
    // Both mark the same label over the same area.
    EXPECT_NEAR(delivered.width, tenMicrons.width, 0.02 * tenMicrons.width);
    EXPECT_NEAR(delivered.height, tenMicrons.height, 0.02 * tenMicrons.height);
    EXPECT_GT(tenMicrons.words, 3 * delivered.words) << "the codes are filled by the set's line width";
}

}  // namespace
}  // namespace qx::test
