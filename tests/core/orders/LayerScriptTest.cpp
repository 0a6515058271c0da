/*
 * Checks that the scripts of a LAYER statement are started around their layer when an order is
 * drawn on a marking device. The fixture replaces the process launcher with one that writes a run
 * line into log, and CScriptLogDC writes its device calls into the same log, so one vector shows
 * the order of both. Script paths lie under a temporary data root that is made and removed for
 * each test. Extension and header come from LayerScript entries in the database. The last test
 * starts a real shell.
 */
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/support/CallLogDC.h"
#include "tests/support/RecordingMarkDC.h"

#include "core/orders/internal/LayerScriptRunner.h"
#include "core/persist/CTextString.h"
#include "core/persist/PathHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qx::LayerScriptRunner;
using qx::test::CCallLogDC;
using qx::test::CRecordingMarkDC;

// A marking device that writes its layer and script calls into a shared log.
class CScriptLogDC : public CRecordingMarkDC {
public:
    explicit CScriptLogDC(std::vector<std::string>& log) : m_log(log) {}
    void BeginLayer(int32_t layer) override
    {
        m_log.push_back("BeginLayer " + std::to_string(layer));
        CRecordingMarkDC::BeginLayer(layer);
    }
    void EndLayer() override
    {
        m_log.push_back("EndLayer");
        CRecordingMarkDC::EndLayer();
    }
    // WaitForLayer and SetScriptActive only log; the layer and line calls also go on to the
    // recording base class.
    void WaitForLayer() override { m_log.push_back("WaitForLayer"); }
    void SetScriptActive(bool active) override { m_log.push_back(active ? "ScriptActive 1" : "ScriptActive 0"); }
    void LineTo(int32_t x, int32_t y) override
    {
        m_log.push_back("LineTo " + std::to_string(x));
        CRecordingMarkDC::LineTo(x, y);
    }

private:
    std::vector<std::string>& m_log;
};

class LayerScriptTest : public qx::test::OrderPrepFixture {
protected:
    void SetUp() override
    {
        OrderPrepFixture::SetUp();
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // literal.
        char pattern[] = "/tmp/qx-layerscripts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        qx::SetDataRoot(root);
        // SetLauncher hands back the launcher it replaces, which TearDown puts in again. This one
        // notes each argument in brackets, which keeps arguments with spaces apart, and answers 0
        // without starting anything.
        previous = LayerScriptRunner::SetLauncher([this](const std::vector<std::string>& argv) {
            std::string line = "run";
            for (const std::string& arg : argv)
                line += " [" + arg + "]";
            log.push_back(line);
            return 0;
        });
    }
    void TearDown() override
    {
        LayerScriptRunner::SetLauncher(previous);
        qx::SetDataRoot("");
        std::filesystem::remove_all(root);
    }

    // Changes the entry in place when it is there and makes it otherwise, so a test can call it
    // twice for one name.
    void SetScriptEntry(const char* name, const char* text)
    {
        auto* entry = dynamic_cast<CTextString*>(db.GetEntry("LayerScript", name));
        if (!entry) {
            entry = new CTextString(&db);
            ASSERT_TRUE(db.InsertEntry(entry, "LayerScript", name));
        }
        entry->SetText(text);
    }

    // Layer 1 ("LA") has a start and an end script, layer 2 ("LB") only an end script.
    COrder* PrepareTwoLayers()
    {
        AddTemplate("T", "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"echo a\",\"echo b\",0,1,0,0,1,\"LA\") LINE(0,0:1,0) "
                         "LAYER(\"B\",ON,ON,ON,OFF,2,2,1,\"\",\"echo c\",0,1,0,0,2,\"LB\") LINE(0,0:2,0)");
        COrder* order = AddOrder("O", "T");
        EXPECT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
        return order;
    }

    std::string Script(const char* uid, const char* kind, const char* extension) const
    {
        return root + "/customscripts/" + uid + "/" + kind + "Script." + extension;
    }

    std::string root;
    std::vector<std::string> log;
    LayerScriptRunner::Launcher previous;
};

