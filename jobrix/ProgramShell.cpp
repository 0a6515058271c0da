#include "jobrix/ProgramShell.h"

#include "jobrix/JobEngine.h"
#include "jobrix/Jobrix.h"

namespace qx::jobrix {

namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

ProgramShell::ProgramShell(Jobrix& jobrix, JobEngine& engine, std::string commandLine)
    : m_j(jobrix), m_engine(engine), m_commandLine(std::move(commandLine)) {}

std::vector<std::string> ProgramShell::Words(std::string_view commandLine) {
    commandLine = TrimSpaces(commandLine);
    std::vector<std::string> words;
    if (commandLine.empty()) return words;
    for (;;) {
        const std::size_t space = commandLine.find(' ');
        words.emplace_back(commandLine.substr(0, space));
        if (space == std::string_view::npos) break;
        commandLine.remove_prefix(space + 1);
    }
    return words;
}

// -Version anywhere: the versions of the client library and of Jobrix, then the end; other
// words, even unknown ones, are not looked at.
bool ProgramShell::VersionOption() {
    for (const std::string& word : Words(m_commandLine)) {
        if (Upper(word) != "-VERSION") continue;
        std::string version;
        if (std::unique_ptr<IAutomation> automation = m_j.CreateAutomation()) automation->GetVersion(0, version);
        AppendVersionEntry("QuorvantixCOM", version, std::string(kVersionsFile));
        AppendVersionEntry("Jobrix", kJobrixVersion, std::string(kVersionsFile));
        m_j.Host().EndProgram(0);
        return true;
    }
    return false;
}

bool ProgramShell::Load() {
    if (VersionOption()) return false;
    return m_j.ConnectAutomation();
}

void ProgramShell::Activate() {
    ProgramState& state = m_j.State();
    IJobrixHost& host = m_j.Host();
    m_run = m_load = false;
    state.closeOption = false;
    host.DoEvents();
    const std::vector<std::string> words = Words(m_commandLine);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string option = Upper(words[i]);
        if (option == "-RUN") {
            m_run = true;
        } else if (option == "-SIMULATE") {
            state.menus.Check("SimulateItem", true);
        } else if (option == "-CLOSE") {
            state.closeOption = true;
        } else if (option == "-LOADXML" && i + 1 < words.size()) {
            // The name as given: file names are case-sensitive here.
            m_jobFileName = words[++i];
            m_load = true;
        } else if (option != "-VERSION") {
            // An unknown word (an empty one between two spaces, "-LoadXML" without a name)
            // ends the program before anything is imported or run.
            host.ShowMessage({"Unknown command line option: " + words[i] + "\r" + std::string(kUsage),
                              std::string(kProgramName), MessageIcon::None, MessageButtons::Ok, false});
            host.EndProgram(1);
            return;
        }
    }
    // A run in progress keeps its job: a second import or run would replace it under the run.
    if (state.jobActive) return;
    const bool unattendedClose = host.IsUnattended() && state.closeOption;
    host.DoEvents();
    if (m_load && !m_j.ImportJobXml(m_jobFileName) && unattendedClose) {
        host.EndProgram(1);
        return;
    }
    host.DoEvents();
    if (m_run && !m_engine.RunJob() && unattendedClose) host.EndProgram(1);
}

void ProgramShell::OnlineClicked() {
    ProgramState& state = m_j.State();
    const bool online = state.menus.IsChecked("OnlineItem");
    state.menus.Check("OnlineItem", !online);
    const int16_t selector = online ? 1 : 0;
    // The result is not looked at: the resync reads the selection the object has.
    if (IAutomation* automation = m_j.Automation()) automation->SelectDatabase(selector);
    state.dbSelector = selector;
    m_j.Resync();
}

void ProgramShell::RedRowTimer() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    const int row = state.runningRow;
    if (row < 0 || row >= grid.Rows()) return;
    const bool busy = state.busy;
    state.busy = true;
    grid.SetRedraw(false);
    const int currentRow = grid.Row(), currentCol = grid.Col();
    grid.SetRowCol(row, kColAction);
    const Rgb colour = grid.CellBackColor(row, kColAction) == kRed ? kWhite : kRed;
    // The eight job columns and the hidden one after them.
    for (int col = kFirstJobCol; col <= kLastJobCol + 1 && col < grid.Cols(); ++col)
        grid.SetCellBackColor(row, col, colour);
    grid.SetRowCol(currentRow, currentCol);
    grid.SetRedraw(true);
    state.busy = busy;
}

bool ProgramShell::CanClose() {
    ProgramState& state = m_j.State();
    state.closingRequested = true;
    if (!ConfirmSaveChanged() || !ConfirmStopRunningJob()) {
        state.closingRequested = false;
        return false;
    }
    return true;
}

bool ProgramShell::ConfirmSaveChanged() {
    ProgramState& state = m_j.State();
    if (!state.modified) return true;
    const MessageAnswer answer =
        m_j.Host().ShowMessage({"Program changed - export to XML file?", std::string(kProgramName),
                                MessageIcon::Question, MessageButtons::YesNoCancel, false, MessageAnswer::No});
    switch (answer) {
        case MessageAnswer::Yes:
            // Only a job that was written lets the close (or a new job) go on.
            return m_j.ExportJobXml();
        case MessageAnswer::No: state.modified = false; return true;
        default: return false;
    }
}

bool ProgramShell::ConfirmStopRunningJob() {
    ProgramState& state = m_j.State();
    if (!state.jobActive) return true;
    if (state.jobRunning)
        return m_j.Host().ShowMessage({"Job is currently running - stop job now?", std::string(kProgramName),
                                       MessageIcon::Question, MessageButtons::OkCancel, true, MessageAnswer::Ok}) ==
               MessageAnswer::Ok;
    m_j.Host().ShowMessage({"Job is being stopped - please stand by", std::string(kProgramName),
                            MessageIcon::Information, MessageButtons::Ok, true});
    return true;
}

}  // namespace qx::jobrix
