#include "tools/preprocessor/ProcessRunner.h"

#include "platform/process/Process.h"

int SystemProcessRunner::Run(const std::vector<std::string>& argv, const std::string& stdoutFile,
                             const std::string& stderrFile)
{
    qx::platform::StartOptions options;
    options.stdoutFile = stdoutFile;
    options.stderrFile = stderrFile;
    options.ownProcessGroup = false;
    // No time-out of our own: our caller's limit ends the whole group.
    qx::platform::RunResult r = qx::platform::RunAndWait(argv, options, std::chrono::milliseconds::max());
    return r.started ? r.exitCode : -1;
}
