#include "platform/sys/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <utility>

namespace qx {

namespace {

OutsideFileError FromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return OutsideFileError::Missing;
    case EISDIR:
    case ENXIO:  // a socket, or a device without its driver
        return OutsideFileError::NotRegular;
    default:
        return OutsideFileError::Unreadable;
    }
}

// The first read asks for the size the file had (and one byte more to see its end); a
// file that grows after opening is read in steps, never past the bound.
constexpr std::size_t kReadStep = std::size_t{1} << 20;

}  // namespace

long ReadRetrying(int fd, void* to, std::size_t count)
{
    ssize_t got = 0;
    do
        got = ::read(fd, to, count);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

const char* OutsideFileErrorText(OutsideFileError error)
{
    switch (error) {
    case OutsideFileError::None:
        return "no error";
    case OutsideFileError::Missing:
        return "no such file";
    case OutsideFileError::NotRegular:
        return "not a regular file";
    case OutsideFileError::TooLarge:
        return "the file is too large";
    case OutsideFileError::Unreadable:
        return "the file cannot be read";
    }
    return "the file cannot be read";
}

BoundedFile::BoundedFile(const std::string& path, std::uint64_t maxBytes) : m_maxBytes(maxBytes)
{
    const int fd = OpenRegular(path, maxBytes);
    if (fd < 0)
        return;
    // Reads of a regular file do not block anyway; the flag goes so that a library
    // handed the descriptor sees an ordinary one.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_error = OutsideFileError::None;
    m_errno = 0;
}

int BoundedFile::OpenRegular(const std::string& path, std::uint64_t maxBytes)
{
    auto refuse = [this](OutsideFileError error, int number) {
        m_error = error;
        m_errno = number;
        return -1;
    };
    if (path.empty() || path.find('\0') != std::string::npos)
        return refuse(OutsideFileError::Missing, ENOENT);
    // stat first: a device is never opened (opening one may already do something).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return refuse(FromErrno(errno), errno);
    if (!S_ISREG(info.st_mode))
        return refuse(OutsideFileError::NotRegular, S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(FromErrno(errno), errno);
    // Checked again on what was opened: the path may name a pipe by now.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(OutsideFileError::NotRegular, ENXIO);
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return refuse(OutsideFileError::TooLarge, EFBIG);
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

BoundedFile::BoundedFile(BoundedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_error(other.m_error),
      m_errno(other.m_errno),
      m_size(other.m_size),
      m_maxBytes(other.m_maxBytes)
{
}

BoundedFile& BoundedFile::operator=(BoundedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_errno = other.m_errno;
        m_size = other.m_size;
        m_maxBytes = other.m_maxBytes;
    }
    return *this;
}

BoundedFile::~BoundedFile()
{
    Close();
}

void BoundedFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int BoundedFile::Release()
{
    return std::exchange(m_fd, -1);
}

template <class Bytes>
OutsideFileError BoundedFile::ReadInto(Bytes& bytes)
{
    bytes.clear();
    if (m_fd < 0)
        return m_error == OutsideFileError::None ? OutsideFileError::Unreadable : m_error;
    // The size known at opening, plus one byte to find the end without a second read.
    const std::uint64_t first = std::min<std::uint64_t>(m_size, m_maxBytes) + 1;
    std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(first, SIZE_MAX / 2));
    auto fail = [&bytes](OutsideFileError error) {
        bytes.clear();
        bytes.shrink_to_fit();
        return error;
    };
    for (;;) {
        const std::size_t old = bytes.size();
        const std::uint64_t left = m_maxBytes - std::min<std::uint64_t>(m_maxBytes, old);
        // One byte past the bound tells a file that has grown past it (no bound: no such byte).
        const std::size_t want = left >= room ? room : static_cast<std::size_t>(left + 1);
        bytes.resize(old + want);
        const ssize_t got = ReadRetrying(m_fd, bytes.data() + old, want);
        if (got < 0)
            return fail(OutsideFileError::Unreadable);
        bytes.resize(old + static_cast<std::size_t>(got));
        if (bytes.size() > m_maxBytes)
            return fail(OutsideFileError::TooLarge);
        if (got == 0)
            return OutsideFileError::None;
        if (static_cast<std::size_t>(got) < want) {
            // Most likely the end: asked for with a small buffer, finding it costs no step
            // of room (a megabyte cleared for every small file read).
            char probe[512];
            const ssize_t more = ReadRetrying(m_fd, probe, sizeof probe);
            if (more < 0)
                return fail(OutsideFileError::Unreadable);
            if (more == 0)
                return OutsideFileError::None;
            bytes.insert(bytes.end(), probe, probe + more);
            if (bytes.size() > m_maxBytes)
                return fail(OutsideFileError::TooLarge);
        }
        room = kReadStep;
    }
}

OutsideFileError BoundedFile::ReadAll(std::string& bytes)
{
    return ReadInto(bytes);
}

OutsideFileError BoundedFile::ReadAll(std::vector<unsigned char>& bytes)
{
    return ReadInto(bytes);
}

OutsideFileError CheckOutsideFile(const std::string& path, std::uint64_t maxBytes)
{
    return BoundedFile(path, maxBytes).Error();
}

OutsideFileError ReadOutsideFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    BoundedFile file(path, maxBytes);
    return file.IsOpen() ? file.ReadAll(bytes) : file.Error();
}

OutsideFileError ReadOutsideFile(const std::string& path, std::uint64_t maxBytes, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    BoundedFile file(path, maxBytes);
    return file.IsOpen() ? file.ReadAll(bytes) : file.Error();
}

}  // namespace qx
