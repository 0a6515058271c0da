/*
 * Runs the program inside the test process against a simulated controller and drives it with mouse
 * and key events as a user would. An action looks up its widget by a Control, opens a step, sends
 * the input and closes the step, which lets events run, checks message boxes and faults, and saves
 * a numbered grab. A watchdog thread ends the process when the outermost step overruns, and
 * another thread writes the grabs. The constructor prepares the simulator and the files, Start
 * brings up the program, and Stop ends it but leaves the simulator, so that Start can follow
 * again. Answers to modal windows are queued before the action that opens them.
 */
#include "tests/workflows/Rig.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>
#include <tuple>
#include <utility>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/program/Program.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/access/CPasswordDlg.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/MessageSink.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "diagramview/Canvas.h"
#include "platform/process/Process.h"
#include "platform/sys/Faults.h"
#include "platform/sys/IniProfile.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/IdDialog.h"
#include "server/connection/DefaultDatabase.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/KnownGaps.h"

namespace qx::workflow {

namespace fs = std::filesystem;

namespace {

// Removes the mnemonic marks, so that a button's "&OK" is found as "OK". Callers pass both sides
// of a comparison through here, the text wanted and the text shown.
QString Plain(QString text)
{
    text.remove('&');
    return text.trimmed();
}

// Makes a file name part, byte by byte: "type-a b" becomes "type-a-b", and a two-byte UTF-8 letter
// becomes two dashes. Names that agree in their first 60 bytes end up equal; for grabs the step
// number in front keeps them apart.
std::string Sanitised(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '-';
    }
    return out.substr(0, 60);
}

// Accepts the full class name or its last part after a scope: "CPasswordDlg" fits
// "ns::CPasswordDlg" but not "MyCPasswordDlg", because the character before it must be a colon.
// The walk starts at the widget itself and goes on past window borders, so a control in a tool
// window owned by a dialog counts as being in that dialog too.
bool InWindowOfClass(const QWidget& widget, const std::string& name)
{
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        const std::string cls = ClassName(*w);
        if (cls == name || (cls.size() > name.size() && cls.compare(cls.size() - name.size(), name.size(), name) == 0 &&
                            cls[cls.size() - name.size() - 1] == ':'))
            return true;
    }
    return false;
}

// The texts a control shows.
std::vector<QString> ShownTexts(const QWidget& widget)
{
    std::vector<QString> texts;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        texts.push_back(button->text());
    else if (const auto* label = qobject_cast<const QLabel*>(&widget))
        texts.push_back(label->text());
    else if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        texts.push_back(group->title());
    // A tool tip counts as shown text, so a button with only an icon can be found by it.
    if (!widget.toolTip().isEmpty())
        texts.push_back(widget.toolTip());
    return texts;
}

// The windows shown now, in the order they are drawn into a grab: the main window first,
// then tool windows, then dialogs, the modal one and pop-ups last.
std::vector<QWidget*> ShownWindows()
{
    // Each window goes into the first group that fits, and the groups are joined at the end.
    // Within a group the order of TopLevelWindows stays, which keeps overlaps in a grab the same
    // from run to run.
    std::vector<QWidget*> first, middle, dialogs, last;
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* top : TopLevelWindows()) {
        if (!top->isVisible() || top->windowType() == Qt::ToolTip || top->windowType() == Qt::Desktop)
            continue;
        if (top == CQuorvantixUIDlg::GetMainWindow())
            first.push_back(top);
        else if (top == modal || top->isModal() || top->windowType() == Qt::Popup)
            last.push_back(top);
        else if (top->windowType() == Qt::Dialog)
            dialogs.push_back(top);  // a dialog opens over the editor's floating tool bars
        else
            middle.push_back(top);
    }
    first.insert(first.end(), middle.begin(), middle.end());
    first.insert(first.end(), dialogs.begin(), dialogs.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

}  // namespace

// A pixel is dark when its brightest channel is below 128: (100,100,100) counts, while pure red
// (255,0,0) does not.
int DarkPixels(const QImage& grab)
{
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            dark += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 128;
        }
    return dark;
}

// typeid on the reference gives the class of the real object, also for a subclass without
// Q_OBJECT, for which Qt's meta object would name the base class.
std::string ClassName(const QWidget& widget)
{
    return qx::platform::ReadableTypeName(typeid(widget).name());
}

