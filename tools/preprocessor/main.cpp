#include "platform/process/Process.h"
#include "tools/preprocessor/Form1.h"
#include "tools/preprocessor/ProcessRunner.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    SystemProcessRunner runner;
    Form1 form(EposculpSetup::ForInstallation(qx::platform::GetExecutableDirectory()), runner);
    return form.Run(std::vector<std::string>(argv, argv + argc));
}
