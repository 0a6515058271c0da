#pragma once
#include <QMainWindow>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;

namespace qx::jobrix {
class DropList;
}

namespace qx::jobrix::ui {

class GridView;
class JobrixProgram;

// The main window `ProgramEditor`: the job grid `Editor` with its in-place lists, the menus,
// the status bar `SB` with its eight panels, the progress bar `Progress` over panel 1, and the
// timers `RedRowTimer` and `LaserStatusTimer`. It shows the core's models and turns the
// user's input into their routines; sizes are in twips (px = twips × dpi / 1440).
class ProgramEditor final : public QMainWindow {
public:
    static constexpr int kWidthTwips = 14895;
    static constexpr int kHeightTwips = 8475;

    explicit ProgramEditor(JobrixProgram& program);
    ~ProgramEditor() override;

    // Status panels, progress bar over panel 1, column alignments; the flags cleared.
    void SetUpEditorWindow();
    // The grid and the progress bar follow the window's size (not when minimised).
    void DoResize();
    // The window became active (first shown, or the focus back from Preferences).
    void Activate();
    // The start is done: a window shown during it (a connect that waited) gets its first
    // activation now, not in the middle of the connect.
    void StartDone();
    // The Preferences dialog became the active window: the next activation of this window
    // is an activation of the form.
    void PreferencesActivated() { m_preferencesWasActive = true; }
    // A menu item chosen (by its form name); items that are off do nothing.
    void Command(std::string_view item);
    // Takes the value of the list open over the current cell into the cell.
    void CommitOpenList();
    // 0: above all windows that are not top-most; 1: an ordinary window again.
    void SetWindowTopmost(int mode);

    GridView& Editor() { return *m_editor; }
    QComboBox* List(std::string_view name) const;
    QLineEdit* InputText() const { return m_inputText; }
    QLabel* Panel(int panel) const { return m_panels.at(static_cast<std::size_t>(panel - 1)); }
    QWidget* StatusBar() const { return m_statusBar; }
    QProgressBar* Progress() const { return m_progress; }
    QAction* MenuItem(std::string_view name) const;
    QTimer* RedRowTimer() const { return m_redRowTimer; }
    QTimer* LaserStatusTimer() const { return m_laserStatusTimer; }
    // The twips of this window's resolution in pixels.
    int Px(double twips) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct ListWidget {
        DropList* model;
        QComboBox* combo;
        std::vector<std::string> entries;  // as the combo holds them
        bool pending = false;
    };

    void BuildMenus();
    void BuildStatusBar();
    void BuildEditControls();
    void ConnectModels();
    void SyncMenu(std::string_view name);
    void SyncList(ListWidget& list);
    void ScheduleListSync(ListWidget& list);
    void SyncInputText();
    void SyncPanel(int panel);
    void SyncProgress();
    void UpdateClockPanels();
    void PlaceStatusBar();
    void LayOutPanels();
    void PlaceProgress();
    bool ItemIsOn(std::string_view name) const;

    JobrixProgram& m_program;
    QWidget* m_central;
    GridView* m_editor;
    QWidget* m_statusBar;
    std::vector<QLabel*> m_panels;
    QProgressBar* m_progress;
    QLineEdit* m_inputText;
    std::vector<ListWidget> m_lists;
    std::map<std::string, QAction*, std::less<>> m_items;
    std::map<std::string, QMenu*, std::less<>> m_menus;
    QTimer* m_redRowTimer;
    QTimer* m_laserStatusTimer;
    QTimer* m_clockTimer;
    bool m_shown = false;
    bool m_activationDue = false;  // shown during the start: the first activation waits for its end
    bool m_preferencesWasActive = false;
    bool m_syncingList = false;
};

}  // namespace qx::jobrix::ui
