/*
 * Runs a job grid against the laser automation: cycle by cycle and row by row, it applies a row's
 * settings, waits for the laser, marks or saves the database, and finally reloads the database.
 * RunJob drives RunCycle, RunRow and ApplyMarkSettings; a Step::End from any of them unwinds to
 * EndOfRun, which calls FinishJob. Calls to the automation leave their answer in m_result, which
 * Check logs and judges. The host's events are pumped during the run, so a stop can arrive in the
 * middle of it and is seen through jobRunning.
 */
#include "jobrix/JobEngine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "jobrix/CellNumbers.h"
#include "jobrix/Jobrix.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

// The cycle limit of a run until stop. It leaves room in 32 bits for the cycle + 10 that RunCycle
// gives the progress bar.
constexpr int32_t kEndlessCycles = 999999999;
constexpr int32_t kKeep = -1;  // "(Layer Settings)", "(Object Settings)": the template's own value

std::string TwoDigits(int value) {
    value = std::abs(value) % 100;
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// "Started on dd.mm.yy at hh:mm:ss".
std::string StartedText(const DateTime& t) {
    return "Started on " + TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + TwoDigits(t.year) + " at " +
           TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

// A Repeat, Delay or Index cell: its keyword gives kKeep, a number its value. A text that is
// neither (the check refuses such a job) counts as the keyword.
int32_t CellValue(const std::string& text, std::string_view keyword) {
    if (text == keyword) return kKeep;
    return ParseCellNumber(text).value_or(kKeep);
}

}  // namespace

// The values of a job line, read from the grid by column.
struct JobEngine::Line {
    // The defaults stand for "keep", so a row that is not a mark row, whose cells are not read,
    // carries no values of its own.
    std::string action, templateName, layer, parameter, configuration;
    int16_t index = kKeep;
    int32_t repeat = kKeep;
    int32_t delay = kKeep;  // held as 32 bits: the Delay list offers up to 90000
};

JobEngine::JobEngine(Jobrix& jobrix) : m_j(jobrix) {}

// Without HaltAllErrors, -13001 halts, as does a positive answer other than 1, while 0 and -20001
// are logged and the run goes on. With HaltAllErrors everything but 1 halts.
bool JobEngine::IsHaltingError(int32_t result) const {
    if (result == 1) return false;
    if (m_j.State().settings.HaltAllErrors) return true;
    // Error answers of the main program and the class's refusals (-20001 and below) halt only
    // under HaltAllErrors; transport errors, time-outs and laser states always halt.
    return result >= -20000 && result != 0;
}

bool JobEngine::Simulating() const { return m_j.State().menus.IsChecked("SimulateItem"); }

// The division drops the fraction: 1999 ms count as 1 second, so a wait with a limit of 30 goes on
// until 30000 ms have passed.
int64_t JobEngine::WholeSecondsSince(int64_t start) { return std::abs(m_j.Host().TickCount() - start) / 1000; }

int32_t JobEngine::Poll() { return m_j.LaserStatusText(); }

// Redraw is off during a run, so the grid paints only in this window around the event pump. The
// pump may also deliver a stop, so jobRunning can differ after this call. Redraw is left off;
// EndOfRun switches it on again.
void JobEngine::Refresh() {
    FlexGrid& grid = m_j.Grid();
    grid.SetRedraw(true);
    m_j.Host().DoEvents();
    grid.SetRedraw(false);
}

// Moves the grid's current cell to this row and its last job column, and callers have to allow for
// that. A row outside the data rows is ignored and leaves the current cell alone.
void JobEngine::ColourRow(int row, const Rgb& colour) {
    FlexGrid& grid = m_j.Grid();
    if (row < grid.FixedRows() || row >= grid.Rows()) return;
    grid.SetRow(row);
    for (int col = kFirstJobCol; col <= kLastJobCol; ++col) {
        grid.SetCol(col);
        grid.SetCellBackColor(row, col, colour);
    }
}

// Judges m_result, so it must directly follow the call it reports on. Go does not mean success: a
// failure that does not halt is logged and the run continues. A halting one also sets m_halted,
// which FinishJob turns into exit code 1.
JobEngine::Step JobEngine::Check(std::string_view id, std::string_view text) {
    if (m_result == 1) return Step::Go;
    const std::string entry = std::string(text) + Decimal(m_result);
    if (IsHaltingError(m_result)) {
        m_j.Log().LogFatalError(id, entry);
        m_halted = true;
        return Step::End;
    }
    m_j.Log().LogError(id, entry);
    return Step::Go;
}

// A stored repeat count or delay of the database description: the first node's text, else
// 1 for a repeat count and 0 for a delay.
int32_t JobEngine::StoredValue(bool repeat, const std::string& templateName, const std::string& layer) {
    // m_typeWord is set in RunJob from the database selector, so this lookup is valid only once a
    // run has got that far.
    const std::vector<std::string> found = m_j.Description().Select(
        repeat ? DatabaseDescription::Query::LayerRepeat : DatabaseDescription::Query::LayerDelay,
        {m_typeWord, templateName, layer, {}});
    const int32_t none = repeat ? 1 : 0;
    if (found.empty()) return none;
    return ParseCellNumber(TrimBlanks(found.front())).value_or(none);
}

// Returns false when the run was refused before it began: another run active, no automation, an
// empty program or a job with errors. True means that it was carried through to EndOfRun, even if
// it was stopped or halted on the way.
bool JobEngine::RunJob() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    IJobrixHost& host = m_j.Host();
    IAutomation* automation = m_j.Automation();
    // One run at a time: the window's activation may ask again while a run is in progress.
    if (state.jobActive || !automation) return false;
    const JobSettings& settings = state.settings;
    m_j.Log().OpenJobLog(settings.LogActivity ? -1 : 2);
    m_result = 1;
    m_halted = false;
    // Set before the checks below, so each early return from here on has to clear it again.
    state.busy = true;
    // Row 1 is a valid start value for EndOfRun, which whitens these rows even when no row was
    // coloured.
    m_lastGreenRow = m_lastRedRow = 1;
    m_lastRow = 1;
    m_lastTemplate.clear();
    // The values of the second pass, from the CommandTimeout setting, are the ones that stay in
    // force for the run.
    for (const int32_t seconds : {300, settings.CommandTimeout}) {
        automation->put_m_iConnectTimeout(seconds);
        automation->put_m_iLaserConnectTimeout(seconds);
        automation->put_m_iCommandTimeout(seconds);
    }
    if (grid.TextMatrix(1, kColAction).empty()) {
        host.ShowMessage({"Empty Program .... run job aborted!", std::string(kProgramName), MessageIcon::None,
                          MessageButtons::Ok, false});
        state.busy = false;
        return false;
    }
    m_j.CheckJob();
    if (state.jobHasErrors) {
        host.ShowMessage({"Job has errors ... can't run", std::string(kProgramName), MessageIcon::None,
                          MessageButtons::Ok, false});
        state.busy = false;
        return false;
    }

    // The event pump keeps the window alive during the run, so commands that could change the job
    // or settings are locked here, and the grid and its lists with them. EndOfRun undoes the menu
    // and grid part.
    MenuStates& menus = state.menus;
    menus.Enable("StartItem", false);
    menus.Enable("StopItem", true);
    for (const char* menu : {"FileItem", "OptionsItem", "HelpItem", "EditItem"}) menus.Enable(menu, false);
    grid.SetEnabled(false);
    EditControls& lists = m_j.Lists();
    lists.SetInputTextVisible(false);
    for (DropList* list : {&lists.DropDown, &lists.MenuList, &lists.TemplateList, &lists.ActionList, &lists.LayerList,
                           &lists.ParameterList, &lists.IndexList, &lists.ConfigurationList})
        list->SetVisible(false);

    m_typeWord = std::string(DatabaseDescription::TypeWord(state.dbSelector));
    // Two flags with different lives: StopJob clears jobRunning to ask for the end, while
    // jobActive stays set until FinishJob is through. A second run therefore cannot start while a
    // stopped one is still winding down.
    state.jobRunning = true;
    state.jobActive = true;
    state.panels.SetText(6, StartedText(host.Now()));
    m_j.Log().LogActionBegin("1", "Job Run");
    m_result = automation->SetWindowState(0);
    m_result = automation->ShowPreview(1);
    m_result = automation->SetUIServiceMode(true);
    state.SetLaserStatusTimer(false);
    grid.SetRedraw(false);

    // With Runs at 0 the loop below is skipped, and the run goes straight to EndOfRun with 0
    // cycles.
    m_limit = settings.ContRun ? kEndlessCycles : settings.Runs;
    state.progress.SetMax(m_limit);
    bool ended = false;
    m_cyclesDone = 0;
    for (int32_t cycle = 1; cycle <= m_limit && !ended; ++cycle) {
        // A cycle that ends early is not counted: a stop in cycle 3 leaves m_cyclesDone at 2.
        ended = RunCycle(cycle) == Step::End;
        if (!ended) ++m_cyclesDone;
    }
    // m_result may still hold the answer of an error that did not halt. FinishJob waits for the
    // laser on 1, so a run that went through has to hand it that value.
    if (!ended) m_result = 1;
    EndOfRun();
    return true;
}

