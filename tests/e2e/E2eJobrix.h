#pragma once
// Jobrix beside the stack as a plant runs it: a job file in the form the program writes its
// own, the program started by argument list (offscreen and unattended through the stack's
// environment) on the stack's remote port, every wait bounded.
#include <libxml/entities.h>
#include <libxml/xmlmemory.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "tests/e2e/E2eStack.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// One line of a job: the grid's columns Action to Delay.
struct JobLine {
    std::string action, templateName, layer, parameter, index, configuration, repeat, delay;
};

struct JobFile {
    int runs = 1;
    bool contRun = false;
    int commandTimeout = 60;
    bool haltAllErrors = true;
    bool log = true, logErrors = true, logActivity = true, logOverwrite = true;
    std::string logFileName;
    std::vector<JobLine> lines;
};

// Names go into element text with libxml2's escapes.
inline std::string XmlEscaped(const std::string& text)
{
    xmlChar* escaped = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(text.c_str()));
    std::string out = escaped ? reinterpret_cast<const char*>(escaped) : "";
    xmlFree(escaped);
    return out;
}

inline std::string JobFileText(const JobFile& job)
{
    const auto element = [](const char* name, const std::string& text) {
        return std::string("<") + name + ">" + XmlEscaped(text) + "</" + name + ">";
    };
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<TBR_Job><JobDescription>";
    text += element("Version", "1.2.12") + element("Name", "E2e_Job") + element("Author", "e2e") +
            element("Comments", "") + element("Created", "13/12/25 09:05:00") +
            element("Modified", "13/12/25 09:05:00") + element("CommandTimeout", std::to_string(job.commandTimeout)) +
            element("Runs", std::to_string(job.runs)) + element("ContRun", flag(job.contRun)) +
            element("HaltAllErrors", flag(job.haltAllErrors)) + element("LogFileName", job.logFileName) +
            element("LogOverwrite", flag(job.logOverwrite)) + element("Log", flag(job.log)) +
            element("LogErrors", flag(job.logErrors)) + element("LogActivity", flag(job.logActivity));
    text += "</JobDescription><Actions>";
    for (const JobLine& line : job.lines)
        text += "<ActionLine>" + element("Action", line.action) + element("Template", line.templateName) +
                element("Layer", line.layer) + element("Parameter", line.parameter) + element("Index", line.index) +
                element("Configuration", line.configuration) + element("Repeat", line.repeat) +
                element("Delay", line.delay) + "</ActionLine>";
    text += "</Actions></TBR_Job>\n";
    return text;
}

struct JobrixRun {
    bool started = false;
    bool ended = false;  // within the time given; killed otherwise
    int exitCode = -1;
    std::string stderrText;
    std::chrono::milliseconds took{0};
};

// Jobrix started in the stack's working folder, the main program looked for on the stack's
// remote port, and left running; FinishJobrix waits for it.
struct StartedJobrix {
    std::unique_ptr<platform::Process> process;
    std::string stderrFile;
    std::chrono::steady_clock::time_point start;
    std::string error;  // why it did not start
    // What it has written to stderr so far.
    std::string Stderr() const { return ReadAll(stderrFile); }
};

inline StartedJobrix StartJobrix(const E2eStack& stack, const std::vector<std::string>& words)
{
    ScopedEnv env("QX_REMOTE_PORT", stack.PortText());
    std::vector<std::string> argv{BinFolder() + "/Jobrix"};
    argv.insert(argv.end(), words.begin(), words.end());
    platform::StartOptions options;
    options.workingDirectory = stack.Work();
    options.stderrFile = stack.Home() + "/jobrix.stderr";
    options.stdoutFile = stack.Home() + "/jobrix.stdout";
    StartedJobrix started;
    started.stderrFile = options.stderrFile;
    started.start = std::chrono::steady_clock::now();
    started.process = platform::Process::Start(argv, options, &started.error);
    return started;
}

// Waits at most `within` for the end of a started Jobrix (killed otherwise).
inline JobrixRun FinishJobrix(StartedJobrix& started, std::chrono::milliseconds within)
{
    JobrixRun run;
    if (!started.process) {
        run.stderrText = started.error;
        return run;
    }
    run.started = true;
    run.ended = started.process->Wait(within, &run.exitCode) == platform::Process::WaitResult::Exited;
    if (!run.ended)
        started.process->Kill();
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started.start);
    run.stderrText = started.Stderr();
    return run;
}

// Runs build/bin/Jobrix with the words and waits at most `within`.
inline JobrixRun RunJobrix(const E2eStack& stack, const std::vector<std::string>& words,
                           std::chrono::milliseconds within)
{
    StartedJobrix started = StartJobrix(stack, words);
    return FinishJobrix(started, within);
}

}  // namespace qx::test
