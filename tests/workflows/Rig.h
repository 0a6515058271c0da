#pragma once
// The workflow rig: the real program, composed as main() composes it, in the test's own
// process, driven as a user drives it. A temporary home with the first-run files start.sh
// writes, the controller simulator on its own 127.0.0.N seeded as a delivered controller,
// the main window and its panels; steps that find a visible, enabled control by its command
// id or its text (never by its position) and click, type, press keys, drag, turn the wheel
// or open context menus through Qt's test events; a grab of the windows after each step in
// build/grabs/workflows/<scenario>/NNN-<step>.png; readers of what counts (the database file,
// the profile, the simulator's database and its record). Every wait is bounded; a step that
// does not come back within its limit ends the test program with its name. See
// docs/workflows.md.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "uikit/ModalHost.h"

class CPerDatabase;
class CQuorvantixUIApp;
class CQuorvantixUIDlg;
class CLayoutEditGraphDialog;
class CQuorvantixFileDialog;
class CConfigurationBaseDialog;
class QWidget;
namespace qx::sim {
class CtrlSim;
class SimController;
}
namespace qx::test {
class TestHome;
}

namespace qx::workflow {

using namespace std::chrono_literals;

// Grabs are written with zlib's fastest level (QImage::save's quality 80): a quarter to a
// third less time than the default, for a fifth to a third more bytes.
inline constexpr int kGrabPngQuality = 80;

// Writes a grab as PNG on a thread of the rig's own: the encoding is half of a grab's time
// and needs nothing of the GUI thread, which goes on with the next step meanwhile. A few
// grabs wait at most (the next one waits for room), so a burst holds little memory.
void SaveGrab(QImage image, std::string path);
// Waits until every grab handed over is on disk; a grab that could not be written fails
// the test. The rig calls it as it ends, and before a folder of grabs is cleared.
void FlushGrabs();

// A control to find: by its command id (its object name), by a catalogue text or by the text
// it shows (a button's, a label's, a check box's; "&" marks ignored), optionally only inside
// windows of a class (the demangled class name of the window or of an IdDialog around it).
class Control {
public:
    static Control Id(int id);
    static Control TextId(int textId);
    static Control Text(std::string text);
    Control In(std::string windowClass) const;
    Control In(QWidget* window) const;

    // What it looks for, for messages and step names.
    std::string Describe() const;
    // The visible, enabled widgets that match, in the windows shown now.
    std::vector<QWidget*> FindAll() const;

private:
    int m_id = 0;
    std::string m_text;
    std::string m_windowClass;
    QWidget* m_pWindow = nullptr;
};

// The demangled class name of a widget.
std::string ClassName(const QWidget& widget);
// The pixels of a grab darker than mid-grey: how much a preview draws.
int DarkPixels(const QImage& image);
// The application's top-level widgets, the main window first, then by class, title and
// object name: the same order in every run, which Qt's own list (a hash set) does not keep.
std::vector<QWidget*> TopLevelWindows();
// The build folder the test program lies in.
std::string BuildFolder();
// The grabs' root (build/grabs/workflows, or workflows-x11 on the xcb platform).
std::string GrabRoot();

class Rig {
public:
    struct Options {
        // The PC side: false is the first start (its database chooser is cancelled, the
        // program works on the controller's database); true opens a database file made
        // here, with the defaults, what fillPc adds, and the profile naming it as used before.
        bool pcDatabase = false;
        std::function<void(CPerDatabase&)> fillPc;
        // Added to the delivered controller's database before the program starts.
        std::function<void(CPerDatabase&)> fillController;
        std::vector<std::string> arguments;
        // Seams the composition leaves unfilled on purpose.
        std::set<std::string> leaveUnfilled;
        // How long one step may take before the test program ends with its name: a liveness
        // bound (a step takes milliseconds to seconds, several times that on a loaded machine).
        std::chrono::milliseconds stepLimit = 120s;
        // Whether the start-up waits until the program's database is open (the controller's
        // online, or the PC's file).
        bool waitOnline = true;
        // The text typed into the log-in that password protection asks for at start (none:
        // no log-in is expected).
        std::optional<std::string> logIn;
    };