JobEngine::Step JobEngine::RunCycle(int32_t cycle) {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    JobLog& log = m_j.Log();
    log.LogActionBegin("2", "Cycle Nb. " + Decimal(cycle));
    state.progress.SetValue(cycle);
    if (state.settings.ContRun) {
        state.panels.SetText(5, "Loop Cycle " + Decimal(cycle) + " (run until stop)");
        // Keeps the maximum ahead of the value so that the bar never fills in an endless run:
        // cycle 25 sets it to 35.
        state.progress.SetMax(cycle + 10);
    } else {
        state.panels.SetText(5, "Loop Cycle " + Decimal(cycle) + " of " + Decimal(m_limit));
    }
    // The first row with an empty action ends the job; rows below it are not run.
    for (int row = 1; row < grid.Rows() && !grid.TextMatrix(row, kColAction).empty(); ++row)
        if (RunRow(cycle, static_cast<int16_t>(row)) == Step::End) return Step::End;
    log.LogActionEnd("");
    return Step::Go;
}

// The colours follow the steps: green while the settings are sent, yellow while waiting for the
// laser, red once the row is being executed. The row before may still be marking during the green
// and yellow steps, so it stays red until then.
JobEngine::Step JobEngine::RunRow(int32_t cycle, int16_t row) {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    JobLog& log = m_j.Log();
    IAutomation& automation = *m_j.Automation();

    log.LogActionBegin("3", "Row Nb. " + Decimal(row));
    grid.SetRow(row);
    // After the first cycle this holds the job's last row, which row 1 of each later cycle has to
    // whiten.
    if (cycle == 1) m_lastRow = row;
    // The result 1 makes FinishJob wait for the laser before it reloads. The two log ends close
    // the row and the cycle; EndOfRun closes the job entry.
    if (!state.jobRunning) {  // stopped
        m_result = 1;
        log.LogActionEnd("");
        log.LogActionEnd("");
        return Step::End;
    }
    ColourRow(row, kGreen);
    m_lastGreenRow = row;
    Refresh();

    Line line;
    line.action = grid.TextMatrix(row, kColAction);
    const bool mark = line.action == kMark;
    if (mark) {
        line.templateName = grid.TextMatrix(row, kColTemplate);
        line.layer = grid.TextMatrix(row, kColLayer);
        line.parameter = grid.TextMatrix(row, kColParameter);
        line.configuration = grid.TextMatrix(row, kColConfiguration);
        const int32_t index = CellValue(grid.TextMatrix(row, kColIndex), kObjectSettings);
        // An index outside 0 to 32767 would not survive the narrowing to 16 bits as a usable
        // value, so it counts as the keyword.
        line.index = index >= 0 && index <= std::numeric_limits<int16_t>::max() ? static_cast<int16_t>(index) : kKeep;
        line.repeat = CellValue(grid.TextMatrix(row, kColRepeat), kLayerSettings);
        line.delay = CellValue(grid.TextMatrix(row, kColDelay), kLayerSettings);
        // ApplyMarkSettings takes its layers from this list, so it has to be filled for the row's
        // template first.
        m_j.FillLayerList(line.templateName);
    }
    Poll();
    if (mark && ApplyMarkSettings(line) == Step::End) return Step::End;

    ColourRow(row, kYellow);
    Refresh();
    Poll();
    if (!Simulating() && LaserWait("14") == Step::End) return Step::End;
    Poll();

    const std::string s = Decimal(state.dbSelector);
    const std::string& t = line.templateName;
    if (mark) {
        // The template is switched only when it differs from the one marked last: for rows with A,
        // A, B the call is made for the first and third. RunJob clears the name, so the first mark
        // row of a run always switches.
        if (t != m_lastTemplate) {
            log.LogActionBegin("15", "SetActualTemplate(" + t + ")");
            m_result = automation.SetActualTemplate(t);
            if (Check("15a", "SetActualTemplate returned ") == Step::End) return Step::End;
            log.LogActionEnd("");
        }
        Poll();
        log.LogActionBegin("16", "SetLayerApplyAll(" + s + ", " + t + ")");
        m_result = automation.WriteLayerSettings(state.dbSelector, t);
        if (Check("16a", "SetLayerApplyAll returned ") == Step::End) return Step::End;
        log.LogActionEnd("");
    }

    // Has to be read before the whitening below, because ColourRow moves the grid's current row to
    // the previous line.
    state.runningRow = static_cast<int16_t>(grid.Row());
    if (row >= 2)
        ColourRow(row - 1, kWhite);
    else if (cycle >= 2)
        ColourRow(m_lastRow, kWhite);
    Refresh();
    grid.SetRow(row);
    ColourRow(row, kRed);
    m_lastRedRow = row;
    Refresh();
    Poll();

    if (mark) {
        if (Simulating()) {
            log.LogActionBegin("18", "Laser Marking (simulated)");
            m_j.Host().DoEvents();
            const int64_t start = m_j.Host().TickCount();
            // The delay counts as milliseconds, with one second as the least: 5000 waits 5
            // seconds, and the keyword's -1 waits 1 second. A stop during this wait takes effect
            // at the next row.
            const int64_t wait = std::max<int64_t>(line.delay, 1000);
            while (m_j.Host().TickCount() - start < wait) {
                m_j.Host().Sleep(40);
                m_j.Host().DoEvents();
            }
        } else {
            m_result = 1;
            // Selector 1 is the database that FinishJob reconnects as the offline one; it is
            // marked with DirectMark, the other with StartLaser.
            if (state.dbSelector == 1) {
                log.LogActionBegin("17a", "DirectMark");
                m_result = automation.DirectMark();
            } else {
                log.LogActionBegin("17b", "StartLaser");
                m_result = automation.StartLaser();
            }
            if (Check("17c", "Laser marking failed: ") == Step::End) return Step::End;
        }
        log.LogActionEnd("");
        Poll();
        // Remembered once marking has been started, so that the next row with the same template
        // waits for the laser before it changes the settings.
        m_lastTemplate = t;
    }
    if (line.action == kSaveDB) {
        log.LogActionBegin("17a", "Save Database");
        m_result = automation.SaveDatabase(state.dbSelector);
        if (Check("17c", "Save Database failed: ") == Step::End) return Step::End;
        log.LogActionEnd("");
    }
    log.LogActionEnd("");
    return Step::Go;
}

