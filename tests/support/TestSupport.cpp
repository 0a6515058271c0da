/*
 * Sets up and clears away what a test needs from its surroundings: temporary folders, environment
 * variables, paths and whole files. A temp folder and its owner file are tied by name alone, which
 * is how the sweep gets from one to the other. The first TempDir of a process runs that sweep
 * before it makes its own folder. ScopedEnv keeps a stack of old values that its destructor
 * unwinds.
 */
#include "tests/support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qx::test {

namespace {

// The file beside a folder that names the process that made it.
std::filesystem::path OwnerFile(const std::filesystem::path& folder)
{
    return folder.string() + ".owner";
}

}  // namespace

void RemoveLeftTempDirs(const std::filesystem::path& parent) {
    std::error_code ec;
    // With the error code, a parent that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() != ".owner")
            continue;
        struct stat info {};
        // lstat() does not follow links, so a symbolic link with this extension is skipped too.
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            continue;
        std::ifstream owner(file);
        long pid = 0;
        // kill() takes zero and negative numbers as process groups, so only a positive pid may
        // reach it. An owner file that is still empty fails the read and its folder stays.
        if (!(owner >> pid) || pid <= 0)
            continue;
        // Gone: no such process (one of another user still counts as alive).
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::filesystem::path folder = file;
        folder.replace_extension();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(file, ignored);
    }
}

TempDir::TempDir(const char* prefix) {
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    // Once a process: what killed cases left behind.
    static const bool swept = (RemoveLeftTempDirs(parent), true);
    (void)swept;
    // mkdtemp() writes the final name over the X's in place, so it needs a string that can be
    // changed.
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    // The temporary stream closes at the end of this statement, so the pid is written out before
    // the constructor returns.
    std::ofstream(OwnerFile(m_path)) << ::getpid() << '\n';
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    std::filesystem::remove(OwnerFile(m_path), ec);
}

ScopedEnv::~ScopedEnv() {
    // The order matters when a name was set twice: "1" changed to "2" and then "3" saved "1", "2",
    // and going backwards ends on "1".
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    // Copied before the change below, since setenv() and unsetenv() may invalidate the pointer
    // from getenv().
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

void ScopedEnv::Set(const std::string& name, const char* value) {
    // A std::string must not be built from a null pointer, so null becomes nullopt first.
    Set(name, value ? std::optional<std::string>(value) : std::nullopt);
}

std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("QX_SOURCE_DIR");
    // Run by hand, outside CTest: the checkout this program was built from.
    return (std::filesystem::path(root && *root ? root : QX_BUILT_FROM) / relative).string();
}

std::string BuiltProgram(const std::string& fromTestProgram)
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // Folds ".." by text alone: "/b/tests" and "../app/x" give "/b/app/x".
    return (self.parent_path() / fromTestProgram).lexically_normal().string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qx::test
