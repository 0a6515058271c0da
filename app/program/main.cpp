// The main program: the application object's start-up, the main window, the exit sequence.
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>

#include "app/program/Program.h"
#include "app/program/StopSignal.h"
#include "uikit/UiApplication.h"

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

    // SIGTERM and SIGINT end the program through its exit sequence, without questions, and
    // within a second whatever it does then.
    if (!qx::program::InstallStopSignal())
        return 1;

    CQuorvantixUIApp::Options options;
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    // Also during the start-up: a question open then is cancelled.
    QSocketNotifier notifier(qx::program::StopSignalDescriptor(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [] {
        qx::program::TakeStopSignal();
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