// Sends the row's settings in a fixed order: repeat counts, delays, parameter set, configuration,
// mark index. When the template differs from the one marked last, this happens without a wait, so
// the preparation can overlap with the marking of the row before.
JobEngine::Step JobEngine::ApplyMarkSettings(const Line& line) {
    ProgramState& state = m_j.State();
    JobLog& log = m_j.Log();
    IAutomation& automation = *m_j.Automation();
    const int16_t selector = state.dbSelector;
    const std::string s = Decimal(selector);
    const std::string& t = line.templateName;
    const std::string& l = line.layer;
    const bool allLayers = l == kAllLayers;
    // A poll may resynchronise and refill the lists meanwhile: the layers as they are now.
    std::vector<std::string> layers;
    for (const std::string& entry : m_j.Lists().LayerList.Entries())
        if (entry != kAllLayers) layers.push_back(entry);

    // The template may still be marking; its settings change only once the laser is ready.
    if (t == m_lastTemplate && !Simulating() && LaserWait("4") == Step::End) return Step::End;

    // Repeat counts: a line for one layer marks only that layer, the others get 0.
    const auto setRepeat = [&](std::string_view id, std::string_view checkId, const std::string& layer,
                               int32_t value) {
        log.LogActionBegin(id, "SetLayerRepeat(" + s + ", " + t + ", " + layer + ", " + Decimal(value) + ")");
        m_result = automation.SetLayerRepeat(selector, t, layer, value);
        if (Check(checkId, "SetlayerRepeat returned ") == Step::End) return Step::End;
        log.LogActionEnd("");
        return Step::Go;
    };
    // With layers A, B and C and a row for B, A and C are set to 0 first, and then B gets the
    // cell's count or its stored one.
    if (!allLayers) {
        for (const std::string& e : layers)
            if (e != l && setRepeat("5", "5a", e, 0) == Step::End) return Step::End;
        for (const std::string& e : layers) {
            if (e != l) continue;
            const int32_t value = line.repeat != kKeep ? line.repeat : StoredValue(true, t, l);
            if (setRepeat("6", "6a", e, value) == Step::End) return Step::End;
        }
    } else {
        // Each layer is written even when the cell holds the keyword, because an earlier row for a
        // single layer may have set the others to 0; the stored count brings them back.
        for (const std::string& e : layers) {
            const bool own = line.repeat != kKeep;
            if (setRepeat(own ? "7a" : "7b", "7a", e, own ? line.repeat : StoredValue(true, t, e)) == Step::End)
                return Step::End;
        }
    }

    // Delays: only the line's layer, or every layer.
    const auto setDelay = [&](std::string_view id, std::string_view checkId, const std::string& layer, int32_t value,
                              std::string_view endText) {
        log.LogActionBegin(id, "SetLayerDelay(" + s + ", " + t + ", " + layer + ", " + Decimal(value) + ")");
        m_result = automation.SetLayerDelay(selector, t, layer, value);
        if (Check(checkId, "SetLayerDelay returned ") == Step::End) return Step::End;
        log.LogActionEnd(endText);
        return Step::Go;
    };
    if (!allLayers) {
        if (setDelay("8", "8a", l, line.delay != kKeep ? line.delay : StoredValue(false, t, l), "-8-") == Step::End)
            return Step::End;
    } else {
        for (const std::string& e : layers) {
            const bool own = line.delay != kKeep;
            if (setDelay(own ? "9a" : "9b", "9", e, own ? line.delay : StoredValue(false, t, e), "") == Step::End)
                return Step::End;
        }
    }

    // Parameter set: its failure is logged as an error first; a halting one ends the run
    // without a fatal entry.
    const std::string& p = line.parameter;
    log.LogActionBegin("10", "SetTemplateParameterSet(" + t + ", " + p + ")");
    m_result = automation.SetTemplateParameterSet(t, p);
    if (m_result != 1) {
        log.LogError("11", "SetTemplateParameterSet(" + t + ", " + p + ") returned " + Decimal(m_result));
        if (IsHaltingError(m_result)) {
            m_halted = true;
            return Step::End;
        }
    }
    log.LogActionEnd("");

    const std::string& c = line.configuration;
    log.LogActionBegin("11", "SetTemplateConfiguration(" + t + ", " + c + ")");
    m_result = automation.SetTemplateConfiguration(t, c);
    if (Check("11", "SetTemplateConfiguration(" + t + ", " + c + ") returned ") == Step::End) return Step::End;
    log.LogActionEnd("");

    // Unlike repeat and delay, an index left at the keyword is not replaced by a stored value;
    // nothing is sent.
    if (line.index != kKeep) {
        const auto setIndex = [&](std::string_view id, std::string_view checkId, const std::string& layer) {
            log.LogActionBegin(id, "SetLayerMarkIndex(" + s + ", " + t + ", " + layer + ", " + Decimal(line.index) + ")");
            m_result = automation.SetLayerMarkIndex(selector, t, layer, line.index);
            if (Check(checkId, "SetLayerMarkIndex returned ") == Step::End) return Step::End;
            log.LogActionEnd("");
            return Step::Go;
        };
        if (!allLayers) {
            if (setIndex("12", "12a", l) == Step::End) return Step::End;
        } else {
            for (const std::string& e : layers)
                if (setIndex("13", "13a", e) == Step::End) return Step::End;
        }
    }
    return Step::Go;
}

