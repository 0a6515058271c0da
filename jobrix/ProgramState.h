#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jobrix/JobDates.h"

namespace qx::jobrix {

// The settings of the job in the editor. A program that has not created a job yet holds
// empty texts, zero numbers and false flags.
struct JobSettings {
    std::string Name;
    std::string Author;
    std::string Comments;
    DateTime Created;
    DateTime Modified;
    int32_t CommandTimeout = 0;  // seconds
    int32_t Runs = 0;
    bool ContRun = false;
    bool HaltAllErrors = false;
    std::string LogFileName;  // as written; mapped to a file of this system when used
    bool LogOverwrite = false;
    bool Log = false;
    bool LogErrors = false;
    bool LogActivity = false;

    bool operator==(const JobSettings&) const = default;
};

// The author of a new job.
inline constexpr std::string_view kDefaultAuthor = "...put author here...";

// One entry of the main window's menus: its form name, the name of the menu it sits in
// (empty for the menu bar), caption, shortcut, and whether it starts enabled. An item that
// starts disabled and is never enabled stays so whatever asks.
struct MenuEntry {
    std::string_view name;
    std::string_view parent;
    std::string_view caption;
    std::string_view shortcut;
    bool initiallyEnabled;
    bool neverEnabled;
};

// The menus of the main window, menus before their items.
const std::vector<MenuEntry>& MenuTable();

// Enabled and checked states of the menu entries by form name.
class MenuStates {
public:
    MenuStates();
    bool IsEnabled(std::string_view name) const;
    bool IsChecked(std::string_view name) const;
    void Enable(std::string_view name, bool enabled);
    void Check(std::string_view name, bool checked);

    std::function<void(std::string_view name)> changed;

private:
    struct State {
        const MenuEntry* entry;
        bool enabled;
        bool checked;
    };
    State& Find(std::string_view name);
    const State& Find(std::string_view name) const;
    std::vector<State> m_states;
};

// The main window's menus that a resynchronisation and a run switch together.
inline constexpr std::array<std::string_view, 5> kMainMenus = {"FileItem", "EditItem", "RunItem", "OptionsItem",
                                                                "HelpItem"};

// Texts of the status bar's panels 1 to 8.
class StatusPanels {
public:
    static constexpr int kCount = 8;
    const std::string& Text(int panel) const;
    void SetText(int panel, std::string_view text);

    std::function<void(int panel)> changed;

private:
    std::array<std::string, kCount> m_texts;
};

// The progress bar over status panel 1: maximum and value.
class ProgressModel {
public:
    int32_t Max() const { return m_max; }
    int32_t Value() const { return m_value; }
    void SetMax(int32_t max);
    void SetValue(int32_t value);

    std::function<void()> changed;

private:
    int32_t m_max = 100;
    int32_t m_value = 0;
};

// Program-wide values of the job-control program.
struct ProgramState {
    JobSettings settings;

    bool busy = false;          // the program itself changes the grid; its handlers keep out
    bool modified = false;      // the job changed since it was created or loaded
    bool jobHasErrors = false;  // the last check found an invalid cell

    int16_t dbSelector = 0;  // 0 the online, 1 the offline database, as last seen
    std::string dbName;
    bool pollBusy = false;  // a laser-status poll is inside its automation calls

    // Run state, kept by the run engine.
    bool jobActive = false;
    bool jobRunning = false;
    bool closingRequested = false;
    bool closeOption = false;  // -Close: the end of a run's closing step ends the program
    int16_t runningRow = -1;

    StatusPanels panels;
    ProgressModel progress;
    MenuStates menus;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string_view caption);
    bool LaserStatusTimerEnabled() const { return m_laserStatusTimer; }
    void SetLaserStatusTimer(bool enabled);

    std::function<void()> captionChanged;
    std::function<void()> laserStatusTimerChanged;

private:
    std::string m_caption{"Jobrix"};
    bool m_laserStatusTimer = false;
};

}  // namespace qx::jobrix
