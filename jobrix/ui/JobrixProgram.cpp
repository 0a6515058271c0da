/*
 * Builds the job-control program out of its core, engine, shell and windows, and carries it from
 * loading to its end. The constructor wires the parts together, Load runs the shell's start and
 * tells whether the program still lives, and Show follows a successful Load. Closing, session end
 * and signals lead into End, which works once and hands the exit code to the replaceable end
 * function. Signals first travel through a pipe, so that their work happens in the event loop.
 */
#include "jobrix/ui/JobrixProgram.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "jobrix/JobEngine.h"
#include "jobrix/ProgEditor.h"
#include "jobrix/ProgramShell.h"
#include "jobrix/QuorvantixAutomation.h"
#include "jobrix/ui/JobrixWindowHost.h"
#include "jobrix/ui/Preferences.h"
#include "jobrix/ui/ProgramEditor.h"
#include "jobrix/ui/QtTextMeasurer.h"
#include "uikit/QtText.h"

namespace qx::jobrix::ui {

namespace {

// The write end of the pipe through which a signal reaches the event loop.
int g_signalPipe = -1;

// Runs in signal context, where few calls are allowed: it writes the signal number as one byte and
// leaves the rest to the notifier.
void OnSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe, &byte, 1);
}

// Adding 0.5 before the cast rounds to the nearest whole number: 95.7 becomes 96. Without a screen
// it is 96 as well.
int ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace

JobrixClock JobrixClock::System() {
    JobrixClock clock;
    clock.now = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
        return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    };
    // A steady clock does not jump when the system time is set; only differences between two ticks
    // mean anything.
    clock.ticks = [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
    clock.sleep = [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
    return clock;
}

JobrixProgram::JobrixProgram(Options options) : m_options(std::move(options)) {
    if (!m_options.end) {
        // Ends inside whatever runs (a run, a client call, nested event loops) without
        // unwinding through them; the client's logs are written unbuffered.
        m_options.end = [](int exitCode) {
            // _Exit runs no destructors and need not flush the C streams, so they are flushed
            // first.
            std::fflush(nullptr);
            std::_Exit(exitCode);
        };
    }
    Jobrix::AutomationFactory automation = m_options.automation;
    if (!automation) {
        automation = [this]() -> std::unique_ptr<IAutomation> {
            return std::make_unique<QuorvantixAutomation>([this] {
                // m_core is still null while the Jobrix constructor runs, so a wait that early
                // only pumps events.
                if (m_core) m_core->AutomationWaits();
                m_host->DoEvents();
            });
        };
    }
    const int dpi = ScreenDpi();
    // The order matters: the later parts take references to the earlier ones, and the members are
    // declared in the same order, so they are destroyed in reverse.
    m_host = std::make_unique<JobrixWindowHost>(*this);
    // The form's font: 8 points of the sans-serif face, as its sizes in twips were made for.
    QFont formFont = QApplication::font();
    formFont.setPointSizeF(8.0);
    m_measurer = std::make_unique<QtTextMeasurer>(formFont, dpi);
    m_core = std::make_unique<Jobrix>(*m_host, *m_measurer, std::move(automation));
    m_editor = std::make_unique<ProgEditor>(*m_core);
    m_editor->AttachToGrid();
    m_engine = std::make_unique<JobEngine>(*m_core);
    m_shell = std::make_unique<ProgramShell>(*m_core, *m_engine, m_options.commandLine);
    m_window = std::make_unique<ProgramEditor>(*this);
    m_window->centralWidget()->setFont(formFont);
    m_preferences = std::make_unique<Preferences>(m_core->Settings(), dpi, m_window.get());
    m_preferences->activated = [this] { m_window->PreferencesActivated(); };
    // The end of the session asks as a close does.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_window.get(), [this](QSessionManager& manager) {
        if (m_ended) return;
        if (m_shell->CanClose())
            End(0);
        else
            manager.cancel();
    });
}

JobrixProgram::~JobrixProgram() {
    // The grid's events reach the editor, which goes before the core.
    m_core->Grid().events = {};
}

QIcon JobrixProgram::ProgramIcon() const {
    std::string folder = m_options.programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // A QIcon made from a file name is not null even when the file cannot be read; only its empty
    // list of sizes shows that.
    QIcon icon(qx::ui::ToQString(folder + "quorvantix.ico"));
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

bool JobrixProgram::Load() {
    // A missing icon leaves the default one.
    if (const QIcon icon = ProgramIcon(); !icon.isNull()) {
        m_window->setWindowIcon(icon);
        m_preferences->setWindowIcon(icon);
    }
    m_loading = true;
    m_shell->Load();
    m_loading = false;
    if (!m_ended) m_window->StartDone();
    // An end function that returns lets Load come back here, so the flag has to be checked.
    return !m_ended;
}

void JobrixProgram::Show() { m_window->show(); }

void JobrixProgram::End(int exitCode) {
    if (m_ended) return;
    // Set before the disconnect, so that a second End arriving meanwhile returns at once.
    m_ended = true;
    m_exitCode = exitCode;
    // Its result changes nothing: the program ends all the same.
    if (IAutomation* automation = m_core->Automation()) automation->Disconnect();
    m_options.end(exitCode);
}

void JobrixProgram::Terminate(int signal) {
    m_engine->StopJob();
    // The shell convention for a death by signal: SIGTERM (15) gives 143, SIGINT (2) gives 130.
    End(128 + signal);
}

void JobrixProgram::HandleTerminationSignals() {
    int fds[2];
    // Non-blocking, so that a full pipe cannot hang the handler; close-on-exec keeps the pipe out
    // of programs started by exec. On failure the signals keep the handling they had.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Must be set before the handlers are installed, since OnSignal writes to it.
    g_signalPipe = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, m_window.get());
    QObject::connect(notifier, &QSocketNotifier::activated, m_window.get(), [this, fd = fds[0]] {
        unsigned char signal = 0;
        if (::read(fd, &signal, 1) == 1) Terminate(signal);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarts many interrupted system calls instead of letting them fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace qx::jobrix::ui
