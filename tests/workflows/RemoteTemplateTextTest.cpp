// Another program writes the text of a job over the protocol, as a label system does from
// its own data: bytes that are no UTF-8 (a Latin-1 "ä" from an old system) are
// refused with a clear code, and the job keeps what it held.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include "client/api/CQuorvantix.h"
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/SimController.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/RemoteClient.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

using namespace std::chrono_literals;
using client::CQuorvantix;

std::string JobTextOnController(Rig& rig)
{
    std::string text;
    rig.WithController([&](qx::sim::SimController& sim) { text = Rig::TemplateText(sim.Database(), kJob); });
    return text;
}

TEST(RemoteTemplateText, TextThatIsNoUtf8IsRefusedAndTheJobKeepsItsText)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("remote-text-not-utf8", options);
    ASSERT_TRUE(rig.Start());
    const std::string before = JobTextOnController(rig);
    ASSERT_NE(before.find("Rect("), std::string::npos) << before;

    const std::string file = rig.Home().Work() + "/latin1.txt";
    const std::string latin1 = "ABS(1,1) FONT(\"STAND-1L\") \"K\xe4se\"\n";
    std::ofstream(file, std::ios::binary) << latin1;
    const std::string job = kJob;
    const struct Case {
        const char* what;
        std::string request;
    } cases[] = {
        {"set", ":SetTemplateText:" + job + ":" + latin1 + ":"},
        {"add", ":AddTemplateText:" + job + ":" + latin1 + ":"},
        {"import", ":ImportTemplateText:" + job + ":" + file + ":"},
        {"broken sequence", ":SetTemplateText:" + job + ":\"A\xc3(B\"\n:"},
        {"cut sequence", ":SetTemplateText:" + job + ":\"AB\xe2\x82:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> replies = AsRawClient(rig, std::string("text-") + c.what, {c.request});
        EXPECT_EQ(replies[0], ":Error:22:") << "a template text error, not a success";
        EXPECT_EQ(JobTextOnController(rig), before) << "the job lost its text";
    }

    // The same text in UTF-8 is taken.
    int32_t taken = 0;
    AsRemoteClient(rig, "text-utf8", [&](CQuorvantix& q) { taken = q.SetTemplateText(kJob, "ABS(1,1) FONT(\"STAND-1L\") \"K\xc3\xa4se\"\n"); });
    EXPECT_EQ(taken, 1);
    rig.WaitUntil([&] { return JobTextOnController(rig).find("K\xc3\xa4se") != std::string::npos; }, "the text on the controller");
}

// Names and layer scripts travel as UTF-8 as well: a layer, a job or a job list named with
// a Latin-1 byte, or a script holding one, is refused as a bad argument and nothing is made.
TEST(RemoteTemplateText, ANameOrScriptThatIsNoUtf8IsRefusedAndNothingIsMade)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("remote-name-not-utf8", options);
    ASSERT_TRUE(rig.Start());
    const std::string before = JobTextOnController(rig);
    const std::string job = kJob;
    const struct Case {
        const char* what;
        std::string request;
        const char* reply;
    } cases[] = {
        {"layer", ":CreateLayer:" + job + ":K\xe4se:", ":Error:2:"},
        {"job", ":CreateTemplate:K\xe4se:Paper:Ostvalen:0:", ":Error:2:"},
        {"job list", ":SetTemplateList:K\xe4se:1:" + job + ":", ":Error:60:"},
        {"cut sequence", ":CreateLayer:" + job + ":AB\xe2\x82:", ":Error:2:"},
        {"layer script", ":SetLayerScriptCode:" + job + ":Default Layer:1:x\xff:", ":Error:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> replies = AsRawClient(rig, std::string("name-") + c.what, {c.request});
        EXPECT_EQ(replies[0], c.reply);
    }
    EXPECT_EQ(JobTextOnController(rig), before) << "no layer and no script was added to the job";
    std::string orders;
    rig.WithController([&](qx::sim::SimController& sim) {
        for (const char* name : {"K\xe4se", "K\xef\xbf\xbdse"})
            if (sim.Database().GetEntry("Order", name))
                orders += name;
    });
    EXPECT_EQ(orders, "") << "no job or job list of that name";
}

}  // namespace
}  // namespace qx::workflow
