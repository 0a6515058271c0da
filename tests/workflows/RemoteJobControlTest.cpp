// Another program drives the marking line through the client library: it chooses the job
// the controller marks and reads what the program knows of it, as a line controller does
// before it starts the laser. Each request is checked where it counts: on the controller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "client/api/CQuorvantix.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/RemoteClient.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

using namespace std::chrono_literals;
using client::CQuorvantix;

constexpr const char* kSecondJob = "Zweitjob";

// The marking line with a second job beside "Muster" (a text of its own, same settings).
void FillTwoJobs(CPerDatabase& database)
{
    FillMarkingLine(database);
    static const std::string kText = "ABS(0,0) FONT(\"STAND-1L\") \"ZWEI\"\n";
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, kText.c_str(), int(kText.size())), "Template", kSecondJob));
    auto* order = new COrder(&database);
    order->SetTemplateName(kSecondJob);
    order->SetParameterName("Paper");
    order->SetConfigName("Ostvalen");
    EXPECT_TRUE(database.InsertEntry(order, "Order", kSecondJob));
}

std::string ControllerJob(Rig& rig)
{
    std::string job;
    rig.WithController([&](qx::sim::SimController& sim) { job = sim.ActualJob(); });
    return job;
}

TEST(RemoteJobControl, AJobAClientChoosesIsTheOneTheControllerMarks)
{
    Rig::Options options;
    options.fillController = FillTwoJobs;
    Rig rig("remote-job-chosen", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    // Each in turn, so that neither can be the controller's job by chance.
    for (const std::string job : {kSecondJob, kJob, kSecondJob}) {
        SCOPED_TRACE(job);
        int chosen = 0, read = 0;
        std::string actual;
        AsRemoteClient(rig, "choose-" + job, [&](CQuorvantix& q) {
            chosen = q.SetActualTemplate(job);
            read = q.GetActualTemplate(actual);
        });
        EXPECT_EQ(chosen, 1);
        rig.WaitUntil([&] { return ControllerJob(rig) == job; }, "the controller's job " + job);
        EXPECT_EQ(ControllerJob(rig), job) << "the answer was a success, so the controller marks it";
        EXPECT_EQ(read, 1);
        EXPECT_EQ(actual, job) << "a job read back, not a job list";
    }
}

TEST(RemoteJobControl, TheMarkingTimeOfTheChosenJobIsReadBeforeTheJobPageWasOpened)
{
    Rig::Options options;
    options.fillController = FillTwoJobs;
    Rig rig("remote-marking-time", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);  // the operator's page with the production panel; its job page stays closed
    int chosen = 0, measured = 0;
    int32_t milliseconds = -1;
    AsRemoteClient(rig, "marking-time", [&](CQuorvantix& q) {
        chosen = q.SetActualTemplate(kSecondJob);
        measured = q.GetMarkingTimeCalc(milliseconds);
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(measured, 1) << "the job is there and chosen: its time can be measured";
    EXPECT_GT(milliseconds, 0) << "a text of four letters takes time to mark";
}

}  // namespace
}  // namespace qx::workflow
