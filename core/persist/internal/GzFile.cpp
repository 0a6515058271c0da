#include "core/persist/GzFile.h"

#include "core/persist/Guid.h"
#include "core/persist/IOInterfaces.h"
#include "platform/sys/BoundedFile.h"

#include <algorithm>
#include <optional>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace qx {

namespace {

constexpr unsigned kGzBuffer = 128 * 1024;
constexpr std::size_t kWriteBuffer = 256 * 1024;

// Output device over an open file: plain or gzip, buffered. Remembers the first
// failure; from then on it refuses every byte.
class FileOutDevice : public POutInterface {
public:
    FileOutDevice(int fd, gzFile gz) : m_fd(fd), m_gz(gz) { m_buffer.reserve(kWriteBuffer); }

    int PutByte(int byte, int) override
    {
        const char c = static_cast<char>(byte);
        return WriteBytes(&c, 1) == 1 ? 0 : -1;
    }
    std::size_t WriteBytes(const char* data, std::size_t len) override
    {
        if (m_bFailed)
            return 0;
        if (m_buffer.size() + len > kWriteBuffer && !Drain())
            return 0;
        if (len >= kWriteBuffer)
            return Emit(data, len) ? len : 0;
        m_buffer.insert(m_buffer.end(), data, data + len);
        return len;
    }
    void Flush() override { Drain(); }
    int Reset(int) override { return 0; }
    int PutCommand(int) override { return 0; }

    bool Drain()
    {
        if (m_bFailed)
            return false;
        const bool ok = m_buffer.empty() || Emit(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }
    bool Failed() const { return m_bFailed; }
    int Errno() const { return m_errno; }

private:
    bool Emit(const char* data, std::size_t len)
    {
        while (len > 0 && !m_bFailed) {
            if (m_gz) {
                const unsigned step = static_cast<unsigned>(std::min<std::size_t>(len, 1u << 30));
                const int n = gzwrite(m_gz, data, step);
                if (n <= 0) {
                    m_errno = errno;
                    m_bFailed = true;
                    break;
                }
                data += n;
                len -= static_cast<std::size_t>(n);
            } else {
                const ssize_t n = ::write(m_fd, data, len);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    m_errno = errno;
                    m_bFailed = true;
                    break;
                }
                data += n;
                len -= static_cast<std::size_t>(n);
            }
        }
        return !m_bFailed;
    }