// Polls about every 200 ms until the laser is ready or on stand-by, the time is up, or a stop
// arrives. After a time-out m_result holds the last status, and Check decides whether it halts the
// run; if not, the row goes on as if the laser were ready.
JobEngine::Step JobEngine::LaserWait(std::string_view id) {
    ProgramState& state = m_j.State();
    JobLog& log = m_j.Log();
    IJobrixHost& host = m_j.Host();
    log.LogActionBegin(id, "Wait for Laser ready");
    const int64_t start = host.TickCount();
    bool ready = false;
    while (WholeSecondsSince(start) < state.settings.CommandTimeout && !ready) {
        m_result = Poll();
        if (m_result == kLaserReady || m_result == kLaserStandBy) {
            ready = true;
        } else {
            host.Sleep(200);
            host.DoEvents();
            // Only the event pump can bring the stop, so the flag is looked at right after it. The
            // three log ends close this wait, the row and the cycle.
            if (!state.jobRunning) {
                log.LogActionEnd("");
                log.LogActionEnd("");
                log.LogActionEnd("Job stopped");
                return Step::End;
            }
        }
    }
    if (!ready && Check(std::string(id) + "a", "Laser status = ") == Step::End) return Step::End;
    log.LogActionEnd("");
    return Step::Go;
}