TEST_F(LayerScriptTest, ScriptsRunAroundTheirLayersOnTheMarkingDevice)
{
    SetScriptEntry("Extension", "sh");
    COrder* order = PrepareTwoLayers();
    CScriptLogDC dc(log);
    EXPECT_TRUE(order->Draw(&dc));
    // One millimetre is 10000 units, so LINE(0,0:1,0) shows up as LineTo 10000. A start script
    // runs after BeginLayer and before the first line; an end script runs only after EndLayer and
    // WaitForLayer. Layer 2 has no start script and goes straight to its line.
    const std::vector<std::string> expected = {
        "WaitForLayer",
        "BeginLayer 1",
        "ScriptActive 1",
        "run [/bin/sh] [" + Script("LA", "Start", "sh") + "]",
        "ScriptActive 0",
        "LineTo 10000",
        "EndLayer",
        "WaitForLayer",
        "ScriptActive 1",
        "run [/bin/sh] [" + Script("LA", "End", "sh") + "]",
        "ScriptActive 0",
        "BeginLayer 2",
        "LineTo 20000",
        "EndLayer",
        "WaitForLayer",
        "ScriptActive 1",
        "run [/bin/sh] [" + Script("LB", "End", "sh") + "]",
        "ScriptActive 0",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(LayerScriptTest, WithoutAnExtensionEntryThePathEndsInADot)
{
    COrder* order = PrepareTwoLayers();
    CScriptLogDC dc(log);
    EXPECT_TRUE(order->Draw(&dc));
    // Guards log[3], the first run line: WaitForLayer, BeginLayer 1 and ScriptActive 1 come before
    // it.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3], "run [" + Script("LA", "Start", "") + "]");
    // The last 14 characters are the slash, StartScript, the dot and the closing bracket.
    EXPECT_EQ(log[3].substr(log[3].size() - 14), "/StartScript.]");
}

TEST_F(LayerScriptTest, ControllerScriptsAndOtherDevicesRunNothing)
{
    {
        SetScriptEntry("Header", "#!KEVORA\n");
        COrder* order = PrepareTwoLayers();
        CScriptLogDC dc(log);
        EXPECT_TRUE(order->Draw(&dc));
        for (const std::string& line : log)
            EXPECT_EQ(line.rfind("run", 0), std::string::npos) << line;
    }
    log.clear();
    // The header is emptied so that only the kind of device is tested from here on. The preview
    // device does not write to log, so a run line could only come from the launcher.
    SetScriptEntry("Header", "");
    AddTemplate("T2", "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"echo a\",\"echo b\",0,1,0,0,1,\"LC\") LINE(0,0:1,0)");
    COrder* other = AddOrder("O2", "T2");
    ASSERT_EQ(other->Assign(false, false, 0, true), 1);
    CCallLogDC preview;
    EXPECT_TRUE(other->Draw(&preview));
    EXPECT_TRUE(log.empty());
}

TEST_F(LayerScriptTest, RefusedNamesStartNothingLogOneLineAndDrawingGoesOn)
{
    // The names hold a path step, a slash, shell characters, a quote or nothing at all; each must
    // be refused before the launcher is called, with one line on stderr.
    for (const char* uid : {"../x", "a/b", "x;rm y", "$(id)", "q\"", ""}) {
        SCOPED_TRACE(uid);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LayerScriptRunner::Run(root, uid, "Start", "sh"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LayerScriptRunner::Run(root, "ok", "Start", "sh;id"));
    const std::string extensionErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(extensionErr.begin(), extensionErr.end(), '\n'), 1) << extensionErr;
    EXPECT_TRUE(log.empty());

    // An extension changed to a refused one after the scripts were written.
    SetScriptEntry("Extension", "sh");
    COrder* order = PrepareTwoLayers();
    // Drawing reads the extension again, so a change after Assign still reaches the three scripts:
    // LA start, LA end and LB end.
    SetScriptEntry("Extension", "sh;id");
    CScriptLogDC dc(log);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(order->Draw(&dc));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;  // one per script
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("run", 0), std::string::npos) << line;
    EXPECT_NE(std::find(log.begin(), log.end(), "LineTo 20000"), log.end());
}

TEST_F(LayerScriptTest, ArgumentVectorsAndTheInterpreterTable)
{
    EXPECT_EQ(LayerScriptRunner::BuildArgv("/s/x/StartScript.sh", "sh"),
              (std::vector<std::string>{"/bin/sh", "/s/x/StartScript.sh"}));
    EXPECT_EQ(LayerScriptRunner::BuildArgv("/s/x/StartScript.", ""), (std::vector<std::string>{"/s/x/StartScript."}));
    EXPECT_EQ(LayerScriptRunner::BuildArgv("/s/a b/EndScript.bat", "bat"),
              (std::vector<std::string>{"/s/a b/EndScript.bat"}));
    EXPECT_EQ(LayerScriptRunner::BuildScriptPath("/s", "L-1_a", "End", "tcl"), "/s/L-1_a/EndScript.tcl");
    // No entry gives an empty extension, but an entry with empty text gives tcl.
    EXPECT_EQ(LayerScriptRunner::ExtensionFromDatabase(&db), "");
    SetScriptEntry("Extension", "");
    EXPECT_EQ(LayerScriptRunner::ExtensionFromDatabase(&db), "tcl");
    SetScriptEntry("Extension", "py");
    EXPECT_EQ(LayerScriptRunner::ExtensionFromDatabase(&db), "py");
}

TEST_F(LayerScriptTest, TheRealLauncherRunsAShellScriptToItsEnd)
{
    // TearDown restores the saved launcher, so nothing needs undoing here.
    LayerScriptRunner::SetLauncher(nullptr);  // the platform's process start
    SetScriptEntry("Extension", "sh");
    const std::string marker = root + "/marker";
    // The sleep makes the order visible: a launcher that did not wait would return before the
    // marker is written, and the read right after Draw would find nothing.
    const std::string text = "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"sleep 0.2; echo started >> " + marker +
                             "\",\"\",0,1,0,0,1,\"LR\") LINE(0,0:1,0)";
    AddTemplate("T", text);
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    CRecordingMarkDC dc;
    EXPECT_TRUE(order->Draw(&dc));
    std::ifstream in(marker);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "started\n");  // written before drawing went on
}

}  // namespace
