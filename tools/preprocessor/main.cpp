/*
 * Entry point of the command-line tool: it answers --help itself and hands any other command line
 * to Form1, whose result becomes the exit status.
 */
#include "platform/process/Process.h"
#include "tools/preprocessor/Form1.h"
#include "tools/preprocessor/ProcessRunner.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Asked from a console: the command line the converter launcher writes, nothing run or logged.
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs("usage: Eposculp -Version\n"
                   "       Eposculp [-F PLOT-AI [-THRESHOLD n] | -F PLAIN-AI | -F PIXELTRACE -SIZE w h |\n"
                   "                -F PIXELTRACE -DPI n] \"input file\" \"output file\"\n",
                   stdout);
        return 0;
    }
    SystemProcessRunner runner;
    // The runner is declared first, so it is destroyed after the form that was given it.
    Form1 form(EposculpSetup::ForInstallation(qx::platform::GetExecutableDirectory()), runner);
    return form.Run(std::vector<std::string>(argv, argv + argc));
}