// FinishJob comes before the menus and grid are released, since it pumps events itself and the job
// must not be edited while the database is being reloaded.
void JobEngine::EndOfRun() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    state.runningRow = -1;
    m_j.Log().LogActionEnd("");
    FinishJob(m_result);
    // The two rows can differ: when a run ends while row 3 is being prepared, row 3 is green or
    // yellow and row 2 is still red.
    ColourRow(m_lastRedRow, kWhite);
    ColourRow(m_lastGreenRow, kWhite);
    grid.SetRedraw(true);
    state.progress.SetValue(0);
    // The cycles the controller marked, not the setting Runs (a run until stop, a stop or a
    // halt ends after another number).
    state.panels.SetText(5, Decimal(m_cyclesDone) + " Cycles");
    state.jobRunning = false;
    state.busy = false;
    MenuStates& menus = state.menus;
    for (const char* menu : {"FileItem", "OptionsItem", "HelpItem", "EditItem", "StartItem"}) menus.Enable(menu, true);
    menus.Enable("StopItem", false);
    grid.SetEnabled(true);
}

// Only sets the request; the laser gets no command here. RunRow sees it at its next row and
// LaserWait after its next event pump, and the run then ends through EndOfRun.
void JobEngine::StopJob() {
    ProgramState& state = m_j.State();
    state.menus.Enable("StopItem", false);
    if (state.jobRunning) {
        state.jobRunning = false;
        state.panels.SetText(6, "Job is being stopped...");
    }
}

