#pragma once
#include <optional>
#include <string>
#include <string_view>

class PPersistent;

// The own files of fonts and logos ("<name>.fn.gz", "<name>.lgo.gz") beside the
// database file. Every own-file path is built here, and only here: the entry name
// comes from database files and from the controller, so a name that could leave
// the folder is refused. Nothing here changes the process's current folder.
namespace qx {

enum class OwnFileKind { Font, Logo };

// ".fn.gz" or ".lgo.gz".
const char* OwnFileEnding(OwnFileKind kind);

// False for an empty name and for one holding '/', '\', ".." or NUL.
bool IsSafeOwnFileName(std::string_view name);

// folder + '/' + name + ending; none for a refused name or an empty folder.
std::optional<std::string> OwnFilePath(std::string_view folder, std::string_view name, OwnFileKind kind);
// The path of an object's own file: its name in its database's folder; none
// without a database, a folder or an acceptable name.
std::optional<std::string> OwnFilePath(const PPersistent& object, OwnFileKind kind);

enum class OwnFileRead {
    Ok,
    Refused,     // no database folder, or a name that is not a plain file name
    Missing,     // no such file
    Unreadable,  // exists but cannot be read, is empty or is damaged
};

// Reads the object's own file whole (gzip or plain) into bytes.
OwnFileRead ReadOwnFile(const PPersistent& object, OwnFileKind kind, std::string& bytes);

// Writes the bytes gzip-compressed as the own file of name in folder (a new file
// renamed over the old one); false for a refused name or a failed write.
bool WriteOwnFile(std::string_view folder, std::string_view name, OwnFileKind kind, std::string_view bytes);

// Largest own file that is read (after inflating).
constexpr std::size_t kMaxOwnFileBytes = std::size_t{1} << 30;

}  // namespace qx
