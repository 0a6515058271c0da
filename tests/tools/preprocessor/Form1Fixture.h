#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/preprocessor/Form1.h"
#include "tools/preprocessor/ProcessRunner.h"

// Records every program run and lets a test fake what the program leaves behind.
class FakeRunner : public IProcessRunner {
public:
    struct Call {
        std::vector<std::string> argv;
        std::string stdoutFile, stderrFile;
    };
    // Called for each run; writes the program's outputs. Returns the exit status.
    std::function<int(const Call&)> fake = [](const Call&) { return 0; };
    std::vector<Call> calls;

    int Run(const std::vector<std::string>& argv, const std::string& out, const std::string& err) override
    {
        calls.push_back({argv, out, err});
        return fake(calls.back());
    }
    // The recorded run of the program with this path; empty when it did not run.
    std::vector<std::string> Of(const std::string& program) const
    {
        for (const Call& c : calls)
            if (!c.argv.empty() && c.argv[0] == program)
                return c.argv;
        return {};
    }
};

// A pre-processor set up in a folder of its own, with fake program paths.
struct PreprocessorRun {
    qx::test::TempDir dir;
    FakeRunner runner;
    EposculpSetup setup;

    explicit PreprocessorRun(const std::string& parameters =
                                 "<ImportParameter><cnv><density>300</density></cnv>"
                                 "<trc><blacklevel>0.4</blacklevel></trc></ImportParameter>")
    {
        setup.logPath = dir.file("state/Eposculp.log");
        setup.parameterFiles = {dir.file("ImportParameter.xml")};
        setup.setupAi = dir.file("setup.ai");
        setup.vecturn = "/fake/Vecturn";
        setup.gs = "/fake/gs";
        setup.identify = "/fake/identify";
        setup.convert = "/fake/convert";
        setup.potrace = "/fake/potrace";
        qx::test::WriteAll(dir.file("ImportParameter.xml"), parameters);
        qx::test::WriteAll(dir.file("setup.ai"), "/annotatepage { } def\n");
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    std::string log() const { return qx::test::ReadAll(setup.logPath); }
    bool logHas(const std::string& line) const { return log().find(line + "\r\n") != std::string::npos; }

    // Runs with the options (blank-separated words) and the two names.
    int operator()(const std::string& options, const std::string& input, const std::string& output)
    {
        std::vector<std::string> args = {"Eposculp"};
        size_t start = 0;
        while (start < options.size()) {
            size_t blank = options.find(' ', start);
            if (blank == std::string::npos)
                blank = options.size();
            if (blank > start)
                args.push_back(options.substr(start, blank - start));
            start = blank + 1;
        }
        args.push_back(input);
        args.push_back(output);
        Form1 form(setup, runner);
        int rc = form.Run(args);
        threshold = form.m_dThreshold;
        mode = form.m_nMode;
        return rc;
    }
    double threshold = -1;
    int mode = -1;
};

// Fakes identify by writing a size line into its output.
inline std::function<int(const FakeRunner::Call&)> IdentifyAs(const std::string& geo)
{
    return [geo](const FakeRunner::Call& c) {
        if (c.argv[0] == "/fake/identify")
            qx::test::WriteAll(c.stdoutFile, geo);
        return 0;
    };
}

// The value after an option in a recorded vector; empty when the option is not there.
inline std::string After(const std::vector<std::string>& argv, const std::string& option)
{
    for (size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == option)
            return argv[i + 1];
    return {};
}

inline bool Has(const std::vector<std::string>& argv, const std::string& word)
{
    for (const std::string& a : argv)
        if (a == word)
            return true;
    return false;
}
