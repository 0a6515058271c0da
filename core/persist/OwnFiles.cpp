/*
 * Builds the path of a file that belongs to a database object, from the database folder, the
 * object's name and an ending per kind, and reads or writes it whole. Reading and writing both go
 * through OwnFilePath, so a name that fails the check never reaches the disk.
 */
#include "core/persist/OwnFiles.h"

#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"
#include "core/persist/PPersistent.h"
#include "core/persist/GzFile.h"

namespace qx {

const char* OwnFileEnding(OwnFileKind kind)
{
    return kind == OwnFileKind::Font ? db::kFontFileEnding : db::kLogoFileEnding;
}

bool IsSafeOwnFileName(std::string_view name)
{
    // The length 3 is given because the literal holds a NUL, where a plain string would end. "a.b"
    // passes, "a..b" does not.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::optional<std::string> OwnFilePath(std::string_view folder, std::string_view name, OwnFileKind kind)
{
    // A NUL in the folder would cut the path short when it is handed on as a C string.
    if (folder.empty() || !IsSafeOwnFileName(name) || folder.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    path += name;
    path += OwnFileEnding(kind);
    return path;
}

std::optional<std::string> OwnFilePath(const PPersistent& object, OwnFileKind kind)
{
    const CPerDatabase* database = object.GetDatabase();
    // An object outside a database has no folder, so it has no path and reading it gives Refused.
    if (!database)
        return std::nullopt;
    return OwnFilePath(database->GetFolder(), object.GetName(), kind);
}

OwnFileRead ReadOwnFile(const PPersistent& object, OwnFileKind kind, std::string& bytes)
{
    const auto path = OwnFilePath(object, kind);
    if (!path)
        return OwnFileRead::Refused;
    switch (ReadWholeFile(*path, bytes, kMaxOwnFileBytes)) {
    case FileReadResult::Ok:
        return OwnFileRead::Ok;
    case FileReadResult::Missing:
        return OwnFileRead::Missing;
    case FileReadResult::Failed:
        break;
    }
    return OwnFileRead::Unreadable;
}

bool WriteOwnFile(std::string_view folder, std::string_view name, OwnFileKind kind, std::string_view bytes)
{
    const auto path = OwnFilePath(folder, name, kind);
    // Without a path the && stops before the write, so a refused name and a failed write both
    // return false.
    return path && WriteBytesAtomically(*path, true, bytes);
}

}  // namespace qx
