// The run engine against the scripted automation object: cycles and rows, the settings of a
// Mark line, halting errors, stops, simulation and the closing step.
#include <algorithm>

#include "tests/jobrix/ProgramFixture.h"

namespace qx::jobrix::test {
namespace {

// Runs the job engine against a fake automation object and judges it by three records: the calls
// the fake received, the entries of the log and the texts the status panels showed. A test fills
// job lines, scripts answers through fake->results or reacts to a call in fake->onCall, then calls
// RunJob. The panels hook set in SetUp stores each change as "number:text", so texts that were
// shown only briefly can still be checked afterwards. RunJob returns true for a run that was
// carried out, even a stopped or halted one, and false only for a refused one.
class JobEngineTest : public ProgramTest {
public:
    // The base for all tests is one cycle, not continuous, and no halt on every error; a test
    // changes only what it needs. The hook is set after Connect, so the panel texts of connecting
    // are not recorded.
    void SetUp() override {
        Connect();
        JobSettings& s = j.Settings();
        s.ContRun = false;
        s.Runs = 1;
        s.HaltAllErrors = false;
        j.State().panels.changed = [this](int panel) { panels.push_back(std::to_string(panel) + ":" + j.State().panels.Text(panel)); };
    }
    std::vector<std::string> Log() { return LogEntries(j.Log().Text()); }
    // Compares whole entries, not parts of them, so the step number at the front and any suffix
    // must match as well.
    bool Logged(const std::string& entry) {
        const std::vector<std::string> entries = Log();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    // The panel texts shown, in order, of one panel.
    std::vector<std::string> Panel(int panel) {
        std::vector<std::string> texts;
        // The colon belongs to the prefix and is cut off with it, leaving just the text.
        const std::string prefix = std::to_string(panel) + ":";
        for (const std::string& p : panels)
            if (p.rfind(prefix, 0) == 0) texts.push_back(p.substr(prefix.size()));
        return texts;
    }
    std::vector<std::string> Commands(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        // The calls form the outer loop, so the result keeps the order in which they were made,
        // whatever the order of the names. The "(" after the name keeps out commands whose names
        // merely begin the same way.
        for (const std::string& call : fake->calls)
            for (const std::string& name : names)
                if (call.rfind(name + "(", 0) == 0) found.push_back(call);
        return found;
    }
    std::vector<std::string> panels;
};

TEST_F(JobEngineTest, CyclesRowsAndTheirColours) {
    CleanLines(3);
    j.Settings().Runs = 2;
    // Starts as red, so the white expected below must really have been read from the grid.
    Rgb line3AtCycle2 = kRed;
    bool seen = false;
    host.onPump = [&] {
        if (!seen && j.State().panels.Text(5) == "Loop Cycle 2 of 2" && j.State().runningRow == 1) {
            line3AtCycle2 = Grid().CellBackColor(3, kColAction).value_or(Rgb{});
            seen = true;
        }
    };
    EXPECT_TRUE(engine.RunJob());
    EXPECT_EQ(Panel(5), (std::vector<std::string>{"Loop Cycle 1 of 2", "Loop Cycle 2 of 2", "2 Cycles"}));
    EXPECT_EQ(Panel(6).front(), "Started on 13.12.25 at 09:05:00");
    EXPECT_TRUE(seen);
    EXPECT_EQ(line3AtCycle2, kWhite);
    // The main program's window first: minimised, preview, service mode.
    const std::vector<std::string> commands = fake->Calls("");
    const auto first = std::find_if(commands.begin(), commands.end(),
                                    [](const std::string& c) { return c.rfind("SetWindowState", 0) == 0; });
    // ASSERT, because the iterator and the two calls after it are read next; the three must follow
    // each other directly.
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(*first, "SetWindowState(0)");
    EXPECT_EQ(*(first + 1), "ShowPreview(1)");
    EXPECT_EQ(*(first + 2), "SetUIServiceMode(1)");
    // Three lines in two cycles give six markings.
    EXPECT_EQ(Commands({"DirectMark"}).size(), 6u);  // the offline database: direct marking
    // Same template in every line: one SetActualTemplate, then laser waits "4".
    EXPECT_EQ(Commands({"SetActualTemplate"}).size(), 1u);
    EXPECT_TRUE(Logged("4:Wait for Laser ready"));
    EXPECT_TRUE(Logged("E:Wait for Laser ready before reload database"));
    // After the run: white again, the menus back, the grid enabled.
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(Grid().CellBackColor(row, kColAction), kWhite) << row;
    EXPECT_EQ(j.State().runningRow, -1);
    EXPECT_TRUE(Enabled("StartItem"));
    EXPECT_FALSE(Enabled("StopItem"));
    EXPECT_TRUE(Enabled("FileItem"));
    EXPECT_TRUE(Grid().Enabled());
    EXPECT_FALSE(j.State().busy);
    EXPECT_FALSE(j.State().jobActive);
    // The bar goes back to 0 after the run but keeps the number of cycles as its maximum.
    EXPECT_EQ(j.State().progress.Value(), 0);
    EXPECT_EQ(j.State().progress.Max(), 2);
}

TEST_F(JobEngineTest, OneLayerOfSeveral) {
    SetLine(1, {"Mark", "T1", "L2", "P1", "(Object Settings)", "C1", "3", "(Layer Settings)"});
    EXPECT_TRUE(engine.RunJob());
    // To mark L2 alone, the other layers L1 and L3 are first set to 0 repeats; L2 then gets the 3
    // from the line. Only L2 gets a delay, since the others are not marked.
    EXPECT_EQ(Commands({"SetLayerRepeat", "SetLayerDelay"}),
              (std::vector<std::string>{"SetLayerRepeat(1,T1,L1,0)", "SetLayerRepeat(1,T1,L3,0)",
                                        "SetLayerRepeat(1,T1,L2,3)", "SetLayerDelay(1,T1,L2,0)"}));
    EXPECT_TRUE(Logged("5:SetLayerRepeat(1, T1, L1, 0)"));
    EXPECT_TRUE(Logged("6:SetLayerRepeat(1, T1, L2, 3)"));
    EXPECT_TRUE(Logged("8:SetLayerDelay(1, T1, L2, 0)-8-"));
    EXPECT_TRUE(Commands({"SetLayerMarkIndex"}).empty());  // "(Object Settings)"
}

TEST_F(JobEngineTest, AllLayersWithTheirStoredValues) {
    fake->databases[1].templates[0].layers[2].repeat = "";  // L3: no stored number
    // The fake's database was changed after connecting, so the program has to read the description
    // again to see it.
    j.Resync();
    SetLine(1, {"Mark", "T1", "(All Layers)", "P1", "2", "C1", "(Layer Settings)", "(Layer Settings)"});
    fake->calls.clear();
    EXPECT_TRUE(engine.RunJob());
    // The settings go out in three rounds over the layers: repeats, delays, then indexes. "(Layer
    // Settings)" sends each layer's stored number, such as 2 repeats and a delay of 10 for L1, and
    // the missing repeat of L3 becomes 1. The index 2 comes from the line and is the same for all.
    EXPECT_EQ(Commands({"SetLayerRepeat", "SetLayerDelay", "SetLayerMarkIndex"}),
              (std::vector<std::string>{"SetLayerRepeat(1,T1,L1,2)", "SetLayerRepeat(1,T1,L2,1)",
                                        "SetLayerRepeat(1,T1,L3,1)", "SetLayerDelay(1,T1,L1,10)",
                                        "SetLayerDelay(1,T1,L2,0)", "SetLayerDelay(1,T1,L3,0)",
                                        "SetLayerMarkIndex(1,T1,L1,2)", "SetLayerMarkIndex(1,T1,L2,2)",
                                        "SetLayerMarkIndex(1,T1,L3,2)"}));
    EXPECT_TRUE(Logged("7b:SetLayerRepeat(1, T1, L1, 2)"));
    EXPECT_TRUE(Logged("9b:SetLayerDelay(1, T1, L1, 10)"));
    EXPECT_TRUE(Logged("13:SetLayerMarkIndex(1, T1, L2, 2)"));
}

TEST_F(JobEngineTest, MarkingByDatabaseAndItsFailure) {
    struct Row {
        int16_t selector;
        int32_t result;
        const char* entry;
        const char* error;
    };
    // The selector decides the command: 1 marks with DirectMark, 0 with StartLaser. The last row
    // repeats the first with a failing answer, to show that the error is logged in addition to the
    // normal entry.
    const Row rows[] = {
        {1, 1, "17a:DirectMark", nullptr},
        {0, 1, "17b:StartLaser", nullptr},
        {1, -20003, "17a:DirectMark", "Error 17c:Laser marking failed: -20003"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        // The program's state and the fake must agree on the selected database before Resync reads
        // it.
        j.State().dbSelector = row.selector;
        fake->selector = row.selector;
        j.Resync();
        CleanLines(1);
        fake->results["DirectMark"] = {row.result};
        EXPECT_TRUE(engine.RunJob());
        EXPECT_TRUE(Logged(row.entry));
        if (row.error) {
            EXPECT_TRUE(Logged(row.error));
            EXPECT_FALSE(engine.Halted());  // an error answer halts only under HaltAllErrors
        }
    }
}

TEST_F(JobEngineTest, SimulationWaitsInsteadOfMarking) {
    CleanLines(2);
    j.State().busy = true;
    Grid().SetTextMatrix(2, kColDelay, "2500");
    j.State().busy = false;
    j.State().menus.Check("SimulateItem", true);
    const int64_t before = host.ticks;
    EXPECT_TRUE(engine.RunJob());
    EXPECT_TRUE(Commands({"DirectMark", "StartLaser"}).empty());
    EXPECT_FALSE(Logged("14:Wait for Laser ready"));
    EXPECT_TRUE(Logged("18:Laser Marking (simulated)"));
    EXPECT_EQ(host.ticks - before, 1000 + 2520);  // max(Delay, 1000) each, in steps of 40 ms
}

TEST_F(JobEngineTest, HaltingErrors) {
    struct Row {
        int32_t result;
        bool halts, haltsUnderHaltAll;
    };
    // Success is 1 and never halts. HaltAllErrors makes a difference only for 0 and -20001 here;
    // -20000, -13005 and 2 halt with either setting, so the limit lies between -20000 and -20001.
    const Row rows[] = {{1, false, false},     {-20001, false, true}, {0, false, true},
                        {-20000, true, true},  {-13005, true, true},  {2, true, true}};
    for (const Row& row : rows) {
        j.Settings().HaltAllErrors = false;
        EXPECT_EQ(engine.IsHaltingError(row.result), row.halts) << row.result;
        j.Settings().HaltAllErrors = true;
        EXPECT_EQ(engine.IsHaltingError(row.result), row.haltsUnderHaltAll) << row.result;
    }
}

TEST_F(JobEngineTest, AParameterSetFailureUnderHaltAllErrors) {
    CleanLines(2);
    j.Settings().HaltAllErrors = true;
    // The answer fails in the first line. With HaltAllErrors on the run ends there: the
    // configuration that would follow is not sent, and the log holds a single error although the
    // job has two lines.
    fake->results["SetTemplateParameterSet"] = {-20005};
    EXPECT_TRUE(engine.RunJob());
    EXPECT_TRUE(Logged("Error 11:SetTemplateParameterSet(T1, P1) returned -20005"));
    EXPECT_TRUE(engine.Halted());
    EXPECT_TRUE(Commands({"SetTemplateConfiguration"}).empty());
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("Error", 0) == 0; }), 1);
    // The closing step finds no ready laser after the halt: nothing reloaded.
    EXPECT_TRUE(Commands({"ConnectOfflineDB"}).empty());
    // Only the start of the message is compared.
    EXPECT_EQ(host.MessageTexts().back().rfind("Can't retrieve DB structure.", 0), 0u);
}

TEST_F(JobEngineTest, AHaltingErrorLogsAFatalEntryAndEndsTheRun) {
    CleanLines(3);
    j.Settings().Runs = 2;
    int actualTemplate = 0;
    fake->onCall = [&](const std::string& call) {
        if (call.rfind("WriteLayerSettings", 0) == 0 && ++actualTemplate == 6) fake->results["WriteLayerSettings"] = {-3};
    };
    EXPECT_TRUE(engine.RunJob());
    EXPECT_TRUE(Logged("Error 16a:SetLayerApplyAll returned -3"));
    EXPECT_TRUE(engine.Halted());
    EXPECT_EQ(Commands({"DirectMark"}).size(), 5u);
    // A halted run must clean up its row colours just as a complete one does.
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(Grid().CellBackColor(row, kColAction), kWhite) << row;
}

TEST_F(JobEngineTest, StopInALaserWaitEndsTheCycle) {
    CleanLines(2);
    // The laser never becomes ready with this status, so only the stop at the fifth poll ends the
    // wait.
    fake->laserStatus = -13005;  // marking
    int polls = 0;
    fake->onCall = [&](const std::string& call) {
        if (call == "GetLaserStatus()" && ++polls == 5) host.StopJob();
    };
    EXPECT_TRUE(engine.RunJob());
    EXPECT_TRUE(Logged("2:Cycle Nb. 1Job stopped"));
    const std::vector<std::string> texts = Panel(6);
    // The text is replaced later in the run, so it is searched in the record instead of being read
    // from the panel.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Job is being stopped..."), texts.end());
    // A stop by the user is not an error and must not count as a halt.
    EXPECT_FALSE(engine.Halted());
    EXPECT_FALSE(Enabled("StopItem"));
}

TEST_F(JobEngineTest, RefusedRunsHaveNoClosingStep) {
    j.State().closeOption = true;
    // The grid has no line yet, so this run is refused as empty; the next one fails the job check
    // because no template is called "Nope".
    EXPECT_FALSE(engine.RunJob());
    SetLine(1, {"Mark", "Nope"});
    EXPECT_FALSE(engine.RunJob());
    EXPECT_EQ(host.MessageTexts(),
              (std::vector<std::string>{"Empty Program .... run job aborted!", "Job has errors ... can't run"}));
    EXPECT_FALSE(Logged("E:Wait for Laser ready before reload database"));
    // The close option is set, yet the program stays open: it is honoured in the closing step,
    // which a refused run does not reach.
    EXPECT_FALSE(host.ended);
    EXPECT_FALSE(j.State().busy);
    EXPECT_TRUE(Enabled("StartItem"));
}

TEST_F(JobEngineTest, TheClosingStepReloadsTheDatabase) {
    struct Row {
        int16_t selector;
        const char* reload;
    };
    const Row rows[] = {{0, "ConnectOnlineDB()"}, {1, "ConnectOfflineDB(A.ydb)"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reload);
        j.State().dbSelector = row.selector;
        j.State().dbName = fake->databases[static_cast<std::size_t>(row.selector)].name;
        fake->selector = row.selector;
        // Raised by hand, because FinishJob is called here without the run that would have set it.
        j.State().jobActive = true;
        panels.clear();
        fake->calls.clear();
        engine.FinishJob(1);
        EXPECT_EQ(Panel(4), (std::vector<std::string>{"Wait for Laser ready", "Laser Status: Ready", "Write log file",
                                                      "Reload database", "", ""}));
        // The order counts: the database is reloaded and its description read while service mode
        // is still on; only then is the mode ended and the main window restored.
        EXPECT_EQ(Commands({"ConnectOnlineDB", "ConnectOfflineDB", "XML__GetRoot", "SetUIServiceMode",
                            "SetWindowState"}),
                  (std::vector<std::string>{row.reload, "XML__GetRoot()", "SetUIServiceMode(0)", "SetWindowState(1)"}));
        EXPECT_EQ(j.State().panels.Text(6), "");
        EXPECT_FALSE(j.State().jobActive);
    }
    // One "show" for each of the two passes.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "show"), 2);
}

TEST_F(JobEngineTest, NoDescriptionAfterTheRunKeepsTheProgramOpen) {
    CleanLines(1);
    j.State().closeOption = true;
    // The description fails only once the database is reloaded, so the run itself still starts
    // with a good one.
    fake->onCall = [&](const std::string& call) {
        if (call.rfind("ConnectOfflineDB", 0) == 0) fake->results["XML__GetRoot"] = {0};
    };
    EXPECT_TRUE(engine.RunJob());
    EXPECT_EQ(host.MessageTexts().back(),
              "Can't retrieve DB structure. Do not save database in Quorvantix. Reload database or close Quorvantix now.");
    EXPECT_FALSE(host.ended);  // -Close is not honoured then
    // The panel keeps this text after the failure, where a complete closing step ends by emptying
    // it.
    EXPECT_EQ(j.State().panels.Text(4), "Reload database");
    // Unattended, nobody would reload it: the program ends.
    host.unattended = true;
    fake->onCall = [&](const std::string& call) {
        if (call.rfind("ConnectOfflineDB", 0) == 0) fake->results["XML__GetRoot"] = {0};
    };
    EXPECT_TRUE(engine.RunJob());
    // The same failure now ends the program, and exit code 1 tells the caller that something went
    // wrong.
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 1);
}

