// The job-control program Jobrix: edits job files and runs them against the main program.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <string_view>

#include "jobrix/ProgramShell.h"
#include "jobrix/ui/JobrixProgram.h"
#include "uikit/QtText.h"
#include "uikit/UiApplication.h"

// Runs in a fixed order: help, command line, application object, program object, event loop. Since
// program is created after app, it is also destroyed before it.
int main(int argc, char** argv) {
    // Looked for in all arguments and before any Qt object exists, so the help prints without a
    // window system.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::cout << qx::jobrix::ProgramShell::kUsage << "\n"
                      << "  -Version          append the versions to ./temp/versions.xml and end\n"
                      << "  -LoadXML <file>   import the job file\n"
                      << "  -Run              run the job once the window is up\n"
                      << "  -Simulate         simulate the marking\n"
                      << "  -Close            end after the run\n"
                      << "The main program is reached on 127.0.0.1, port 10888 (QX_REMOTE_PORT names another).\n"
                      << "With QX_UNATTENDED=1 every question is answered at once and noted on stderr.\n";
            return 0;
        }
    }
    // The command line is the program's own: Qt sees none of it.
    std::string commandLine;
    // Joined with single spaces and without the program name, for example "-LoadXML job.xml -Run".
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // Qt refers to these for as long as the application lives, so they must outlive app. The array
    // ends in null as argv itself does.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    qx::ui::UiApplication app(qtArgc, qtArgv, "Jobrix");

    qx::jobrix::ui::JobrixProgram::Options options;
    options.commandLine = std::move(commandLine);
    // The folder can be asked for once the application object exists.
    options.programFolder = qx::ui::ToUtf8(QCoreApplication::applicationDirPath());
    qx::jobrix::ui::JobrixProgram program(std::move(options));
    program.HandleTerminationSignals();
    // A failed load ends here with the program's own exit code, before a window is shown or the
    // event loop starts.
    if (!program.Load()) return program.ExitCode();
    program.Show();
    return app.Exec();
}
