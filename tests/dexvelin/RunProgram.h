#pragma once
#include <string>
#include <vector>

namespace qx::test {

struct ProgramResult {
    bool started = false;
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs a program found on PATH with an argument list (no shell), standard error passed
// through, and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace qx::test
