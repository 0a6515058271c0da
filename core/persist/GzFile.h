#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class POutInterface;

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
