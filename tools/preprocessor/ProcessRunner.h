#pragma once
#include <string>
#include <vector>

// Runs one outside program to its end. The import pre-processor reaches programs only
// through this seam, so that tests can record each argument vector and fake the outputs.
class IProcessRunner {
public:
    virtual ~IProcessRunner() = default;
    // Starts argv (argv[0] an absolute path) without a shell, its standard output and error
    // into the named files when given; returns the exit status, -1 when it did not start.
    virtual int Run(const std::vector<std::string>& argv, const std::string& stdoutFile,
                    const std::string& stderrFile) = 0;
};

// The real thing: children stay in our process group, so whoever ends us ends them too.
class SystemProcessRunner : public IProcessRunner {
public:
    int Run(const std::vector<std::string>& argv, const std::string& stdoutFile,
            const std::string& stderrFile) override;
};
