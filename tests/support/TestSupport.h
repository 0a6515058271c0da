#pragma once
#include <filesystem>
#include <string>

namespace qx::test {

// A fresh folder under the system temp folder, removed again when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A file or folder of the checkout, named relative to its root. The test environment names the
// root (QX_SOURCE_DIR), so that no test object carries the folder it was compiled in.
std::string SourcePath(const std::string& relative);

// Whole file as bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);

}  // namespace qx::test
