/*
 * Moves databases and raw file contents between disk and memory. The whole-file reads all end in
 * the ReadFile that fills a std::string: the wide-path forms convert the path first, the array
 * forms copy the result, and ReadCompressed only forwards. ReadDatabase parses through its own
 * stream instead, and WriteDatabase writes either one file or a set that is committed together.
 * ConvertYdbFile chains the two and calls DeleteGzFolder when either fails.
 */
#include "core/persist/CDBFile.h"

#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Database.h"
#include "core/persist/PPersistent.h"
#include "core/persist/Utf.h"
#include "core/persist/GzFile.h"
#include "core/persist/OwnFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes read from a database file at a time.
constexpr std::size_t kReadWindow = std::size_t{1} << 20;

// The array is one byte longer than the data, so even empty input gets its terminator. The result
// is true in every case, which lets callers chain this after a read with && and leaves their
// buffer and length alone when that read fails.
bool ToArray(const std::string& bytes, std::unique_ptr<char[]>& buffer, std::size_t& length)
{
    buffer = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    length = bytes.size();
    return true;
}

// A bare file name has no folder part; "." stands in for it, so the database's folder and the
// own-file paths built from it are never based on an empty string.
std::string FileFolder(const std::string& path)
{
    const std::string folder = CDBFile::FolderOf(path);
    return folder.empty() ? "." : folder;
}

std::string LastComponent(std::string_view path)
{
    // Without this, "out/jobs/" would give an empty name instead of "jobs". A lone "/" is not
    // shortened and still gives an empty name.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.remove_suffix(1);
    const auto sep = path.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

}  // namespace

bool CDBFile::ReadFile(const char* utf8Path, std::string& bytes)
{
    if (!utf8Path || !*utf8Path)
        return false;
    return qx::ReadWholeFile(utf8Path, bytes, kMaxFileBytes) == qx::FileReadResult::Ok;
}

bool CDBFile::ReadFile(const char* utf8Path, std::unique_ptr<char[]>& buffer, std::size_t& length)
{
    std::string bytes;
    return ReadFile(utf8Path, bytes) && ToArray(bytes, buffer, length);
}

bool CDBFile::ReadFileW(const char16_t* path, std::string& bytes)
{
    const auto utf8 = WideToUtf8(path);
    return utf8 && ReadFile(utf8->c_str(), bytes);
}

bool CDBFile::ReadFileW(const char16_t* path, std::unique_ptr<char[]>& buffer, std::size_t& length)
{
    std::string bytes;
    return ReadFileW(path, bytes) && ToArray(bytes, buffer, length);
}

bool CDBFile::ReadCompressed(const char16_t* path, std::string& bytes)
{
    return ReadFileW(path, bytes);
}

bool CDBFile::ReadCompressed(const char16_t* path, std::unique_ptr<char[]>& buffer, std::size_t& length)
{
    return ReadFileW(path, buffer, length);
}

bool CDBFile::WriteDatabase(CPerDatabase& database, const std::string& path, bool keepTogether, std::string* error)
{
    const std::string folder = FileFolder(path);
    const auto storeMain = [&](POutInterface& device) {
        COStream os(device);
        return database.Store(os, true, !keepTogether);
    };
    bool ok = false;
    if (keepTogether) {
        ok = qx::WriteFileAtomically(path, true, storeMain, error);
    } else {
        // The own files and the main file are all written before any is put in
        // place, so a failed write leaves the previous set. The main file comes
        // last: an interrupted rename leaves the old main file, whose every
        // font and logo still has a file.
        qx::AtomicFileSet files;
        std::string why;
        const bool ownOk = database.StoreFontsAndLogos(
            [&](const std::string& name, qx::OwnFileKind kind, std::string_view record) {
                // When no path can be made for the name, the callback fails without filling why,
                // and the message below then ends at the folder.
                const auto ownPath = qx::OwnFilePath(folder, name, kind);
                return ownPath && files.AddBytes(*ownPath, true, record, &why);
            });
        if (!ownOk) {
            if (error)
                *error = "fonts and logos could not all be written as own files into " + folder +
                         (why.empty() ? std::string() : ": " + why);
            return false;
        }
        ok = files.Add(path, true, storeMain, error) && files.Commit(error);
    }
    if (ok) {
        // Done only once the files are in place, so a failed save leaves the database marked as
        // changed and tied to its old folder.
        database.SetFolder(folder);
        database.ClearChanged();
    }
    return ok;
}

