/*
 * Makes a temporary folder that removes itself and copies single files into a given folder.
 * MakeTempCopyOfFile is the outer shell that turns exceptions into a failure result, while
 * CopyIntoFolder checks the names, opens both files and moves the bytes. Descriptors belong to
 * CopyFd, so an early return closes them. The copy's path is handed back only after the new file
 * has been closed without an error.
 */
#include "app/filemanager/import/TempCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "core/persist/PathHelpers.h"
#include "platform/sys/BoundedFile.h"

namespace qx::filemanager {

PrivateTempFolder::PrivateTempFolder(const char* prefix)
{
    std::string temp;
    if (!GetTempDirectory(temp) || !EnsureDirectoryExists(temp))
        return;
    std::string pattern = temp + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X in the string's own buffer, so the path is taken afterwards. On
    // failure m_strPath stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        m_strPath = pattern;
}

PrivateTempFolder::~PrivateTempFolder()
{
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    if (!m_strPath.empty())
        std::filesystem::remove_all(m_strPath, error);
}

std::string PrivateTempFolder::Name() const
{
    const std::size_t slash = m_strPath.rfind('/');
    return slash == std::string::npos ? m_strPath : m_strPath.substr(slash + 1);
}

namespace {

void ReportCopyFailure(const std::string& why)
{
    std::fprintf(stderr, "CQuorvantixFileDialog::MakeTempCopyOfFile() failed. %s\n", why.c_str());
}

class CopyFd {
public:
    explicit CopyFd(int fd) : m_fd(fd) {}
    ~CopyFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Two owners of one descriptor would close it twice, and the second close could hit a file
    // opened in between.
    CopyFd(const CopyFd&) = delete;
    CopyFd& operator=(const CopyFd&) = delete;
    int get() const { return m_fd; }
    // Closes now: false when the close reports an error (a write that did not land).
    bool Close()
    {
        const int fd = m_fd;
        // Given up before the close, so the destructor does not close the number again even when
        // this close fails.
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAllBytes(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // write may take only part of the data, so the loop goes on with the rest. An interrupted
        // call is repeated, and a result of 0 counts as failure because the loop would otherwise
        // never end.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

namespace {

int CopyIntoFolder(const std::string& source, const std::string& folder, std::string& copy);

}  // namespace

int MakeTempCopyOfFile(const std::string& source, const std::string& folder, std::string& copy)
{
    copy.clear();
    try {
        return CopyIntoFolder(source, folder, copy);
    } catch (const std::exception&) {
        copy.clear();
        std::fprintf(stderr, "CQuorvantixFileDialog::MakeTempCopyOfFile() failed. Unknown error\n");
        return 1;
    }
}

namespace {

int CopyIntoFolder(const std::string& source, const std::string& folder, std::string& copy)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        ReportCopyFailure("Missing temporary folder <" + folder + ">");
        return 1;
    }
    // Only the last part of the path is used: "a/b/logo.svg" gives "logo.svg". A path ending in a
    // slash gives an empty name, and ".." would lead out of the folder.
    const std::string name = std::filesystem::path(source).filename().string();
    if (name.empty() || name == "." || name == "..") {
        ReportCopyFailure("Cannot open source file <" + source + ">");
        return 1;
    }
    // Only a regular file is copied: a named pipe or a device would block or never end.
    CopyFd in(qx::BoundedFile(source, qx::kAnyFileSize).Release());
    if (in.get() < 0) {
        ReportCopyFailure("Cannot open source file <" + source + ">");
        return 1;
    }
    const std::string target = folder + "/" + name;
    // O_CREAT with O_EXCL fails when the name is taken, even by a dangling link; mode 0600 leaves
    // the file to its owner.
    CopyFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        ReportCopyFailure("Cannot open destination file <" + target + ">");
        return 1;
    }
    // Defined only after the target was created here, so it cannot remove a file that was there
    // before.
    auto drop = [&](const char* why) {
        out.Close();
        std::filesystem::remove(target, error);
        ReportCopyFailure(why);
        return 1;
    };
    std::size_t size = kCopyBufferSize;
    std::unique_ptr<char[]> buffer;
    // The nothrow form returns null instead of throwing. Ten halvings lead from 10485760 to
    // exactly 10240, which is the last size tried.
    while (!(buffer = std::unique_ptr<char[]>(new (std::nothrow) char[size])) && size > kMinCopyBufferSize)
        size /= 2;
    if (!buffer)
        return drop("Cannot allocate a transfer buffer.");
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.get(), size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return drop("Cannot read data from source file.");
        if (got == 0)
            break;
        if (!WriteAllBytes(out.get(), buffer.get(), static_cast<std::size_t>(got)))
            return drop("Cannot write data to destination file.");
    }
    // Some file systems report a failed write only at close, so the copy does not count as written
    // before this.
    if (!out.Close()) {
        std::filesystem::remove(target, error);
        ReportCopyFailure("Cannot write data to destination file.");
        return 1;
    }
    copy = target;
    return 0;
}

}  // namespace

}  // namespace qx::filemanager