TEST_F(JobEngineTest, ACloseOptionEndsTheProgramAfterTheClosingStep) {
    CleanLines(1);
    j.State().closeOption = true;
    EXPECT_TRUE(engine.RunJob());
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 0);
    host.ended = false;
    // -20000 halts even with HaltAllErrors off. RunJob still returns true, so the exit code is
    // what tells the two runs apart.
    fake->results["SetActualTemplate"] = {-20000};
    EXPECT_TRUE(engine.RunJob());
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 1);  // a halted run
}

TEST_F(JobEngineTest, ContinuousRunsUntilStop) {
    CleanLines(1);
    j.Settings().ContRun = true;
    j.Settings().Runs = 7;
    int marks = 0;
    fake->onCall = [&](const std::string& call) {
        // The stop arrives during the third marking; with one line per cycle that is cycle 3, well
        // before the 7 in Runs.
        if (call == "DirectMark()" && ++marks == 3) host.StopJob();
    };
    EXPECT_TRUE(engine.RunJob());
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(Panel(5)[2], "Loop Cycle 3 (run until stop)");
    EXPECT_EQ(j.State().panels.Text(5), "3 Cycles") << "the cycles run, not the setting Runs";
    EXPECT_EQ(j.State().progress.Max(), 14);  // the fourth cycle began before the stop showed
}

TEST_F(JobEngineTest, ASecondRunWhileOneIsActiveIsRefused) {
    CleanLines(1);
    // Starts as true, so the false expected below can only come from the nested call.
    bool second = true;
    fake->onCall = [&](const std::string& call) {
        // Calls RunJob from inside a running job, as an event handled during the marking could.
        if (call == "DirectMark()") second = engine.RunJob();
    };
    EXPECT_TRUE(engine.RunJob());
    EXPECT_FALSE(second);
    // The refused call must not have prepared the main window a second time.
    EXPECT_EQ(fake->Calls("SetWindowState(0)").size(), 1u);
}

}  // namespace
}  // namespace qx::jobrix::test
