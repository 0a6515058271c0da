#pragma once
#include <string>
#include <initializer_list>
#include <string_view>

// Names the user types for database entries, and the file names proposed for them.
namespace qx::filemanager {

// A name the file manager stores: 1 to 29 bytes of UTF-8, none of | " < > / \ : ? *.
// Such a name can also name an entry's own file without leaving its folder.
bool IsAllowedEntryName(std::string_view name);

// The file name a save dialog proposes for an entry: "." → "_", "|" → "%7C", "<" → "%3C",
// ">" → "%3E", "\" → "%5C", "/" → "%2F", "?" → "%3F", double quotes dropped.
std::string ExportFileName(std::string_view name);

// The catalogue text with each "%s" replaced by the next value (the values are not read as
// formats themselves).
std::string FormatLoadedText(int id, std::initializer_list<std::string> values);

}  // namespace qx::filemanager