// Qt promises no order for its list, so the windows are sorted by class, title and object name.
// The first part of the key is false for the main window, and false sorts before true, so that one
// leads. Windows with equal keys keep Qt's order.
std::vector<QWidget*> TopLevelWindows()
{
    const QWidgetList listed = QApplication::topLevelWidgets();
    std::vector<QWidget*> windows(listed.begin(), listed.end());
    const QWidget* main = CQuorvantixUIDlg::GetMainWindow();
    const auto key = [main](const QWidget* w) {
        return std::make_tuple(w != main, ClassName(*w), w->windowTitle().toStdString(), w->objectName().toStdString());
    };
    std::stable_sort(windows.begin(), windows.end(), [&](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
    return windows;
}

std::string BuildFolder()
{
    return (fs::path(qx::platform::GetExecutableDirectory()) / QX_WORKFLOW_BUILD_FROM_TESTS).lexically_normal().string();
}

// A run on X11 gets a folder of its own, so that its grabs and those of another platform do not
// overwrite each other.
std::string GrabRoot()
{
    const std::string platform = QGuiApplication::platformName().toStdString();
    return BuildFolder() + "/grabs/workflows" + (platform == "xcb" ? "-x11" : "");
}

namespace {

// The grab writer: one thread, a short queue, and the paths it could not write.
class GrabWriter {
public:
    // Run leaves its loop only when the queue is empty, so images still waiting are written before
    // the join returns. The lock is given up before the join because the thread needs it to see
    // m_end.
    ~GrabWriter()
    {
        {
            std::lock_guard lock(m_lock);
            m_end = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // The writing thread starts with the first image, so a process that grabs nothing never has
    // one.
    void Save(QImage image, std::string path)
    {
        constexpr std::size_t kMostWaiting = 3;
        std::unique_lock lock(m_lock);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        // The caller blocks while three images wait. This bounds the memory when encoding is
        // slower than grabbing: with the one being written, at most four images are held here.
        m_room.wait(lock, [this] { return m_queue.size() < kMostWaiting; });
        m_queue.emplace_back(std::move(image), std::move(path));
        m_wake.notify_all();
    }

    // The paths not written since the last call.
    std::vector<std::string> Flush()
    {
        // An empty queue is not enough, because the last image leaves it before it is saved;
        // m_busy covers that time. The failed paths are handed over and the list is emptied, so
        // each failure is reported once.
        std::unique_lock lock(m_lock);
        m_room.wait(lock, [this] { return m_queue.empty() && !m_busy; });
        return std::exchange(m_failed, {});
    }

private:
    void Run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_end || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            auto [image, path] = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            // The image is encoded without the lock, so that Save can queue the next one
            // meanwhile. Everything else the two threads share is touched under the lock.
            lock.unlock();
            const bool written = image.save(QString::fromStdString(path), "PNG", kGrabPngQuality);
            lock.lock();
            m_busy = false;
            if (!written)
                m_failed.push_back(path);
            // Save may be waiting for room and Flush for an idle writer, both on this one
            // condition, so all waiters are woken, and only after m_busy and m_failed are up to
            // date.
            m_room.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_room;
    std::deque<std::pair<QImage, std::string>> m_queue;
    std::vector<std::string> m_failed;
    bool m_busy = false;
    bool m_end = false;
    std::thread m_thread;
};

// One writer serves all rigs of the process. It is made on first use and finishes its queue when
// the process ends normally; the watchdog's _exit skips that, so the last grabs may be missing
// after a hang.
GrabWriter& Writer()
{
    static GrabWriter writer;
    return writer;
}

}  // namespace

void SaveGrab(QImage image, std::string path)
{
    Writer().Save(std::move(image), std::move(path));
}

// Failures gather on the writer's thread and are reported here on the caller's. Since ~Rig calls
// this, they land in the test that made the grab.
void FlushGrabs()
{
    for (const std::string& path : Writer().Flush())
        ADD_FAILURE() << "the grab " << path << " could not be written";
}

// True for a blank text, a bare number such as "#1234", a resource name such as "IDS_OPEN" and an
// unfilled placeholder such as "%1" or "{0}". The number must be the whole text, so "Job 12 done"
// passes as a real message.
bool IsRawTextId(const std::string& text)
{
    static const std::regex raw(R"(^\s*#?\d+\s*$|\b(IDS|IDP|IDC|IDD)_[A-Z0-9_]+|%[1-9]|\{[0-9]\})");
    return text.find_first_not_of(" \t\r\n") == std::string::npos || std::regex_search(text, raw);
}

// --- controls --------------------------------------------------------------------------------------

Control Control::Id(int id)
{
    // Zero stands for "no id": FindAll and Describe then go by the text, so a control whose id is
    // 0 cannot be looked up this way.
    Control c;
    c.m_id = id;
    return c;
}

// A missing catalogue text fails the test here, where the number is still known. Otherwise the
// search would go on for widgets that show an empty text.
Control Control::TextId(int textId)
{
    Control c;
    c.m_text = qx::platform::TextCatalog::Instance().GetText(textId);
    if (c.m_text.empty())
        ADD_FAILURE() << "no catalogue text " << textId;
    return c;
}

Control Control::Text(std::string text)
{
    Control c;
    c.m_text = std::move(text);
    return c;
}

// Returns a narrowed copy and leaves the original as it was. Naming both a class and a window
// makes both conditions hold in FindAll.
Control Control::In(std::string windowClass) const
{
    Control c = *this;
    c.m_windowClass = std::move(windowClass);
    return c;
}

Control Control::In(QWidget* window) const
{
    Control c = *this;
    c.m_pWindow = window;
    return c;
}

// Besides failure messages, the default step names use this text, so it also shows up in the file
// names of grabs.
std::string Control::Describe() const
{
    std::string what = m_id != 0 ? "control " + std::to_string(m_id) : "\"" + m_text + "\"";
    if (!m_windowClass.empty())
        what += " in " + m_windowClass;
    if (m_pWindow)
        what += " in " + ClassName(*m_pWindow);
    return what;
}

// Collects the visible, enabled widgets that match the id or the text and lie in the window asked
// for. Each shown window is searched with only those children that belong to it, so a widget of a
// nested window is not counted twice. Find and Query need exactly one match, so a double count
// would look like an ambiguous control.
std::vector<QWidget*> Control::FindAll() const
{
    const QString id = QString::number(m_id);
    const QString text = Plain(QString::fromStdString(m_text));
    std::vector<QWidget*> found;
    auto consider = [&](QWidget* w) {
        if (!w->isVisible() || !w->isEnabled())
            return;
        if (m_id != 0) {
            if (w->objectName() != id)
                return;
        } else {
            bool shows = false;
            for (const QString& shown : ShownTexts(*w))
                shows = shows || Plain(shown) == text;
            if (!shows)
                return;
        }
        if (!m_windowClass.empty() && !InWindowOfClass(*w, m_windowClass))
            return;
        // The window itself may be the match. isAncestorOf stays within one window, so a control
        // of a dialog opened over m_pWindow does not count as its own.
        if (m_pWindow && w != m_pWindow && !m_pWindow->isAncestorOf(w))
            return;
        found.push_back(w);
    };
    for (QWidget* top : ShownWindows()) {
        consider(top);
        // A tool window inside another window's tree is a window of its own, seen on its own.
        for (QWidget* child : top->findChildren<QWidget*>())
            if (child->window() == top)
                consider(child);
    }
    // A modal window in front takes the input: its controls are the ones meant.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && found.size() > 1) {
        std::vector<QWidget*> inModal;
        for (QWidget* w : found)
            if (w == modal || modal->isAncestorOf(w))
                inModal.push_back(w);
        // Two "OK" buttons, one in the main window and one in the modal dialog, come down to the
        // dialog's. If none of the matches is in the modal window, all stay and Find reports the
        // ambiguity.
        if (!inModal.empty())
            found = inModal;
    }
    return found;
}

// --- the rig's state -------------------------------------------------------------------------------

struct Rig::State {
    // Declared first and so destroyed last: the simulator and the program go before the home whose
    // folders they use.
    qx::test::TestHome home;
    std::unique_ptr<qx::sim::CtrlSim> sim;
    int remotePort = 0;
    // Stays empty when the options ask for no PC database.
    std::string pcFile;
    std::string previousFolder;
    std::unique_ptr<CQuorvantixUIApp> app;
    std::mutex faultsLock;
    std::vector<std::string> faults;
    // Index of the first line in faults that CheckFaults has not judged yet.
    std::size_t faultsSeen = 0;
    std::set<std::string> expectedFaults;
    // Known gaps already printed, so that a gap met in many steps gives one line per rig.
    std::set<std::string> gapsNoted;
    qx::platform::FaultWatcher previousWatcher;
    // Index of the first entry in the ModalHost log that CheckModalTexts has not looked at yet.
    std::size_t modalsSeen = 0;
    // Numbers steps and grabs alike. It goes on across a Restart, so the second run's grabs do not
    // overwrite those of the first.
    int step = 0;
    std::string grabFolder;

    // The watchdog: a step that does not come back within the limit ends the program.
    std::mutex watchLock;
    std::condition_variable watchWake;
    bool watchEnd = false;
    bool armed = false;
    // Counts steps open inside each other, as when a dialog's answer clicks and types while the
    // step that opened the dialog still runs. Guarded by watchLock, like the other fields the
    // watchdog reads.
    int depth = 0;
    std::string stepName;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds limit{};
    std::thread watchdog;
};

// Sets up what the program finds outside itself; the program comes with Start. If the simulator
// does not start, sim stays null, and Start returns false because of it.
Rig::Rig(std::string scenario, Options options)
    : m_scenario(std::move(scenario)), m_options(std::move(options)), m_p(std::make_unique<State>())
{
    qx::ui::ModalHost::Reset();
    m_p->grabFolder = GrabRoot() + "/" + Sanitised(m_scenario);
    std::error_code ignored;
    // The folder then holds this run's grabs only. Two scenarios whose names are equal after
    // Sanitised would share a folder and clear each other's grabs, so names must differ there too.
    fs::remove_all(m_p->grabFolder, ignored);
    fs::create_directories(m_p->grabFolder, ignored);

    // The watcher only stores the line, and CheckFaults judges it later on the test's thread; the
    // lock lets lines come from other threads. It holds a bare pointer to the state, so ~Rig must
    // put the previous watcher back before the state goes.
    m_p->previousWatcher = qx::platform::SetFaultWatcher([state = m_p.get()](const std::string& line) {
        std::lock_guard lock(state->faultsLock);
        state->faults.push_back(line);
    });
    m_p->watchdog = std::thread([state = m_p.get()] {
        std::unique_lock lock(state->watchLock);
        while (!state->watchEnd) {
            if (state->armed && std::chrono::steady_clock::now() >= state->deadline) {
                std::fprintf(stderr, "workflow: step \"%s\" did not come back within %lld ms: the program hangs\n",
                             state->stepName.c_str(), static_cast<long long>(state->limit.count()));
                std::fflush(stderr);
                // Ends the process without destructors or exit handlers, because those could wait
                // for the very thread that hangs.
                _exit(124);
            }
            // EndStep clears armed without waking this thread. It then wakes at the old deadline,
            // finds nothing armed and sleeps on without a limit. BeginStep does wake it, because
            // the new deadline may be earlier than the one it sleeps towards.
            if (state->armed)
                state->watchWake.wait_until(lock, state->deadline);
            else
                state->watchWake.wait(lock);
        }
    });

    std::string error;
    m_p->sim = qx::test::StartSimulator(m_p->home.Path() + "/controller", error);
    if (!m_p->sim) {
        ADD_FAILURE() << "the controller simulator: " << error;
        return;
    }
    // Filled before the program starts, so that its first connection already finds this content.
    if (m_options.fillController)
        m_p->sim->WithController([&](qx::sim::SimController& controller) {
            m_options.fillController(controller.Database());
            controller.DatabaseChanged();
        });
    m_p->remotePort = qx::test::FreeLoopbackPort();
    // Needs the running simulator's address and the chosen port, so it comes after both.
    qx::test::WriteFirstRunFiles(m_p->home, m_p->sim->Address(), m_p->remotePort);
    if (m_options.pcDatabase) {
        fs::create_directories(m_p->home.Path() + "/data/line");
        m_p->pcFile = m_p->home.Path() + "/data/line/line.gz";
        CPerDatabase database;
        // The default content goes in first, and fillPc then works on top of it.
        qx::FillDefaultDatabase(database);
        if (m_options.fillPc)
            m_options.fillPc(database);
        if (!CDBFile::WriteDatabase(database, m_p->pcFile, false))
            ADD_FAILURE() << "the PC database file " << m_p->pcFile << " could not be written";
        // A program used before: its last database file is opened at start-up.
        qx::platform::IniProfile profile(m_p->home.ProfilePath());
        profile.WriteProfileString("LastRecentFiles", "FileLeft1", m_p->pcFile);
        profile.WriteProfileString("LastSelection", "ConnectionLeft", m_p->pcFile);
    }
}

// The program stops first, while the simulator, the fault watcher and the watchdog are still there
// for it. The watchdog is joined next, since it reads the state, and the previous fault watcher
// returns before the state is destroyed.
Rig::~Rig()
{
    Stop();
    FlushGrabs();
    {
        std::lock_guard lock(m_p->watchLock);
        m_p->watchEnd = true;
    }
    m_p->watchWake.notify_all();
    if (m_p->watchdog.joinable())
        m_p->watchdog.join();
    if (m_p->sim)
        m_p->sim->Stop();
    qx::platform::SetFaultWatcher(std::move(m_p->previousWatcher));
    // An answer left over means that a modal window the test counted on never opened.
    if (qx::ui::ModalHost::PendingAnswers() != 0)
        ADD_FAILURE() << m_scenario << ": " << qx::ui::ModalHost::PendingAnswers() << " answers left unused";
    qx::ui::ModalHost::SetResponder(nullptr);
    qx::ui::ModalHost::Reset();
}

// Enters the home's work folder, queues the answers that the start itself needs, and starts the
// program. False means that there is no simulator or no program. A database that does not come
// online in time is recorded as a failure, but the result is still true.
bool Rig::Start()
{
    if (!m_p->sim)
        return false;
    char buffer[4096];
    m_p->previousFolder = getcwd(buffer, sizeof buffer) ? buffer : "";
    if (chdir(m_p->home.Work().c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << m_p->home.Work();
    // The first start's database chooser comes before what the test queued: none, the
    // controller's database serves.
    if (!m_options.pcDatabase)
        qx::ui::ModalHost::ExpectFirst(qx::ui::ModalAnswer{2, {}, {}});
    // The log-in comes before the main window, so before the chooser too. The dialog shows
    // the level it opened for a while and ends by itself.
    if (m_options.logIn) {
        qx::ui::ModalAnswer logIn;
        logIn.result = 1;
        // Runs while the log-in dialog is open, inside the "start" step. The steps of Type and
        // Click are nested there and so run on its time, not on limits of their own. With an empty
        // text, OK is clicked without typing.
        logIn.drive = [this, text = *m_options.logIn](QWidget& dialog) {
            if (!text.empty())
                Type(Control::Id(CPasswordDlg::IDC_PASSWORD).In(&dialog), text, "log-in-typed");
            Click(Control::Text("OK").In(&dialog), "log-in");
            WaitUntil([&dialog] { return !dialog.isVisible(); }, "the log-in shows the level and ends", 10s);
        };
        qx::ui::ModalHost::ExpectFirst(std::move(logIn));
    }
    // The start-up (connection, database) has a limit of its own.
    const int number = BeginStep("start", 60s);
    CQuorvantixUIApp::Options options;
    options.programFolder = BuildFolder() + "/bin";
    options.arguments = m_options.arguments;
    options.leaveUnfilled = m_options.leaveUnfilled;
    options.batchLimit = 2s;
    m_p->app = qx::program::Start(options);
    if (!m_p->app) {
        // Closes the step on this way out as well, so that the depth returns to 0 and the watchdog
        // is disarmed.
        EndStep("start", number);
        ADD_FAILURE() << "the program did not start";
        return false;
    }
    if (m_options.waitOnline) {
        const bool file = m_options.pcDatabase;
        // The client is fetched anew in each round, because it may not exist yet when the waiting
        // begins. With a PC database an open database is enough; otherwise the client must be
        // online.
        WaitUntil([file] {
            CDatabaseClient* client = CDatabaseClient::GetInstance();
            return client && (file ? client->GetDatabase() != nullptr : client->IsOnline());
        }, file ? "the PC's database file open" : "the controller's database online", 20s);
    }
    EndStep("start", number);
    return true;
}

void Rig::Stop()
{
    // Makes a second call harmless, as when ~Rig follows an explicit Stop or a Start that failed.
    if (!m_p->app)
        return;
    // This step is not closed with EndStep, which would settle and grab a program that is gone.
    // The block further down disarms the watchdog and sets the depth to 0 instead.
    BeginStep("exit");
    // The program ends as SIGTERM ends it: a question on the way out takes the cautious answer.
    qx::ui::ModalHost::SetResponder([](const qx::ui::ModalRequest& request) {
        qx::ui::ModalAnswer answer;
        answer.result = qx::ui::ModalHost::CautiousAnswer(request);
        return answer;
    });
    if (CQuorvantixUIDlg* main = m_p->app->GetMainWindow())
        main->CloseWithoutQuestions();
    m_p->app->ExitInstance();
    m_p->app.reset();
    // The cautious answers are for the exit only. Left in place, they would still be set when
    // Restart starts the program again.
    qx::ui::ModalHost::SetResponder(nullptr);
    {
        std::lock_guard lock(m_p->watchLock);
        m_p->armed = false;
        m_p->depth = 0;
    }
    // Message boxes and faults that came up during the exit are judged too, as no later step would
    // look at them.
    CheckModalTexts();
    CheckFaults();
    if (!m_p->previousFolder.empty() && chdir(m_p->previousFolder.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << m_p->previousFolder;
}

// The home, the port and the simulator stay, so the second run meets what the first one left. The
// flag changes which start-up answer is queued and what Start waits for; the database file itself
// is written only by the constructor.
bool Rig::Restart(bool withDatabaseFile, const std::function<void()>& whileStopped)
{
    Stop();
    if (whileStopped)
        whileStopped();
    m_options.pcDatabase = withDatabaseFile;
    return Start();
}

int Rig::RemotePort() const
{
    return m_p->remotePort;
}

// --- steps ------------------------------------------------------------------------------------------

int Rig::BeginStep(const std::string& name, std::chrono::milliseconds limit)
{
    // Nested steps take a number too, so their grabs sort in the order in which the steps began.
    const int number = ++m_p->step;
    if (std::getenv("QX_WORKFLOW_TRACE"))
        std::fprintf(stderr, "workflow: step %d %s\n", number, name.c_str());
    std::lock_guard lock(m_p->watchLock);
    if (m_p->depth++ == 0) {
        m_p->stepName = std::to_string(number) + " " + name;
        // The larger limit counts: with a stepLimit of 10 s the start still gets its 60 s, and
        // with 90 s it gets 90 s. Only the outermost step sets the name and the deadline, and
        // nested ones leave both alone.
        m_p->limit = std::max(limit, m_options.stepLimit);
        m_p->deadline = std::chrono::steady_clock::now() + m_p->limit;
        m_p->armed = true;
        m_p->watchWake.notify_all();
    }
    return number;
}

// Settling still runs under the watchdog, since a hang can show up in the events that the input
// set off. The grab comes last and so shows the state after them.
void Rig::EndStep(const std::string& name, int number)
{
    SettleStep();
    {
        // The test for a positive depth keeps the count from going below 0 when Stop has already
        // reset it.
        std::lock_guard lock(m_p->watchLock);
        if (m_p->depth > 0 && --m_p->depth == 0)
            m_p->armed = false;
    }
    // Must come before CheckFaults: a message box with a raw text id is reported as a fault, and
    // this order charges it to the step that showed it.
    CheckModalTexts();
    CheckFaults();
    GrabAs(number, name);
}

// Takes a number of its own but neither settles nor checks; callers such as AsRemoteClient settle
// first.
void Rig::Grab(const std::string& step)
{
    GrabAs(++m_p->step, step);
}

// Paints the windows into one image that covers them all, cut to the primary screen. With the area
// starting at (100,50), a dialog at (300,200) is drawn at (200,150). Each widget renders itself,
// so a window of another program in front does not show, and gaps stay dark grey. With no window
// on the screen no file is written.
void Rig::GrabAs(int number, const std::string& step)
{
    const std::vector<QWidget*> windows = ShownWindows();
    if (windows.empty())
        return;
    QRect area;
    for (QWidget* w : windows)
        area = area.united(w->geometry());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        area = area.intersected(screen->geometry());
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    {
        QPainter painter(&image);
        for (QWidget* w : windows)
            painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    SaveGrab(std::move(image), m_p->grabFolder + "/" + digits + "-" + Sanitised(step) + ".png");
}

// Runs events for the whole time given, and at least one round even for a time of zero.
// SettleStep, in contrast, ends early when things are quiet.
void Rig::Settle(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        qx::ui::MessageHub::Instance().ServeSends();
    } while (timer.elapsed() < time.count());
}

void Rig::SettleStep()
{
    // What a step sets off (posted messages, sends of the program's workers, replies on its
    // sockets) comes as events; a quiet spell means it is done. A step whose work goes on
    // longer is grabbed after the longest settle, as before, and checked with WaitUntil.
    constexpr qint64 kQuietMs = 15;
    constexpr qint64 kMostMs = 50;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer timer;
    timer.start();
    qint64 lastEvent = 0;
    // If the last event came after 4 ms, the loop ends at about 19 ms. A program whose timers keep
    // firing never gets quiet, and for it the cap of 50 ms ends the loop.
    while (timer.elapsed() < kMostMs && timer.elapsed() - lastEvent < kQuietMs) {
        qx::ui::MessageHub::Instance().ServeSends();
        // The dispatcher is asked directly because it tells whether anything was handled, which
        // QCoreApplication::processEvents does not.
        if (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents))
            lastEvent = timer.elapsed();
        else
            std::this_thread::sleep_for(1ms);
    }
}

// The condition is tested before the clock, so one that holds already costs no time, and one that
// comes true in the last round still counts. It runs on the calling thread between rounds of
// events and may look at widgets. Outside a step the watchdog is not armed, so a limit longer than
// a step's is possible there; inside one, the step's deadline still applies.
bool Rig::WaitUntil(const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) {
            ADD_FAILURE() << m_scenario << ": waited " << limit.count() << " ms for " << what;
            return false;
        }
        Settle(10ms);
    }
    return true;
}

// The quiet counterpart of Find: no match and several matches both give null without failing the
// test, so it can be used inside a WaitUntil condition.
QWidget* Rig::Query(const Control& control) const
{
    const std::vector<QWidget*> found = control.FindAll();
    return found.size() == 1 ? found.front() : nullptr;
}

// Exactly one match is accepted. Several matches fail the test with a list of where they are,
// rather than letting an arbitrary one take the input.
QWidget* Rig::Find(const Control& control) const
{
    const std::vector<QWidget*> found = control.FindAll();
    if (found.size() == 1)
        return found.front();
    if (found.empty()) {
        ADD_FAILURE() << m_scenario << ": no visible, enabled " << control.Describe();
        return nullptr;
    }
    std::string where;
    for (QWidget* w : found)
        where += "\n  " + ClassName(*w) + " in " + ClassName(*w->window());
    ADD_FAILURE() << m_scenario << ": " << found.size() << " controls match " << control.Describe() << ":" << where;
    return nullptr;
}

namespace {

// The window and its point for a point of a widget; null when the widget is covered there
// by a window or control that is not its own.
// A click into a window makes it the active one, as a window manager's click-to-focus does
// (neither the offscreen platform nor a bare X server has one): a text edited in another
// window loses its focus then. Bounded; without the activation the click goes on.
void Activate(QWindow& window)
{
    // A hidden window does not get the focus, so waiting for it would only use up the half second.
    if (QGuiApplication::focusWindow() == &window || !window.isVisible())
        return;
    window.requestActivate();
    QElapsedTimer timer;
    timer.start();
    while (QGuiApplication::focusWindow() != &window && timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Maps the point into the widget's top-level window and activates that window. The text in covered
// is set only when something is in the way and is otherwise left alone, so one string can collect
// the result of several calls, as Drag does for its two ends.
QWindow* WindowPoint(QWidget* widget, QPoint at, QPoint& inWindow, std::string& covered)
{
    QWidget* top = widget->window();
    // A widget has a native window only once it has been created for it. Without one the result is
    // null, and callers send no input.
    QWindow* window = top->windowHandle();
    inWindow = widget->mapTo(top, at);
    if (!window)
        return nullptr;
    Activate(*window);
    // childAt gives the innermost child at the point. It is fine when it is the widget, a part of
    // it or a container around it; a sibling on top is not. Only children of the same window are
    // looked at.
    QWidget* hit = top->childAt(inWindow);
    if (hit && hit != widget && !widget->isAncestorOf(hit) && !hit->isAncestorOf(widget))
        covered = ClassName(*hit) + " \"" + hit->objectName().toStdString() + "\"";
    return window;
}

}  // namespace

// A null widget ends the call quietly, so that a canvas lookup that has already recorded its
// failure can be passed straight in.
void Rig::ClickAt(QWidget* widget, QPoint at, const std::string& step, Qt::MouseButton button)
{
    if (!widget)
        return;
    const int number = BeginStep(step);
    QPoint point;
    std::string covered;
    QWindow* window = WindowPoint(widget, at, point, covered);
    if (!covered.empty())
        ADD_FAILURE() << m_scenario << ": " << step << ": " << ClassName(*widget) << " is covered by " << covered;
    // The click goes to the window and not to the widget, so Qt finds the receiver itself, as it
    // does for a real mouse. After it the widget is not used again, because the click may have
    // closed its dialog.
    if (window)
        QTest::mouseClick(window, button, Qt::NoModifier, point);
    EndStep(step, number);
}

void Rig::Click(const Control& control, const std::string& step)
{
    QWidget* widget = Find(control);
    if (!widget)
        return;
    ClickAt(widget, widget->rect().center(), step.empty() ? "click-" + control.Describe() : step);
}

void Rig::DoubleClick(const Control& control, const std::string& step)
{
    QWidget* widget = Find(control);
    if (!widget)
        return;
    const std::string name = step.empty() ? "double-click-" + control.Describe() : step;
    const int number = BeginStep(name);
    QPoint point;
    std::string covered;
    if (QWindow* window = WindowPoint(widget, widget->rect().center(), point, covered))
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
    EndStep(name, number);
}

void Rig::Type(const Control& control, const std::string& text, const std::string& step)
{
    QWidget* widget = Find(control);
    if (!widget)
        return;
    const std::string name = step.empty() ? "type-" + text : step;
    const int number = BeginStep(name);
    // The focus comes with the reason a mouse click would give, so that code reacting to the
    // reason behaves as for a user who clicked into the field. The keys then go straight to the
    // widget.
    widget->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(widget, QString::fromStdString(text));
    EndStep(name, number);
}

// Types into whatever has the focus, so it also shows where the program itself put the focus. No
// focus at all is a failure.
void Rig::Type(const std::string& text, const std::string& step)
{
    const std::string name = step.empty() ? "type-" + text : step;
    const int number = BeginStep(name);
    QWidget* target = QApplication::focusWidget();
    if (!target)
        ADD_FAILURE() << m_scenario << ": no widget has the focus to type \"" << text << "\" into";
    else {
        if (std::getenv("QX_WORKFLOW_TRACE"))
            std::fprintf(stderr, "workflow: typing into %s \"%s\"\n", ClassName(*target).c_str(),
                         target->objectName().toStdString().c_str());
        QTest::keyClicks(target, QString::fromStdString(text));
    }
    EndStep(name, number);
}

void Rig::Key(int key, Qt::KeyboardModifiers modifiers, const std::string& step)
{
    const std::string name = step.empty() ? "key-" + QKeySequence(key | int(modifiers)).toString().toStdString() : step;
    const int number = BeginStep(name);
    // Keys go to the focus widget. Without one they go to the modal window, then to the active
    // window, and at last to the main window, so that a shortcut still reaches the program.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (!target)
        target = &Main();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    EndStep(name, number);
}

// Sends the key to the widget named, whatever has the focus; its window is activated first.
void Rig::KeyTo(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, const std::string& step)
{
    const std::string name = step.empty() ? "key-" + QKeySequence(key | int(modifiers)).toString().toStdString() : step;
    const int number = BeginStep(name);
    if (QWindow* window = widget.window()->windowHandle())
        Activate(*window);
    QTest::keyClick(&widget, static_cast<Qt::Key>(key), modifiers);
    EndStep(name, number);
}

void Rig::Drag(QWidget* widget, QPoint from, QPoint to, const std::string& step)
{
    if (!widget)
        return;
    const std::string name = step.empty() ? "drag" : step;
    const int number = BeginStep(name);
    QPoint start, end;
    std::string covered;
    QWindow* window = WindowPoint(widget, from, start, covered);
    WindowPoint(widget, to, end, covered);
    if (!covered.empty())
        ADD_FAILURE() << m_scenario << ": " << name << ": " << ClassName(*widget) << " is covered by " << covered;
    if (window) {
        QTest::mouseMove(window, start);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        // The pointer moves in eight even parts, so an 80 pixel drag is seen at 10, 20 and so on
        // up to 80. The last part is exactly the end point, where the button is then released.
        constexpr int kMoves = 8;
        for (int i = 1; i <= kMoves; ++i)
            QTest::mouseMove(window, start + (end - start) * i / kMoves);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    }
    EndStep(name, number);
}

// Both points are in millimetres and are turned into pixels before the drag starts. If the canvas
// is not shown, LayoutCanvas has recorded the failure and Drag does nothing.
void Rig::DragOnLayout(QPointF fromMm, QPointF toMm, const std::string& step)
{
    Drag(LayoutCanvas(), LayoutPoint(fromMm), LayoutPoint(toMm), step.empty() ? "drag-on-layout" : step);
}

void Rig::ClickOnLayout(QPointF atMm, const std::string& step)
{
    ClickAt(LayoutCanvas(), LayoutPoint(atMm), step.empty() ? "click-on-layout" : step);
}

void Rig::DoubleClickOnLayout(QPointF atMm, const std::string& step)
{
    QWidget* canvas = LayoutCanvas();
    if (!canvas)
        return;
    const std::string name = step.empty() ? "double-click-on-layout" : step;
    const int number = BeginStep(name);
    QPoint point;
    std::string covered;
    if (QWindow* window = WindowPoint(canvas, LayoutPoint(atMm), point, covered))
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
    EndStep(name, number);
}

// The event is handed to the widget directly, without the window in between. Qt counts delta in
// eighths of a degree, so 120 is one notch of an ordinary wheel and a negative value turns it
// towards the user.
void Rig::Wheel(QWidget* widget, QPoint at, int delta, Qt::KeyboardModifiers modifiers, const std::string& step)
{
    if (!widget)
        return;
    const std::string name = step.empty() ? "wheel" : step;
    const int number = BeginStep(name);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    EndStep(name, number);
}

void Rig::ContextMenu(QWidget* widget, QPoint at, const std::string& entry, const std::string& step)
{
    if (!widget)
        return;
    const std::string name = step.empty() ? "context-menu-" + entry : step;
    // Queued before the event is sent, because the menu opens and asks for its answer while
    // sendEvent is still running.
    AnswerMenu(entry);
    const int number = BeginStep(name);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    EndStep(name, number);
}

void Rig::Choose(const Control& control, const std::string& item, const std::string& step)
{
    auto* combo = qobject_cast<QComboBox*>(Find(control));
    if (!combo) {
        ADD_FAILURE() << m_scenario << ": " << control.Describe() << " is no combo box";
        return;
    }
    // Looked up before the step begins, so a missing item fails with the list still closed.
    const int index = combo->findText(QString::fromStdString(item));
    if (index < 0) {
        ADD_FAILURE() << m_scenario << ": " << control.Describe() << " has no item \"" << item << "\"";
        return;
    }
    const std::string name = step.empty() ? "choose-" + item : step;
    const int number = BeginStep(name);
    // The list is opened and the row clicked, rather than the index set in code, so that the
    // program gets the signals a user's choice causes.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->scrollTo(view->model()->index(index, combo->modelColumn()));
    // The position of the row is read only after the popup has had time to open and scroll; before
    // that the rectangle could be that of an earlier layout.
    Settle(20ms);
    const QRect rect = view->visualRect(view->model()->index(index, combo->modelColumn()));
    QPoint point;
    std::string covered;
    // The first index the click chose: the program may answer with another selection (an
    // entry that acts, as "< Neue Datenbankdatei >", gives way to what it made).
    int chosen = -1;
    const auto take = [&chosen](int i) {
        if (chosen < 0)
            chosen = i;
    };
    const QMetaObject::Connection changed = QObject::connect(combo, &QComboBox::currentIndexChanged, take);
    const QMetaObject::Connection activated = QObject::connect(combo, &QComboBox::activated, take);
    if (QWindow* window = WindowPoint(view->viewport(), rect.center(), point, covered))
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
    // The handlers write to a local variable, and the combo box outlives this call, so they must
    // be gone before the return.
    QObject::disconnect(changed);
    QObject::disconnect(activated);
    // Either sign is enough. If index 3 was clicked and the program moved on to 5, chosen is still
    // 3 and the choice counts.
    if (chosen != index && combo->currentIndex() != index)
        ADD_FAILURE() << m_scenario << ": choosing \"" << item << "\" left " << combo->currentText().toStdString();
    EndStep(name, number);
}

namespace {

// The view of a list, table or tree control; a hosted control (the file manager's trees)
// holds its view inside.
QAbstractItemView* ItemView(QWidget* found)
{
    auto* view = qobject_cast<QAbstractItemView*>(found);
    if (!view && found)
        for (QAbstractItemView* inner : found->findChildren<QAbstractItemView*>())
            if (inner->isVisible())
                return inner;
    return view;
}

QModelIndexList ItemsOf(QAbstractItemView& view, const std::string& item)
{
    // Looks through all branches for the whole text and stops at the first hit. The search stays
    // in the first column, so a text in another column of a table is not found.
    return view.model()->match(view.model()->index(0, 0), Qt::DisplayRole, QString::fromStdString(item), 1,
                               Qt::MatchExactly | Qt::MatchRecursive);
}

}  // namespace

// Asks the model and not the screen, so an item in a closed branch or scrolled out of sight counts
// as there.
bool Rig::HasItem(const Control& control, const std::string& item) const
{
    QAbstractItemView* view = ItemView(Query(control));
    return view && !ItemsOf(*view, item).isEmpty();
}

void Rig::Select(const Control& control, const std::string& item, bool doubleClick, const std::string& step)
{
    QAbstractItemView* view = ItemView(Find(control));
    if (!view) {
        ADD_FAILURE() << m_scenario << ": " << control.Describe() << " is no list, table or tree";
        return;
    }
    const QModelIndexList hits = ItemsOf(*view, item);
    if (hits.isEmpty()) {
        ADD_FAILURE() << m_scenario << ": " << control.Describe() << " has no item \"" << item << "\"";
        return;
    }
    const std::string name = step.empty() ? (doubleClick ? "double-click-" : "select-") + item : step;
    const int number = BeginStep(name);
    // Its branches opened, as the user opens them.
    if (auto* tree = qobject_cast<QTreeView*>(view))
        for (QModelIndex parent = hits.front().parent(); parent.isValid(); parent = parent.parent())
            tree->expand(parent);
    // The row must be in view and laid out before its rectangle is read, hence the scroll and the
    // short settle before the click.
    view->scrollTo(hits.front());
    Settle(10ms);
    const QPoint at = view->visualRect(hits.front()).center();
    QPoint point;
    std::string covered;
    if (QWindow* window = WindowPoint(view->viewport(), at, point, covered)) {
        if (doubleClick)
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
    }
    EndStep(name, number);
}

void Rig::Tab(int number)
{
    // Slot 0 is a filler, so that the page number is the index: Tab(2) clicks the operator's page.
    static constexpr int kIds[] = {0, qx::shell::ID_TAB_FILE, qx::shell::ID_TAB_OPERATOR, qx::shell::ID_TAB_LAYOUT,
                                   qx::shell::ID_TAB_CONFIG};
    if (number < 1 || number > 4) {
        ADD_FAILURE() << "no tab " << number;
        return;
    }
    Click(Control::Id(kIds[number]).In(&Main()), "tab-" + std::to_string(number));
}

// --- modals -----------------------------------------------------------------------------------------

void Rig::Answer(int result)
{
    qx::ui::ModalHost::Expect(result);
}

// The function runs later, while the dialog is open, so whatever it captures by reference must
// live until then. Clicks and typing in it become nested steps of the action that opened the
// dialog.
void Rig::AnswerDialog(std::function<void(QWidget&)> drive, int result)
{
    qx::ui::ModalAnswer answer;
    answer.result = result;
    answer.drive = std::move(drive);
    qx::ui::ModalHost::Expect(std::move(answer));
}

void Rig::AnswerFile(const std::string& path)
{
    qx::ui::ModalAnswer answer;
    answer.result = 1;
    answer.path = path;
    qx::ui::ModalHost::Expect(std::move(answer));
}

void Rig::AnswerMenu(const std::string& entry)
{
    qx::ui::ModalAnswer answer;
    // The entry's id is not known when the answer is queued, so it is looked up when the menu
    // comes and its listing is at hand. The scenario's name is copied in for the failure message.
    answer.decide = [entry, scenario = m_scenario](const qx::ui::ModalRequest& request) {
        // The listing: "text=id;" per entry, "[grey]" after a greyed one's id.
        const std::string plain = Plain(QString::fromStdString(entry)).toStdString();
        std::size_t at = 0;
        const std::string& listing = request.text;
        // For "File{New=5;Exit=6[grey];}Help=7;" the parts are "File{New=5", "Exit=6[grey]" and
        // "}Help=7". What stands up to an opening brace and the closing braces in front are
        // dropped, leaving New with 5 and Help with 7; the greyed Exit is never chosen. A missing
        // entry fails the test and gives 0.
        while (at < listing.size()) {
            const std::size_t end = listing.find(';', at);
            const std::string item = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? listing.size() : end + 1;
            const std::size_t equals = item.rfind('=');
            if (equals == std::string::npos)
                continue;
            std::string text = item.substr(0, equals);
            if (const std::size_t brace = text.rfind('{'); brace != std::string::npos)
                text = text.substr(brace + 1);
            // The first entry after a popup's end follows its closing brace.
            text.erase(0, text.find_first_not_of('}'));
            if (Plain(QString::fromStdString(text)).toStdString() == plain &&
                item.find("[grey]") == std::string::npos)
                return std::atoi(item.c_str() + equals + 1);
        }
        ADD_FAILURE() << scenario << ": the menu has no enabled entry \"" << entry << "\": " << listing;
        return 0;
    };
    qx::ui::ModalHost::Expect(std::move(answer));
}

std::size_t Rig::PendingAnswers() const
{
    return qx::ui::ModalHost::PendingAnswers();
}

std::vector<qx::ui::ModalRequest> Rig::Modals() const
{
    return qx::ui::ModalHost::Log();
}

// --- the program ------------------------------------------------------------------------------------

CQuorvantixUIApp& Rig::App() const
{
    // Valid only between a successful Start and Stop, as there is no program object before or
    // after; the same holds for Main and the panels taken from it.
    return *m_p->app;
}

CQuorvantixUIDlg& Rig::Main() const
{
    return *m_p->app->GetMainWindow();
}

CQuorvantixFileDialog* Rig::Files() const
{
    // Null when the panel does not exist or is of another class, so callers must test the result;
    // the same goes for the editor and the configuration page.
    return dynamic_cast<CQuorvantixFileDialog*>(Main().GetFilePanel());
}

CLayoutEditGraphDialog* Rig::Editor() const
{
    return dynamic_cast<CLayoutEditGraphDialog*>(Main().GetLayoutPanel());
}

CConfigurationBaseDialog* Rig::Config() const
{
    return dynamic_cast<CConfigurationBaseDialog*>(Main().GetConfigPanel());
}

// Gives the canvas's viewport, the inner widget that receives the mouse and to which the pixels of
// LayoutPoint refer. The canvas must be visible, so a test opens the layout page with Tab(3)
// first.
QWidget* Rig::LayoutCanvas() const
{
    CLayoutEditGraphDialog* editor = Editor();
    auto* canvas = editor ? editor->findChild<qx::diagram::view::Canvas*>() : nullptr;
    if (!canvas || !canvas->isVisible()) {
        ADD_FAILURE() << m_scenario << ": the layout editor's canvas is not shown";
        return nullptr;
    }
    return canvas->viewport();
}

// At 10000 units per millimetre, (2.5, 1) is (25000, 10000) in the layout, which the viewport then
// maps to pixels. The result holds for the present view only, so it is worked out anew for each
// action.
QPoint Rig::LayoutPoint(QPointF mm) const
{
    CLayoutEditGraphDialog* editor = Editor();
    const CGraphViewport* viewport = editor ? editor->GetViewport() : nullptr;
    if (!viewport)
        return {};
    constexpr double kUnitsPerMm = 10000.0;
    return viewport->LPtoDPF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm).toPoint();
}

// --- what counts ------------------------------------------------------------------------------------

std::string Rig::PcDatabaseFile() const
{
    return m_p->pcFile;
}

// Reads the file from disk into a database of its own, which the caller owns, so changes the
// program has not saved yet are not in it. Null when the file cannot be read.
std::unique_ptr<CPerDatabase> Rig::ReadDatabaseFile(const std::string& path)
{
    auto database = std::make_unique<CPerDatabase>();
    std::string error;
    if (!CDBFile::ReadDatabase(*database, path, &error)) {
        ADD_FAILURE() << "the database file " << path << " cannot be read: " << error;
        return nullptr;
    }
    return database;
}

std::string Rig::Profile(const std::string& section, const std::string& key, const std::string& fallback) const
{
    qx::platform::IniProfile profile(m_p->home.ProfilePath());
    return profile.GetProfileString(section, key, fallback);
}

void Rig::WithController(const std::function<void(qx::sim::SimController&)>& look) const
{
    m_p->sim->WithController(look);
}

std::string Rig::TemplateText(CPerDatabase& database, const std::string& name)
{
    auto* text = dynamic_cast<CTemplate*>(database.GetEntry("Template", name.c_str()));
    return text && text->GetTemplateString() ? text->GetTemplateString() : "<none>";
}

std::string Rig::ControllerRecord() const
{
    return qx::test::RecordText(*m_p->sim);
}

qx::sim::CtrlSim& Rig::Sim() const
{
    return *m_p->sim;
}

void Rig::StopController()
{
    // The stopped object is kept, because StartControllerAgain takes the address from it.
    m_p->sim->Stop();
}

// Comes back with the same folder and the same address, the one written into the program's
// settings. The new simulator starts while the old object still exists, so StopController must
// have been called before. If the start fails, the old object stays in place.
bool Rig::StartControllerAgain()
{
    std::string error;
    const std::string address = m_p->sim->Address();
    auto sim = qx::test::StartSimulator(m_p->home.Path() + "/controller", error, 500, address);
    if (!sim) {
        ADD_FAILURE() << "the controller simulator did not come back on " << address << ": " << error;
        return false;
    }
    m_p->sim = std::move(sim);
    return true;
}

const qx::test::TestHome& Rig::Home() const
{
    return m_p->home;
}

// Lists hidden and disabled controls as well, marked as such, which helps to see why Find did not
// accept one. Controls without an object name are left out, and those of a nested window are not
// listed under the outer one.
std::string Rig::DescribeControls(QWidget* window)
{
    std::string out;
    const std::vector<QWidget*> windows = window ? std::vector<QWidget*>{window} : ShownWindows();
    for (QWidget* top : windows) {
        out += ClassName(*top) + " \"" + top->windowTitle().toStdString() + "\"\n";
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (w->window() != top || w->objectName().isEmpty())
                continue;
            std::string text;
            for (const QString& shown : ShownTexts(*w))
                text += " \"" + shown.toStdString() + "\"";
            out += "  " + w->objectName().toStdString() + " " + ClassName(*w) + (w->isVisible() ? "" : " hidden") +
                   (w->isEnabled() ? "" : " disabled") + text + "\n";
        }
    }
    return out;
}

// --- faults -----------------------------------------------------------------------------------------

void Rig::ExpectFault(std::string line)
{
    // The whole line must be equal, and it must be registered before the step that causes it ends,
    // since each fault is judged once. An expected fault that never comes does not fail the test.
    std::lock_guard lock(m_p->faultsLock);
    m_p->expectedFaults.insert(std::move(line));
}

// Leaves out the known gaps only; lines named with ExpectFault are still in the list.
std::vector<std::string> Rig::Faults() const
{
    std::lock_guard lock(m_p->faultsLock);
    std::vector<std::string> faults;
    for (const std::string& line : m_p->faults)
        if (KnownGaps().count(line) == 0)
            faults.push_back(line);
    return faults;
}

bool Rig::Holds(bool holds, const std::string& behaviour, const std::string& detail)
{
    // A gap of one platform only is listed under "<platform>: <behaviour>".
    auto known = KnownBehaviourGaps().find(behaviour);
    if (known == KnownBehaviourGaps().end())
        known = KnownBehaviourGaps().find(QGuiApplication::platformName().toStdString() + ": " + behaviour);
    if (known == KnownBehaviourGaps().end()) {
        if (!holds)
            ADD_FAILURE() << m_scenario << ": " << behaviour << " does not hold" << (detail.empty() ? "" : ": ") << detail;
    } else if (holds) {
        // A listed gap that has closed fails the test too, so that the list cannot go stale and
        // hide a later relapse.
        ADD_FAILURE() << m_scenario << ": " << behaviour << " holds now: its line in KnownBehaviourGaps is to go";
    } else {
        std::fprintf(stderr, "workflow: known gap: %s (%s)\n", behaviour.c_str(), known->second.c_str());
    }
    return holds;
}

void Rig::CheckFaults()
{
    // Gathered under the lock and reported after it, so that threads reporting faults do not wait
    // for the test output.
    std::vector<std::string> unexpected;
    {
        std::lock_guard lock(m_p->faultsLock);
        for (; m_p->faultsSeen < m_p->faults.size(); ++m_p->faultsSeen) {
            const std::string& line = m_p->faults[m_p->faultsSeen];
            if (m_p->expectedFaults.count(line) != 0)
                continue;
            if (const auto known = KnownGaps().find(line); known != KnownGaps().end()) {
                // insert tells whether the line is new to the set, so the note is printed the
                // first time only.
                if (m_p->gapsNoted.insert(line).second)
                    std::fprintf(stderr, "workflow: known gap: %s (%s)\n", line.c_str(), known->second.c_str());
                continue;
            }
            unexpected.push_back(line);
        }
    }
    for (const std::string& line : unexpected)
        ADD_FAILURE() << m_scenario << ", step " << m_p->stepName << ": " << line;
}

void Rig::CheckModalTexts()
{
    const std::vector<qx::ui::ModalRequest>& log = qx::ui::ModalHost::Log();
    // A log shorter than the index has been reset since the last look, so reading starts again
    // from its beginning.
    if (m_p->modalsSeen > log.size())
        m_p->modalsSeen = 0;
    static const bool trace = std::getenv("QX_WORKFLOW_TRACE") != nullptr;
    // Indexed by the number of the request's kind, so the order must follow ModalKind.
    static const char* const kKinds[] = {"dialog", "message box", "file chooser", "menu"};
    for (; m_p->modalsSeen < log.size(); ++m_p->modalsSeen) {
        const qx::ui::ModalRequest& request = log[m_p->modalsSeen];
        if (trace)
            std::fprintf(stderr, "workflow: step %s: %s \"%s\": %s\n", m_p->stepName.c_str(),
                         kKinds[static_cast<int>(request.kind)], request.caption.c_str(), request.text.c_str());
        // Reported as a fault and not as a test failure at once, so that ExpectFault and the known
        // gaps apply to it as well.
        if (request.kind == qx::ui::ModalKind::MessageBox && IsRawTextId(request.text))
            qx::platform::ReportFault("message box \"" + request.caption + "\" shows a raw text id: \"" +
                                      request.text + "\"");
    }
}

// --- walking answers --------------------------------------------------------------------------------

WalkingAnswers::WalkingAnswers(std::function<void(QWidget&, const qx::ui::ModalRequest&)> visit)
{
    // While the object lives, modal windows get an answer that declines where there is a choice,
    // and each dialog is shown to visit first. A test can so walk through the program without
    // queuing an answer for each window.
    qx::ui::ModalHost::SetResponder([visit = std::move(visit)](const qx::ui::ModalRequest& request) {
        qx::ui::ModalAnswer answer;
        switch (request.kind) {
        case qx::ui::ModalKind::Dialog:
            answer.result = 2;
            // The request is copied into the function, because that runs after the responder has
            // returned, when the reference may no longer be valid.
            answer.drive = [visit, request](QWidget& dialog) { visit(dialog, request); };
            break;
        case qx::ui::ModalKind::MessageBox:
            // The low four bits of the style tell which buttons the box has. A yes/no question
            // gets No, a box with only OK gets OK, and the others get Cancel.
            switch (request.style & 0xF) {
            case qx::kMsgYesNo:
            case qx::kMsgYesNoCancel:
                answer.result = qx::kMsgIdNo;
                break;
            case qx::kMsgOk:
                answer.result = qx::kMsgIdOk;
                break;
            default:
                answer.result = qx::kMsgIdCancel;
            }
            break;
        case qx::ui::ModalKind::FileChooser:
            answer.result = 2;
            break;
        case qx::ui::ModalKind::Menu:
            answer.result = 0;
            break;
        }
        return answer;
    });
}

// Clears the responder and does not bring an earlier one back, so two of these must not overlap:
// the end of the inner one would leave the outer one without effect.
WalkingAnswers::~WalkingAnswers()
{
    qx::ui::ModalHost::SetResponder(nullptr);
}

}  // namespace qx::workflow