bool CDBFile::ReadDatabase(CPerDatabase& database, const std::string& path, std::string* error)
{
    // Parsed as the file is read, through a window that stays in the cache: a block
    // of the whole file would be written once and read once more from memory.
    qx::FileInput input;
    if (path.empty() || input.Open(path, kMaxFileBytes) != qx::FileReadResult::Ok) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    // Own files are found through the database's folder, so it must point beside the new file
    // before Restore starts. The old value is kept to be put back on failure.
    const std::string oldFolder = database.GetFolder();
    database.SetFolder(FileFolder(path));
    CIStream is(input, kReadWindow);
    int ok = 0;
    try {
        ok = database.Restore(is, true, true);
        if (!ok && error)
            *error = database.GetRestoreError();
    } catch (const PPersistent::Exception& e) {
        if (error)
            *error = std::string(e.text ? e.text : "PPersistent") + ": error " + std::to_string(e.code);
    }
    // A failing read ends the stream as bad, which no restore takes for a whole one.
    if (!ok && (input.Failed() || input.BytesRead() == 0) && error)
        *error = "cannot read " + path;
    if (!ok)
        database.SetFolder(oldFolder);
    return ok != 0;
}

bool CDBFile::ConvertYdbFile(const std::string& oldPath, const std::string& folder)
{
    // The last component also names the file inside: "out/jobs/" leads to "out/jobs//jobs.gz".
    // Paths ending in "." or ".." and the root offer no usable name.
    const std::string name = LastComponent(folder);
    if (folder.empty() || name.empty() || name == "." || name == ".." || name == "/")
        return false;
    // Starting from a folder made here means the cleanup below has only this call's files to
    // remove. mkdir makes just the last level, so the parent must exist.
    if (::mkdir(folder.c_str(), 0777) != 0)
        return false;  // exists already, or cannot be made
    Database database;
    bool ok = ReadDatabase(database, oldPath) &&
              WriteDatabase(database, folder + "/" + name + ".gz", false);
    if (!ok)
        DeleteGzFolder(folder);
    return ok;
}

std::string CDBFile::FolderOf(std::string_view path)
{
    const auto sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos)
        return {};
    // Cutting at 0 would leave an empty string, which means no folder; "/a.gz" therefore gives
    // "/", while "a.gz" gives nothing.
    if (sep == 0)
        return std::string(1, path[0]);
    return std::string(path.substr(0, sep));
}

std::string CDBFile::ExtensionOf(std::string_view path)
{
    // The dot is looked for after the last separator only: "jobs.d/main" has no extension, and
    // "a.tar.gz" has "gz".
    const auto sep = path.find_last_of("/\\");
    const std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const auto dot = last.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(last.substr(dot + 1));
}

bool DeleteGzFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            // The suffix needs at least one character before it and must match in case. A file
            // named "a.GZ" or just ".gz" stays, and the folder stays with it.
            if (name.size() <= 3 || name.substr(name.size() - 3) != ".gz")
                continue;
            const std::string path = folder + "/" + std::string(name);
            struct stat st {};
            // lstat: a link is removed itself, whatever it points to.
            if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                ::unlink(path.c_str());
        }
        ::closedir(dir);
    }
    // rmdir takes only an empty folder, so anything left above makes the result false instead of
    // being deleted.
    if (::rmdir(folder.c_str()) == 0)
        return true;
    struct stat st {};
    // A folder that was not there to begin with counts as gone; other lstat errors do not.
    return ::lstat(folder.c_str(), &st) != 0 && errno == ENOENT;
}
