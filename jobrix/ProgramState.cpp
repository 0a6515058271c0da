/*
 * Holds the state that the main window shows and tells its listeners when that state changes. A
 * fixed table describes the menus; MenuStates keeps one changeable state per table entry and finds
 * it by form name. The setters store the new value first and then call an optional callback, so a
 * handler that reads the object back sees the new value. Menu, progress and timer setters stay
 * silent when nothing changes, while panel texts and the caption report each write.
 */
#include "jobrix/ProgramState.h"

#include <stdexcept>

namespace qx::jobrix {

const std::vector<MenuEntry>& MenuTable() {
    // Built once, on the first call, and never changed afterwards, so pointers to its entries stay
    // valid while the program runs; MenuStates relies on this. StopItem is the one entry that
    // starts disabled and may still be enabled later.
    static const std::vector<MenuEntry> table = {
        {"FileItem", "", "File", "", true, false},
        {"NewItem", "FileItem", "New", "Ctrl+N", true, false},
        {"LoadMenuItem", "FileItem", "Load", "", false, true},
        {"SaveMenuItem", "FileItem", "Save", "Ctrl+S", false, true},
        {"SaveAsMenuItem", "FileItem", "Save As", "Ctrl+A", false, true},
        {"ExportItem", "FileItem", "Export", "", true, false},
        {"ExportWordItem", "ExportItem", "...to XML", "Ctrl+E", true, false},
        {"ExportExcelItem", "ExportItem", "...to Excel", "", false, true},
        {"ExportMatrixItem", "ExportItem", "...to txt File", "", false, true},
        {"ImportItem", "FileItem", "Import", "", true, false},
        {"ImportXMLItem", "ImportItem", "... from XML", "Ctrl+I", true, false},
        {"ImportExcelItem", "ImportItem", "...from Excel", "", false, true},
        {"ImportFileItem", "ImportItem", "...from txt File", "", false, true},
        {"PeferencesItem", "FileItem", "Preferences", "Ctrl+R", true, false},
        {"PrintItem", "FileItem", "Print", "Ctrl+P", false, true},
        {"ExitMenuItem", "FileItem", "Exit", "Ctrl+F4", true, false},
        {"EditItem", "", "Edit", "", true, false},
        {"CopyItem", "EditItem", "Copy", "Ctrl+C", true, false},
        {"CutItem", "EditItem", "Cut", "Ctrl+X", true, false},
        {"PasteItem", "EditItem", "Paste", "Ctrl+V", true, false},
        {"InsertItem", "EditItem", "New", "", true, false},
        {"InsertLineAboveItem", "InsertItem", "Line Above", "Shift+Ins", true, false},
        {"InsertLineBelowItem", "InsertItem", "Line Below", "Ctrl+Ins", true, false},
        {"DeleteItem", "EditItem", "Delete", "Del", true, false},
        {"RunItem", "", "Run", "", true, false},
        {"StartItem", "RunItem", "Start", "F8", true, false},
        {"StopItem", "RunItem", "Stop", "F7", false, false},
        {"OptionsItem", "", "Options", "", true, false},
        {"OnlineItem", "OptionsItem", "Online", "", true, false},
        {"ResyncItem", "OptionsItem", "Resync Quorvantix", "", true, false},
        {"SimulateItem", "OptionsItem", "Simulate", "", true, false},
        {"IDItem", "OptionsItem", "Show XML IDs", "", false, true},
        {"Show_Event_Sequence", "OptionsItem", "Show Event Sequence", "", false, true},
        {"HelpItem", "", "Help", "", true, false},
        {"ColoredMenu", "HelpItem", "Colored Cells", "F1", false, true},
    };
    return table;
}

MenuStates::MenuStates() {
    // Keeps a pointer to the table entry instead of a copy; the checked state has no column in the
    // table and starts as false.
    for (const MenuEntry& entry : MenuTable()) m_states.push_back({&entry, entry.initiallyEnabled, false});
}

MenuStates::State& MenuStates::Find(std::string_view name) {
    for (State& state : m_states)
        if (state.entry->name == name) return state;
    // A misspelt form name ends here, so the queries and setters never answer for an entry that is
    // not in the table.
    throw std::invalid_argument("no menu entry " + std::string(name));
}

const MenuStates::State& MenuStates::Find(std::string_view name) const {
    // The cast only lets both overloads share one search; that search changes nothing, and the
    // result is const again for the caller.
    return const_cast<MenuStates*>(this)->Find(name);
}

bool MenuStates::IsEnabled(std::string_view name) const { return Find(name).enabled; }
bool MenuStates::IsChecked(std::string_view name) const { return Find(name).checked; }

void MenuStates::Enable(std::string_view name, bool enabled) {
    State& state = Find(name);
    // Must come before the comparison: Enable("PrintItem", true) turns into false here, equals the
    // stored false and returns without calling the callback.
    if (state.entry->neverEnabled) enabled = false;
    if (state.enabled == enabled) return;
    state.enabled = enabled;
    if (changed) changed(name);
}

void MenuStates::Check(std::string_view name, bool checked) {
    State& state = Find(name);
    if (state.checked == checked) return;
    state.checked = checked;
    if (changed) changed(name);
}

const std::string& StatusPanels::Text(int panel) const {
    if (panel < 1 || panel > kCount) throw std::out_of_range("no status panel");
    return m_texts[static_cast<std::size_t>(panel - 1)];
}

void StatusPanels::SetText(int panel, std::string_view text) {
    // Panels count from 1, the array from 0: panel 1 is index 0, panel 8 is index 7, and 0 or 9
    // throws.
    if (panel < 1 || panel > kCount) throw std::out_of_range("no status panel");
    m_texts[static_cast<std::size_t>(panel - 1)].assign(text);
    if (changed) changed(panel);
}

void ProgressModel::SetMax(int32_t max) {
    // Maximum and value are independent: neither setter limits one by the other.
    if (m_max == max) return;
    m_max = max;
    if (changed) changed();
}

void ProgressModel::SetValue(int32_t value) {
    if (m_value == value) return;
    m_value = value;
    if (changed) changed();
}

void ProgramState::SetCaption(std::string_view caption) {
    m_caption.assign(caption);
    if (captionChanged) captionChanged();
}

void ProgramState::SetLaserStatusTimer(bool enabled) {
    if (m_laserStatusTimer == enabled) return;
    m_laserStatusTimer = enabled;
    if (laserStatusTimerChanged) laserStatusTimerChanged();
}

}  // namespace qx::jobrix
