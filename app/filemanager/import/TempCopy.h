#pragma once
#include <string>

namespace qx::filemanager {

// A folder of its own for one import, made with mkdtemp below the program's temporary
// folder (nobody else can predict, plant or share its names) and removed with everything
// in it when the object goes. Its name starts with '.', so emptying the temporary folder
// (the bitmap dialog's frames) leaves it.
class PrivateTempFolder {
public:
    // Made at once; Path() is empty when it cannot be made.
    explicit PrivateTempFolder(const char* prefix = ".import");
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    // The folder's name below the temporary folder (".import-Ab12Cd").
    std::string Name() const;

private:
    std::string m_strPath;
};

// The transfer buffer of a copy: 10 MiB, halved while it cannot be had, down to 10240
// bytes.
inline constexpr std::size_t kCopyBufferSize = 10485760;
inline constexpr std::size_t kMinCopyBufferSize = 10240;

// Copies the file byte for byte into the folder under its own file name; copy is the new
// file's path. 0 when the copy was written, 1 on failure, with one line on the standard
// error output ("CQuorvantixFileDialog::MakeTempCopyOfFile() failed. <why>\n"). The copy is
// made new (an existing file or link of that name is refused, never followed); a copy left
// half written is removed.
int MakeTempCopyOfFile(const std::string& source, const std::string& folder, std::string& copy);

}  // namespace qx::filemanager
