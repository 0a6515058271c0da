// The main program: the application object's start-up, the main window, the exit sequence.
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/program/Program.h"
#include "uikit/UiApplication.h"
#include "uikit/WaitCursor.h"

namespace {

int g_signalPipe[2] = {-1, -1};
sem_t g_stopped;

void OnTerminate(int)
{
    // Long work stops at its next step; the exit sequence follows from the event loop.
    qx::ui::LongWork::RequestStop();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    sem_post(&g_stopped);
}

// Long work that cannot stop at a step (a template going into the databases) would hold the
// end of the program past what a stop signal may wait (2 s): after 1.2 s of it the program ends
// without its exit sequence. Nothing is half-stored on disk by that: every database file is
// written beside and renamed over the old one, and what was stored in memory only is gone
// with the program, as after a kill.
void WatchStop()
{
    while (sem_wait(&g_stopped) != 0) {
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!qx::ui::LongWork::Busy())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (qx::ui::LongWork::Busy()) {
        static const char kSaid[] = "Quorvantix: stopped in the middle of long work\n";
        [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
        std::_Exit(128 + SIGTERM);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: Quorvantix [words...]\n"
                        "The windowed main program of the laser marking system.\n"
                        "Words (case-sensitive, anywhere in an argument):\n"
                        "  maintenance  maintenance mode of the editor and the file manager\n"
                        "  all          the file manager accepts a database of any laser type\n");
            return 0;
        }
    }
    const std::unique_ptr<qx::ui::UiApplication> application = qx::program::MakeApplication(argc, argv);

    // SIGTERM and SIGINT end the program through its exit sequence, without questions.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0 || sem_init(&g_stopped, 0, 0) != 0)
        return 1;
    std::thread(WatchStop).detach();
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    CQuorvantixUIApp::Options options;
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    // Also during the start-up: a question open then is cancelled.
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(g_signalPipe[0], &byte, 1);
        if (CQuorvantixUIApp* app = CQuorvantixUIApp::GetApp())
            app->EndWithoutQuestions();
    });
    const std::unique_ptr<CQuorvantixUIApp> app = qx::program::Start(options);
    if (!app)
        return 0;
    app->Run();
    app->ExitInstance();
    return 0;
}