// The result of the run decides whether the laser is worth waiting for, and only a ready laser
// leads to the reload. A simulated run counts as ready at once.
void JobEngine::FinishJob(int32_t result) {
    ProgramState& state = m_j.State();
    IJobrixHost& host = m_j.Host();
    IAutomation* automation = m_j.Automation();
    JobLog& log = m_j.Log();
    const std::string panel = state.panels.Text(4);
    log.LogActionBegin("E", "Wait for Laser ready before reload database");
    const int64_t start = host.TickCount();
    bool ready = Simulating();
    // For a result other than 1 or -13006 to -13001 there is no wait, ready stays false, and the
    // reload is skipped in favour of the message.
    if (!ready && (result == 1 || (result >= -13006 && result <= -13001))) {
        state.panels.SetText(4, "Wait for Laser ready");
        host.DoEvents();
        // This wait does not look at a stop: the laser is to be ready before the reload.
        while (WholeSecondsSince(start) < state.settings.CommandTimeout && !ready) {
            result = Poll();
            if (result == kLaserReady || result == kLaserStandBy) {
                ready = true;
            } else {
                host.Sleep(200);
                host.DoEvents();
            }
        }
    }
    log.LogActionEnd("");
    state.panels.SetText(4, "Write log file");
    host.DoEvents();
    // Written before the reload, because EndProgram further down ends the program at once and the
    // log would be lost.
    log.SaveJobLog(state.settings.LogFileName);
    // Read before reconnecting, since the offline database is opened again by this name.
    const std::string name = automation ? automation->get_m_strDBName() : std::string();
    // A run that was stopped by the user exits with 0 like a finished one; only a halting error
    // gives 1.
    const int exitCode = m_halted ? 1 : 0;
    const auto noDescription = [&] {
        host.ShowMessage({std::string(kNoDescription), std::string(kProgramName), MessageIcon::None, MessageButtons::Ok,
                          false});
    };
    if (ready && automation) {
        state.panels.SetText(4, "Reload database");
        host.DoEvents();
        if (state.dbSelector == 1)
            automation->ConnectOfflineDB(name);
        else
            automation->ConnectOnlineDB("");
        state.dbSelector = automation->get_m_iOnOfflineDB();
        if (m_j.ReloadDescription() != 1) {
            // The return skips just the rest of FinishJob; EndOfRun still goes on to reset the
            // menus, the grid and the progress bar.
            noDescription();
            state.busy = false;
            state.jobActive = false;
            // Nobody is there to reload the database: an unattended -Close run ends here.
            if (host.IsUnattended() && state.closeOption) host.EndProgram(1);
            return;
        }
        automation->SetUIServiceMode(false);
        automation->SetWindowState(1);
    } else {
        noDescription();
    }
    state.panels.SetText(4, panel);
    host.DoEvents();
    // Raising the window above the others and then making it ordinary again brings it to the front
    // without pinning it there.
    host.SetWindowTopmost(0);
    host.DoEvents();
    host.SetWindowTopmost(1);
    host.ShowMainWindow();
    state.panels.SetText(6, "");
    state.panels.SetText(4, "");
    if (state.closingRequested || state.closeOption) host.EndProgram(exitCode);
    // Cleared last, after the event pumps above, so that a window activation arriving in them
    // cannot start a new run.
    state.jobActive = false;
}

}  // namespace qx::jobrix
