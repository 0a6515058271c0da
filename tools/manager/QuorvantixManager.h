#pragma once
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The start/stop manager: starts the main program or stops every running instance of it,
// found through the per-user instance registry. Everything it says goes to its output; the
// exit code is 0 on success, 1 on failure.
class QuorvantixManager {
public:
    static constexpr const char* kProduct = "Quorvantix";
    static constexpr int kTriesPerInstance = 3;

    // What the manager does to the system, replaceable for tests.
    struct Hooks {
        // Sends SIGKILL; 0, or the errno of the failure.
        std::function<int(pid_t)> kill;
        std::function<void(std::chrono::milliseconds)> sleep;
        // Starts program (argv {"Quorvantix"}) detached; 0, or the errno of the failure.
        std::function<int(const std::string& program)> start;
        // Where the main program is looked for first (the manager's own folder).
        std::string programFolder;
    };
    static Hooks SystemHooks();

    QuorvantixManager(Hooks hooks, std::FILE* out, std::FILE* err);

    // args[0] is the program's own path; only args[1] counts.
    int Run(const std::vector<std::string>& args);

    // "%.6i".
    static std::string FormatPid(long long pid);
    // The main program's file: the program folder, then the absolute entries of PATH; never
    // the current folder. Empty when there is none.
    std::string FindProgram() const;

private:
    int Start();
    int Stop();
    int Usage(const std::string& self, int code);
    void Print(const std::string& text);

    Hooks m_Hooks;
    std::FILE* m_pOut;
    std::FILE* m_pErr;
};
