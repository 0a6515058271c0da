#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class CPerDatabase;

// Database files: reading whole files (plain or gzip alike), writing the database
// stream gzip-compressed (a new file renamed over the old one, so a failed save
// leaves the old file as it was), own files of fonts and logos beside it. The
// folder of the file is always passed on explicitly; nothing changes the process's
// current folder.
class CDBFile {
public:
    // Most bytes a whole-file read takes (after inflating).
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

    // Reads the file whole through the gzip reader. False when it cannot be
    // opened or read, is empty, is a damaged or cut-off gzip file, or is too big.
    static bool ReadFile(const char* utf8Path, std::string& bytes);
    // The same into a new zero-terminated array (length without the terminator).
    static bool ReadFile(const char* utf8Path, std::unique_ptr<char[]>& buffer, std::size_t& length);
    static bool ReadFileW(const char16_t* path, std::string& bytes);
    static bool ReadFileW(const char16_t* path, std::unique_ptr<char[]>& buffer, std::size_t& length);
    static bool ReadCompressed(const char16_t* path, std::string& bytes);
    static bool ReadCompressed(const char16_t* path, std::unique_ptr<char[]>& buffer, std::size_t& length);

    // Writes the database stream (Store with its flag on) gzip-compressed to
    // path. Without keepTogether the fonts and logos go to own files in the
    // file's folder and the stream holds no bodies for them; every file is
    // written in full before any replaces its old one, so a failed save leaves
    // the previous set (qx::AtomicFileSet). On success the
    // database's folder becomes the file's folder and its changed flag is
    // cleared. False when any step fails (error tells why).
    static bool WriteDatabase(CPerDatabase& database, const std::string& path, bool keepTogether,
                              std::string* error = nullptr);
    // Reads a database file: the whole file, the database's folder set to the
    // file's folder (own files are read from there), Restore with both flags on.
    // False, with the database as it was, on any failure (also a record reader's
    // exception).
    static bool ReadDatabase(CPerDatabase& database, const std::string& path, std::string* error = nullptr);
    // Converts an old single-file database into the folder form: the folder must
    // not exist; it is made and gets "<last component of folder>.gz" with the
    // fonts and logos as own files beside it. False (and no folder left behind)
    // on failure.
    static bool ConvertYdbFile(const std::string& oldPath, const std::string& folder);

    // The folder part of a path ('/' or '\' as separator), without the trailing
    // separator; empty when the path has none ("/" for a file in the root).
    static std::string FolderOf(std::string_view path);
    // The text after the last '.' of the last path component; empty when none.
    static std::string ExtensionOf(std::string_view path);
};

// Deletes the files ending in ".gz" directly in the folder (symbolic links are
// removed, never followed), then the folder; true when the folder is gone.
bool DeleteGzFolder(const std::string& folder);
