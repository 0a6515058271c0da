#pragma once
// A walk through every window of the running program: each panel of the main window, the
// pages and tool windows they show, and the dialogs their buttons open. Every enabled
// button with a command id that loses no data is clicked, every menu entry it offers
// chosen; dialogs are cancelled, message boxes answered No or Cancel. The rig fails the
// test on a command no window handles, a seam left unfilled, a message box showing a raw
// text id, and a step that does not come back within 5 s; the walk fails on a button whose
// click reaches another window than its own, and on a floating window left shown on a panel
// it does not belong to.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/workflows/ButtonRoutes.h"
#include "tests/workflows/Rig.h"

class QWidget;

namespace qx::workflow {

class Crawler {
public:
    explicit Crawler(Rig& rig);

    // Walks the four panels in turn, the file manager last.
    void Run();
    // Walks one panel (1 file manager, 2 operator, 3 layout editor, 4 configuration); the
    // caller answers the modals (Run does it with WalkingAnswers).
    void WalkPanel(int tab);

    // Command ids never clicked, with the reason (they lose data, or end the program).
    static const std::map<int, std::string>& Spared();

    // The windows seen (panels, pages, tool windows, dialogs), by class, in the order seen.
    const std::vector<std::string>& Visited() const { return m_visited; }
    // Every button's route, one row per window class and id.
    std::vector<ButtonRoute> Routes() const;
    // How many buttons and menu entries were clicked.
    int Clicks() const { return m_clicks; }

    // Called when a window class is seen the first time: the window shown (the main window
    // for a page inside it), the class seen and the step that reached it.
    std::function<void(QWidget& window, const std::string& seen, const std::string& reachedBy)> onNewWindow;

private:
    // Reports a floating window left shown on a tab it does not belong to.
    void NoteStrayWindows(int tab);
    void Visit(QWidget& window);
    void NoteRoutes(QWidget& window);
    bool ClickNext(int tab);
    bool Prepare(int tab);
    void ChooseMenuEntries(const Control& button, const std::string& step, const std::string& listing);

    Rig& m_rig;
    std::vector<std::string> m_visited;
    std::set<std::string> m_seen;
    std::set<std::string> m_strays;
    std::map<std::pair<std::string, int>, ButtonRoute> m_routes;
    std::set<std::pair<std::string, int>> m_clicked;
    std::map<int, int> m_prepared;  // tab → preparation stages done
    int m_clicks = 0;
    std::string m_lastStep;
};

}  // namespace qx::workflow