    int m_fd;
    gzFile m_gz;
    std::vector<char> m_buffer;
    bool m_bFailed = false;
    int m_errno = 0;
};

std::string FolderPart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// How many bytes the file will give: its size when plain, the size noted in a gzip
// trailer (a hint only: it is the size modulo 4 GiB of the last member).
std::size_t SizeHint(int fd, std::size_t maxBytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return 0;
    const auto fileSize = static_cast<std::size_t>(st.st_size);
    unsigned char magic[2] = {};
    if (::pread(fd, magic, 2, 0) != 2 || magic[0] != 0x1f || magic[1] != 0x8b)
        return std::min(fileSize, maxBytes);
    unsigned char tail[4] = {};
    if (fileSize < 18 || ::pread(fd, tail, 4, static_cast<off_t>(fileSize - 4)) != 4)
        return 0;
    const std::size_t noted = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (std::size_t{tail[3]} << 24);
    // Only a hint: a damaged or forged trailer must not make a huge reservation.
    return std::min({noted, fileSize * 64 + (std::size_t{1} << 20), maxBytes});
}

// A temporary file of a save is ".<name>.<pid>-<id>.tmp"; older saves wrote
// ".<name>.<id>.tmp". The part between name and ".tmp" of such a file, or none.
std::optional<std::string_view> TemporaryTag(std::string_view entry, std::string_view name)
{
    constexpr std::string_view kEnd = ".tmp";
    if (entry.size() <= name.size() + 2 + kEnd.size() || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.' || entry.substr(entry.size() - kEnd.size()) != kEnd)
        return std::nullopt;
    const std::string_view tag = entry.substr(name.size() + 2, entry.size() - name.size() - 2 - kEnd.size());
    if (tag.find_first_not_of("0123456789abcdefABCDEF-") != std::string_view::npos)
        return std::nullopt;
    return tag;
}

// Whether the process named in a tag may still be writing its file.
bool WriterMayRun(std::string_view tag)
{
    const auto dash = tag.find('-');
    if (dash == std::string_view::npos || dash == 0)
        return true;  // no process id: only the age tells
    long pid = 0;
    for (const char c : tag.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000)
            return true;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A running save holds a lock on its temporary file from creation to rename,
// except for the moments right after it is made and right before the rename;
// a file untouched this long with its writer apparently alive is left over
// nonetheless (a reused process id, or a name without one).
constexpr std::time_t kAbandonedAfterSeconds = 3600;

// Removes the temporary files that killed or crashed saves of path left beside
// it. A file that a running save holds stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const auto tag = TemporaryTag(entry->d_name, name);
        if (!tag)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            (!WriterMayRun(*tag) || std::time(nullptr) - st.st_mtime > kAbandonedAfterSeconds))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

namespace {

// What ReadWholeFile fills: a string (zeroed as it grows) or a block (not zeroed).
struct StringSink {
    std::string data;
    std::size_t Capacity() const { return data.capacity(); }
    std::size_t Size() const { return data.size(); }
    void Reserve(std::size_t n) { data.reserve(n); }
    char* Grow(std::size_t n)
    {
        const std::size_t old = data.size();
        data.resize(old + n);
        return data.data() + old;
    }
    void Truncate(std::size_t n) { data.resize(n); }
};

struct BlockSink {
    FileBytes bytes;
    std::size_t capacity = 0;
    std::size_t Capacity() const { return capacity; }
    std::size_t Size() const { return bytes.size; }
    void Reserve(std::size_t n)
    {
        if (n <= capacity)
            return;
        auto block = std::make_unique_for_overwrite<char[]>(n);
        if (bytes.size > 0)
            std::memcpy(block.get(), bytes.data.get(), bytes.size);
        bytes.data = std::move(block);
        capacity = n;
    }
    char* Grow(std::size_t n)
    {
        if (capacity - bytes.size < n)
            Reserve(std::max(2 * capacity, bytes.size + n));
        char* at = bytes.data.get() + bytes.size;
        bytes.size += n;
        return at;
    }
    void Truncate(std::size_t n) { bytes.size = n; }
};

template <class Sink>
FileReadResult ReadWholeFileInto(const std::string& path, Sink& data, std::size_t maxBytes)
{
    FileInput input;
    if (const FileReadResult opened = input.Open(path, maxBytes); opened != FileReadResult::Ok)
        return opened;
    data.Reserve(input.SizeHint() + 1);  // + 1: the read that finds the end
    for (;;) {
        const std::size_t want = data.Capacity() > data.Size() ? data.Capacity() - data.Size()
                                                               : std::max<std::size_t>(data.Size(), 1u << 16);
        const std::size_t room = std::min({want, maxBytes + 1 - data.Size(), std::size_t{1} << 30});
        const std::size_t old = data.Size();
        char* to = data.Grow(room);
        const int n = input.ReadBlock(to, static_cast<int>(room), 0);
        data.Truncate(old + static_cast<std::size_t>(std::max(n, 0)));
        if (n < 0)
            return FileReadResult::Failed;
        if (n == 0)
            break;
    }
    return data.Size() == 0 ? FileReadResult::Failed : FileReadResult::Ok;
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes)
{
    StringSink sink;
    const FileReadResult result = ReadWholeFileInto(path, sink, maxBytes);
    if (result == FileReadResult::Ok)
        out = std::move(sink.data);
    return result;
}

FileReadResult ReadWholeFile(const std::string& path, FileBytes& out, std::size_t maxBytes)
{
    BlockSink sink;
    const FileReadResult result = ReadWholeFileInto(path, sink, maxBytes);
    if (result == FileReadResult::Ok)
        out = std::move(sink.bytes);
    return result;
}

struct FileInput::Inflater {
    z_stream stream{};
    std::vector<unsigned char> input = std::vector<unsigned char>(kGzBuffer);
    bool inMember = true;
};

FileInput::FileInput() = default;

FileInput::~FileInput()
{
    Close();
}

void FileInput::Close()
{
    if (m_pInflater) {
        inflateEnd(&m_pInflater->stream);
        m_pInflater.reset();
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int FileInput::Fail()
{
    m_bFailed = true;
    Close();
    return -1;
}

FileReadResult FileInput::Open(const std::string& path, std::size_t maxBytes)
{
    Close();
    m_maxBytes = maxBytes;
    m_read = 0;
    m_bFailed = true;
    m_bEnded = false;
    // Stored gzip data is never much larger than what it holds, so a file far above
    // the bound is refused before it is read.
    const std::uint64_t fileBound = maxBytes >= UINT64_MAX / 2 ? UINT64_MAX : maxBytes + maxBytes / 8 + (1u << 16);
    BoundedFile file(path, fileBound);
    if (!file.IsOpen())
        return file.Error() == OutsideFileError::Missing ? FileReadResult::Missing : FileReadResult::Failed;
    m_fd = file.Release();
    m_sizeHint = qx::SizeHint(m_fd, maxBytes);
    unsigned char magic[2] = {};
    if (::pread(m_fd, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        auto inflater = std::make_unique<Inflater>();
        if (inflateInit2(&inflater->stream, 15 + 16) != Z_OK) {
            Close();
            return FileReadResult::Failed;
        }
        m_pInflater = std::move(inflater);
    }
    m_bFailed = false;
    return FileReadResult::Ok;
}

long FileInput::ReadRaw(unsigned char* to, std::size_t len)
{
    return qx::ReadRetrying(m_fd, to, len);
}

int FileInput::NextMember()
{
    z_stream& stream = m_pInflater->stream;
    auto& input = m_pInflater->input;
    // The two magic bytes, which a read may have split.
    if (stream.avail_in < 2) {
        if (stream.avail_in == 1)
            input[0] = *stream.next_in;
        const long n = ReadRaw(input.data() + stream.avail_in, input.size() - stream.avail_in);
        if (n < 0)
            return -1;
        stream.next_in = input.data();
        stream.avail_in += static_cast<uInt>(n);
    }
    if (stream.avail_in < 2 || stream.next_in[0] != 0x1f || stream.next_in[1] != 0x8b)
        return 0;
    if (inflateReset(&stream) != Z_OK)
        return -1;
    m_pInflater->inMember = true;
    return 1;
}

long FileInput::Inflate(char* to, std::size_t len)
{
    z_stream& stream = m_pInflater->stream;
    stream.next_out = reinterpret_cast<Bytef*>(to);
    stream.avail_out = static_cast<uInt>(len);
    while (stream.avail_out > 0 && !m_bEnded) {
        if (!m_pInflater->inMember) {
            const int next = NextMember();
            if (next < 0)
                return -1;
            if (next == 0) {
                m_bEnded = true;
                break;
            }
        }
        if (stream.avail_in == 0) {
            const long n = ReadRaw(m_pInflater->input.data(), m_pInflater->input.size());
            if (n <= 0)
                return -1;  // an error, or the file ends inside a member
            stream.next_in = m_pInflater->input.data();
            stream.avail_in = static_cast<uInt>(n);
        }
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            m_pInflater->inMember = false;
        else if (result != Z_OK && result != Z_BUF_ERROR)
            return -1;
    }
    return static_cast<long>(len - stream.avail_out);
}

int FileInput::ReadBlock(char* buffer, int length, int)
{
    if (m_bFailed)
        return -1;
    if (m_fd < 0 || length <= 0)
        return 0;
    // One byte past the bound is asked for, so a file of more is told from one of exactly as many.
    const std::uint64_t left = m_maxBytes + std::uint64_t{1} - m_read;
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<unsigned>(length), left));
    const long n = m_pInflater ? Inflate(buffer, room) : ReadRaw(reinterpret_cast<unsigned char*>(buffer), room);
    if (n < 0)
        return Fail();
    m_read += static_cast<std::uint64_t>(n);
    if (m_read > m_maxBytes)
        return Fail();
    if (n == 0 && ::close(m_fd) != 0) {
        m_fd = -1;
        return Fail();
    }
    if (n == 0) {
        m_fd = -1;
        Close();
    }
    return static_cast<int>(n);
}

namespace {

// Makes the renames in folder reach the disk.
void SyncFolder(const std::string& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// The first half of a save: the content in a new temporary file beside path,
// flushed to the disk. Its name, or none (nothing left behind, error says why).
std::optional<std::string> WriteTemporary(const std::string& path, bool gzip,
                                          const std::function<bool(POutInterface&)>& fill, std::string* error,
                                          unsigned newFileMode = 0666)
{
    if (path.empty() || path.back() == '/') {
        SetError(error, "no file name");
        return std::nullopt;
    }
    const std::string folder = FolderPart(path);
    RemoveStaleTemporaries(folder, NamePart(path));
    int fd = -1;
    std::string temp;
    const std::string owner = std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        const std::string id = NewGuidId();
        temp = folder + "/." + NamePart(path) + "." + owner + (id.empty() ? std::to_string(attempt) : id.substr(1, 8)) +
               ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(newFileMode & 07777));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        SetError(error, "cannot create a file in " + folder + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // Held until the file is closed: a save beside this one leaves the file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    bool ok = true;
    std::string why;
    gzFile gz = nullptr;
    if (gzip) {
        const int dupFd = ::dup(fd);
        gz = dupFd >= 0 ? gzdopen(dupFd, "wb") : nullptr;
        if (!gz) {
            if (dupFd >= 0)
                ::close(dupFd);
            ok = false;
            why = "cannot start compression";
        } else {
            gzbuffer(gz, kGzBuffer);
        }
    }
    if (ok) {
        FileOutDevice device(fd, gz);
        try {
            ok = fill(device);
            if (!ok)
                why = "the content could not be written";
        } catch (const std::exception& e) {
            ok = false;
            why = std::string("writing failed: ") + e.what();
        } catch (...) {
            ok = false;
            why = "writing failed";
        }
        if (!device.Drain() || device.Failed()) {
            ok = false;
            why = std::string("write error: ") + std::strerror(device.Errno() ? device.Errno() : EIO);
        }
    }
    if (gz && gzclose_w(gz) != Z_OK && ok) {
        ok = false;
        why = std::string("write error: ") + std::strerror(errno ? errno : EIO);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::string("cannot flush to the disk: ") + std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::string("write error: ") + std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        SetError(error, why);
        return std::nullopt;
    }
    return temp;
}

// A second name of a temporary file, for the file it replaces; stale ones are
// removed like the temporary files themselves.
std::string BackupName(const std::string& temp)
{
    return temp.substr(0, temp.size() - 4) + "-0.tmp";
}

}  // namespace

bool WriteFileAtomically(const std::string& path, bool gzip, const std::function<bool(POutInterface&)>& fill,
                         std::string* error, unsigned newFileMode)
{
    const auto temp = WriteTemporary(path, gzip, fill, error, newFileMode);
    if (!temp)
        return false;
    if (::rename(temp->c_str(), path.c_str()) != 0) {
        SetError(error, "cannot replace " + path + ": " + std::strerror(errno));
        ::unlink(temp->c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    SyncFolder(FolderPart(path));
    return true;
}

AtomicFileSet::~AtomicFileSet()
{
    for (const Entry& entry : m_entries)
        ::unlink(entry.temp.c_str());
}

bool AtomicFileSet::Add(const std::string& path, bool gzip, const std::function<bool(POutInterface&)>& fill,
                        std::string* error)
{
    auto temp = WriteTemporary(path, gzip, fill, error);
    if (!temp)
        return false;
    m_entries.push_back({path, std::move(*temp)});
    return true;
}

bool AtomicFileSet::AddBytes(const std::string& path, bool gzip, std::string_view bytes, std::string* error)
{
    return Add(
        path, gzip,
        [&](POutInterface& device) { return device.WriteBytes(bytes.data(), bytes.size()) == bytes.size(); },
        error);
}

bool AtomicFileSet::Commit(std::string* error)
{
    struct Backup {
        std::string name;  // a second link to the replaced file; empty when none
        bool existed = false;
    };
    std::vector<Backup> backups(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        struct stat st {};
        backups[i].existed = ::lstat(m_entries[i].path.c_str(), &st) == 0;
        if (!backups[i].existed)
            continue;
        backups[i].name = BackupName(m_entries[i].temp);
        // Without hard links (some file systems) this file cannot be put back.
        if (::link(m_entries[i].path.c_str(), backups[i].name.c_str()) != 0)
            backups[i].name.clear();
    }
    std::size_t placed = 0;
    std::string why;
    for (; placed < m_entries.size(); ++placed) {
        if (::rename(m_entries[placed].temp.c_str(), m_entries[placed].path.c_str()) != 0) {
            why = "cannot replace " + m_entries[placed].path + ": " + std::strerror(errno);
            break;
        }
    }
    const bool ok = placed == m_entries.size();
    if (!ok) {
        // The files already replaced get their previous content back, last first.
        for (std::size_t i = placed; i-- > 0;) {
            if (!backups[i].name.empty() && ::rename(backups[i].name.c_str(), m_entries[i].path.c_str()) == 0)
                backups[i].name.clear();
            else if (!backups[i].existed)
                ::unlink(m_entries[i].path.c_str());
        }
        for (std::size_t i = placed; i < m_entries.size(); ++i)
            ::unlink(m_entries[i].temp.c_str());
        SetError(error, why);
    }
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!backups[i].name.empty())
            ::unlink(backups[i].name.c_str());
        std::string folder = FolderPart(m_entries[i].path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    for (const std::string& folder : folders)
        SyncFolder(folder);
    m_entries.clear();
    return ok;
}

bool WriteBytesAtomically(const std::string& path, bool gzip, std::string_view bytes, std::string* error,
                          unsigned newFileMode)
{
    return WriteFileAtomically(
        path, gzip,
        [&](POutInterface& device) { return device.WriteBytes(bytes.data(), bytes.size()) == bytes.size(); },
        error, newFileMode);
}

}  // namespace qx
