#pragma once
// Files named from outside (a user's dialog, a remote peer, a command line): opened so that
// opening can never block and read only up to a bound the caller chooses. A named pipe, a
// device, a socket or a folder is refused before a byte is read; the size is taken from the
// open file, so a huge file is refused before it costs memory.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// Why an outside file was not opened or read.
enum class OutsideFileError {
    None,
    Missing,     // no such file, or a folder on the way is missing
    NotRegular,  // a folder, named pipe, device or socket
    TooLarge,    // more bytes than the caller's bound
    Unreadable,  // no permission, too many open files, an I/O error
};

// A short English text for the error ("not a regular file", …), for logs and messages.
const char* OutsideFileErrorText(OutsideFileError error);

// read(2), again when a signal interrupted it: bytes read, 0 at the end, -1 with errno.
long ReadRetrying(int fd, void* to, std::size_t count);

// No bound: only the kind of the file is checked.
inline constexpr std::uint64_t kAnyFileSize = UINT64_MAX;

// A regular file opened for reading: stat first (nothing else is even opened), then
// opened with O_NONBLOCK | O_NOCTTY and checked again on the open descriptor, so a
// file swapped for a pipe in between is refused as well.
class BoundedFile {
public:
    BoundedFile() = default;
    // Opens path; when it is refused the object holds no file and Error() tells why.
    BoundedFile(const std::string& path, std::uint64_t maxBytes);
    BoundedFile(BoundedFile&& other) noexcept;
    BoundedFile& operator=(BoundedFile&& other) noexcept;
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;
    ~BoundedFile();

    bool IsOpen() const { return m_fd >= 0; }
    OutsideFileError Error() const { return m_error; }
    // The system's error number of a refused opening (EISDIR for a folder, ENXIO for any
    // other file that is not regular, EFBIG for a file above the bound); 0 when open.
    int Errno() const { return m_errno; }
    int Descriptor() const { return m_fd; }
    // The size the file had when it was opened.
    std::uint64_t Size() const { return m_size; }
    std::uint64_t MaxBytes() const { return m_maxBytes; }

    // Reads the file from its current offset to its end: TooLarge when that passes the
    // bound (a file grown since it was opened), the bytes read so far are then dropped.
    OutsideFileError ReadAll(std::string& bytes);
    OutsideFileError ReadAll(std::vector<unsigned char>& bytes);
    // Hands the descriptor over (to a library that reads it); the object holds no file.
    int Release();
    void Close();

private:
    // The open descriptor, or -1 with the refusal noted.
    int OpenRegular(const std::string& path, std::uint64_t maxBytes);
    template <class Bytes>
    OutsideFileError ReadInto(Bytes& bytes);

    int m_fd = -1;
    OutsideFileError m_error = OutsideFileError::Missing;
    int m_errno = ENOENT;
    std::uint64_t m_size = 0;
    std::uint64_t m_maxBytes = 0;
};

// Whether path names a regular file of at most maxBytes that opens for reading; reads
// nothing and never blocks. The check a path gets before it is handed on.
OutsideFileError CheckOutsideFile(const std::string& path, std::uint64_t maxBytes = kAnyFileSize);

// The whole file, when it is a regular file of at most maxBytes.
OutsideFileError ReadOutsideFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes);
OutsideFileError ReadOutsideFile(const std::string& path, std::uint64_t maxBytes, std::vector<unsigned char>& bytes);

}  // namespace qx
