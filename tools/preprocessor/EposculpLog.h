#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// The pre-processor's log: text lines ending with CR LF, created anew on every run.
class EposculpLog {
public:
    EposculpLog() = default;
    ~EposculpLog();
    EposculpLog(const EposculpLog&) = delete;
    EposculpLog& operator=(const EposculpLog&) = delete;

    // Creates the file (and its folder); false when it cannot be made (the run goes on).
    bool Open(const std::string& path);
    void Line(std::string_view text);
    void Close();

private:
    std::FILE* m_pFile = nullptr;
};

// "Log number": the shortest decimal text, preceded by a blank when not negative.
std::string LogNumber(double value);
