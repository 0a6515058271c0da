#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/IOInterfaces.h"

#include <cstdint>

namespace qx {

enum class FileReadResult { Ok, Missing, Failed };

// Reads a whole file through zlib's gz reader: gzip data is inflated, plain data
// comes as it is. Failed for an unreadable, empty, damaged or cut-off file and
// for more than maxBytes of data.
FileReadResult ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes);

// The same into a block that is not zeroed first (a large file read once).
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};
FileReadResult ReadWholeFile(const std::string& path, FileBytes& out, std::size_t maxBytes);

// A whole file read in pieces, for a reader that parses the bytes as they come
// instead of keeping all of them: gzip data (one member or several) is inflated,
// plain data comes as it is, as ReadWholeFile takes them. ReadBlock gives -1 (and
// Failed() turns true) for an I/O error, damaged gzip data, a gzip member cut off
// anywhere (in its trailer too) and once more than maxBytes came; 0 only after the
// whole file was read and found sound.
class FileInput : public PInputInterface {
public:
    FileInput();
    ~FileInput() override;

    // Opens a regular file (without blocking on anything else), bounded in size
    // before it is read as ReadWholeFile bounds it.
    FileReadResult Open(const std::string& path, std::size_t maxBytes);
    int ReadBlock(char* buffer, int length, int value) override;
    bool Failed() const { return m_bFailed; }
    std::uint64_t BytesRead() const { return m_read; }
    // How many bytes the open file will likely give (the size noted in a gzip
    // trailer is only a hint), within maxBytes.
    std::size_t SizeHint() const { return m_sizeHint; }

private:
    struct Inflater;
    int Fail();
    void Close();
    // Raw bytes of the file; -1 on an error.
    long ReadRaw(unsigned char* to, std::size_t len);
    // Inflated bytes into to: up to len, fewer only at the end; -1 on an error.
    long Inflate(char* to, std::size_t len);
    // After a member: whether another one follows (anything else after a member
    // is not data, as zlib's reader has it); -1 on an error.
    int NextMember();

    int m_fd = -1;
    std::unique_ptr<Inflater> m_pInflater;  // for gzip data only
    std::size_t m_maxBytes = 0;
    std::uint64_t m_read = 0;
    std::size_t m_sizeHint = 0;
    bool m_bFailed = false;
    bool m_bEnded = false;
};

// Writes a file so that it is either wholly new or left as it was: the content
// goes into a new file in the same folder, which is flushed to the disk and then
// renamed over the path. fill writes the content into the device and returns
// false to give up; an exception from fill also gives up (and is not passed on).
// On failure the temporary file is removed and error (when given) says why.
// The temporary file is ".<name>.<process id>-<id>.tmp", locked while it is
// written; before writing, such files of path that no running save holds (left
// by a killed save) are removed. The file keeps the mode of the file it replaces;
// a new file gets newFileMode less the umask.
bool WriteFileAtomically(const std::string& path, bool gzip, const std::function<bool(POutInterface&)>& fill,
                         std::string* error = nullptr, unsigned newFileMode = 0666);

// The same for bytes at hand.
bool WriteBytesAtomically(const std::string& path, bool gzip, std::string_view bytes, std::string* error = nullptr,
                          unsigned newFileMode = 0666);

// Files that belong together, written so that a failure leaves the previous set:
// Add writes each file as WriteFileAtomically does but stops before the rename;
// Commit then renames them over their paths in the order they were added. When a
// rename fails, the files already replaced get their previous content back (kept
// meanwhile under a second hard link; a file that was not there is removed).
// Files added but not put in place are removed with the set.
class AtomicFileSet {
public:
    AtomicFileSet() = default;
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;
    ~AtomicFileSet();

    bool Add(const std::string& path, bool gzip, const std::function<bool(POutInterface&)>& fill,
             std::string* error = nullptr);
    bool AddBytes(const std::string& path, bool gzip, std::string_view bytes, std::string* error = nullptr);
    // Puts every added file in place, or none where the file system allows; the
    // set is empty afterwards.
    bool Commit(std::string* error = nullptr);

private:
    struct Entry {
        std::string path;
        std::string temp;
    };
    std::vector<Entry> m_entries;
};

}  // namespace qx