    explicit Rig(std::string scenario) : Rig(std::move(scenario), Options{}) {}
    Rig(std::string scenario, Options options);
    // Ends the program through its exit sequence; fails the test on a fault left unseen.
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Starts the program through its composition; false (the test failed) when it did not
    // come up. Answers queued before are taken by the start-up's modals.
    bool Start();
    // The exit sequence now (the destructor does it otherwise).
    void Stop();
    // Stops the program and starts it again in the same home, beside the same simulator; a
    // start with a database file open (used before) meets no chooser and waits for the file.
    // whileStopped runs between the two (files changed while the program is away).
    bool Restart(bool withDatabaseFile, const std::function<void()>& whileStopped = {});
    // The text the next start's log-in is answered with (none: no log-in expected).
    void LogInAtStart(std::optional<std::string> text) { m_options.logIn = std::move(text); }

    // --- steps: each finds its control, acts, lets the events run and grabs ------------
    void Click(const Control& control, const std::string& step = {});
    void DoubleClick(const Control& control, const std::string& step = {});
    // A click into the control at a point of it (its centre without one).
    void ClickAt(QWidget* widget, QPoint at, const std::string& step, Qt::MouseButton button = Qt::LeftButton);
    // Types into the control (clicked first to take the focus), or into the focused widget.
    void Type(const Control& control, const std::string& text, const std::string& step = {});
    void Type(const std::string& text, const std::string& step = {});
    // A key (with modifiers) to the focused widget, else the active window.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const std::string& step = {});
    // A key to a window of its own choosing (its window made the active one first).
    void KeyTo(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const std::string& step = {});
    // Presses, moves in steps and releases the left button inside the widget.
    void Drag(QWidget* widget, QPoint from, QPoint to, const std::string& step = {});
    // The same on the layout editor's canvas between two points in millimetres.
    void DragOnLayout(QPointF fromMm, QPointF toMm, const std::string& step = {});
    void ClickOnLayout(QPointF atMm, const std::string& step = {});
    void DoubleClickOnLayout(QPointF atMm, const std::string& step = {});
    // Turns the wheel over the widget (120 a notch, positive away from the user).
    void Wheel(QWidget* widget, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const std::string& step = {});
    // Opens the widget's context menu at a point and chooses the entry with that text
    // (catalogue texts too; "&" ignored); the test fails when the menu has no such enabled one.
    void ContextMenu(QWidget* widget, QPoint at, const std::string& entry, const std::string& step = {});
    // Chooses an item of a combo box by its text, as the user does in its list.
    void Choose(const Control& combo, const std::string& item, const std::string& step = {});
    // Whether a list, table or tree shows an item with that text (in a closed branch too).
    bool HasItem(const Control& view, const std::string& item) const;
    // Clicks the item with that text in a list, table or tree (double: a double-click).
    void Select(const Control& view, const std::string& item, bool doubleClick = false, const std::string& step = {});
    // One of the main window's tabs: 1 file manager, 2 operator, 3 layout editor, 4 configuration.
    void Tab(int number);

    // --- modals: answers for the modals the next steps open, in order -------------------
    void Answer(int result);
    // A dialog driven while it is shown (steps work inside it), then its button pressed if
    // it is still open.
    void AnswerDialog(std::function<void(QWidget& dialog)> drive, int result = 1);
    // A file chooser answered with a path (OK).
    void AnswerFile(const std::string& path);
    // The next menu: the entry with that text.
    void AnswerMenu(const std::string& entry);
    // Answers left unused (a modal that never came).
    std::size_t PendingAnswers() const;
    // What the modals since the start asked, oldest first.
    std::vector<qx::ui::ModalRequest> Modals() const;

    // --- waits --------------------------------------------------------------------------
    // Lets the events run until the condition holds; false (the test failed, with what) after
    // the limit, a liveness bound far above what any wait here takes.
    bool WaitUntil(const std::function<bool()>& condition, const std::string& what,
                   std::chrono::milliseconds limit = 60s);
    // Lets the events run for a while (timers, posted messages).
    void Settle(std::chrono::milliseconds time = 50ms);
    // A grab now, under a name of its own.
    void Grab(const std::string& step);

