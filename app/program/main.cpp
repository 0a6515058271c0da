// The main program: the application object's start-up, the main window, the exit sequence.
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "app/program/Program.h"
#include "uikit/UiApplication.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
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
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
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
