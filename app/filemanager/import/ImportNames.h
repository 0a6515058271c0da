#pragma once
#include <string>
#include <string_view>

// What an imported file's name says: its extension and the database name it offers.
namespace qx::filemanager {

// The text after the last '.' of the file name (empty without one); folders do not count.
std::string FileExtension(std::string_view path);

// The escapes the export writes for characters a file name cannot hold, turned back:
// "%25" "%7C" "%3C" "%3E" "%5C" "%2F" "%22" "%3F" "%3A", replaced in this order.
std::string UnescapeObjectName(std::string_view text);

// The name a file offers: its name up to the first '.', unescaped.
std::string ObjectNameOfFile(std::string_view path);

// Case-insensitive comparison of extensions (ASCII).
bool SameExtension(std::string_view a, std::string_view b);

// A CAD drawing's list of what was not read ("<text>: 1", a line each) with the SVG elements
// of its conversion named as the drawing's author knows them, by the DXF entity each is drawn
// from (<text> is a TEXT); lines of other elements stay as they are.
std::string NameAsDxfEntities(std::string_view unread);

}  // namespace qx::filemanager