    // --- the program --------------------------------------------------------------------
    CQuorvantixUIApp& App() const;
    CQuorvantixUIDlg& Main() const;
    CQuorvantixFileDialog* Files() const;
    CLayoutEditGraphDialog* Editor() const;
    CConfigurationBaseDialog* Config() const;
    // The one visible, enabled control; the test fails without one or with several.
    QWidget* Find(const Control& control) const;
    // The same, null without one (no failure).
    QWidget* Query(const Control& control) const;
    // The layout editor's canvas (its viewport widget) and a point in millimetres on it.
    QWidget* LayoutCanvas() const;
    QPoint LayoutPoint(QPointF mm) const;

    // --- what counts --------------------------------------------------------------------
    // The PC database file the program opened (empty without one).
    std::string PcDatabaseFile() const;
    // A database file read as it is on disk now; null when it cannot be read.
    static std::unique_ptr<CPerDatabase> ReadDatabaseFile(const std::string& path);
    // A value of the program's profile file as it is on disk now.
    std::string Profile(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
    // The simulator's database and controller, while the simulator waits.
    void WithController(const std::function<void(qx::sim::SimController&)>& look) const;
    // The template text of a template entry of a database; "<none>" without one.
    static std::string TemplateText(CPerDatabase& database, const std::string& name);
    // The simulator's record so far (docs/ctrlsim.md), one line per record.
    std::string ControllerRecord() const;
    qx::sim::CtrlSim& Sim() const;
    // The controller goes away at once (power off: its ports close, every connection is cut);
    // it holds what its database file holds when it comes back.
    void StopController();
    // The controller back on its address from its files; false (the test failed) when it did
    // not come up.
    bool StartControllerAgain();
    const qx::test::TestHome& Home() const;
    // The port the program's remote server listens on (127.0.0.1).
    int RemotePort() const;

    // The controls of a window (every shown window without one), one line each: id, class,
    // shown and enabled state, text; for writing and mending scenarios.
    static std::string DescribeControls(QWidget* window = nullptr);

    // A fault line the next steps may report without failing (a test that shows one).
    void ExpectFault(std::string line);
    // Every fault line reported so far (unhandled commands, unfilled seams, raw text ids),
    // in order, apart from the known gaps (KnownGaps.h); the rig fails the step of each that
    // was not expected.
    std::vector<std::string> Faults() const;
    const std::string& Scenario() const { return m_scenario; }
    // A behaviour the scenario checks: fails when it does not hold, unless it is a known gap
    // (KnownBehaviourGaps, printed then); fails too when a known gap holds now (its line is to go).
    // Returns whether it holds.
    bool Holds(bool holds, const std::string& behaviour, const std::string& detail = {});

private:
    struct State;
    // A step's number; a step inside another (in a dialog a step opened) keeps the outer
    // one's time limit.
    int BeginStep(const std::string& name, std::chrono::milliseconds limit = {});
    void EndStep(const std::string& name, int number);
    // After a step: lets the events run until none has come for a short spell, at most as
    // long as Settle() does.
    void SettleStep();
    void GrabAs(int number, const std::string& step);
    void CheckFaults();
    void CheckModalTexts();

    std::string m_scenario;
    Options m_options;
    std::unique_ptr<State> m_p;
};

// Modal answers for a walk through the windows: dialogs shown, handed to visit, then
// cancelled; message boxes answered No, else Cancel, else OK; menus left without a choice;
// file choosers cancelled. Until the returned object goes.
class WalkingAnswers {
public:
    explicit WalkingAnswers(std::function<void(QWidget& dialog, const qx::ui::ModalRequest& request)> visit);
    ~WalkingAnswers();
    WalkingAnswers(const WalkingAnswers&) = delete;
    WalkingAnswers& operator=(const WalkingAnswers&) = delete;
};

// A message box text that shows a text id instead of a text: empty, only digits, an
// "IDS_"-like name or an argument left unfilled ("%1", "{0}").
bool IsRawTextId(const std::string& text);

}  // namespace qx::workflow
