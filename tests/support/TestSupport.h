#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

// A fresh folder under the system temp folder, removed again when the object goes. A file
// beside it ("<folder>.owner") names the process that made it: a case killed before it could
// remove its folders (CTest's time-out, a ^C) leaves them to the next test program, whose first
// TempDir removes those of processes that are gone (RemoveLeftTempDirs).
class TempDir {
public:
    // With the prefix of the folder's name ("qxtest" for "qxtest-XXXXXX").
    explicit TempDir(const char* prefix = "qxtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Removes the folders of `parent` that a TempDir of this user made in a process that has
// ended, with their owner files. Folders without one, of another user or of a living process
// stay.
void RemoveLeftTempDirs(const std::filesystem::path& parent);

// Sets environment variables for its life and puts the old values back, last set first,
// also when the test stops at a failed assertion. No value (nullopt, a null pointer) unsets.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const std::optional<std::string>& value) { Set(name, value); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const std::string& name, const std::optional<std::string>& value);
    void Set(const std::string& name, const char* value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A file or folder of the checkout, named relative to its root. The test environment names the
// root (QX_SOURCE_DIR), so that no test object carries the folder it was compiled in.
std::string SourcePath(const std::string& relative);

// A program of the build, named relative to the folder of the running test program (a compile
// definition such as QX_JOBRIX_PATH, written by CMake's $<PATH:RELATIVE_PATH,...>): the same
// text in every build folder, so that the test object is the same in every checkout.
std::string BuiltProgram(const std::string& fromTestProgram);

// Whole file as bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);

}  // namespace qx::test
