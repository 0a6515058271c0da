/*
 * Turns file paths into extensions and object names, and rewrites a list of unread drawing
 * elements. It is plain string work without file access, so a path need not exist. The object name
 * is found by dropping the folders, cutting at the first dot and only then undoing the escapes.
 */
#include "app/filemanager/import/ImportNames.h"

#include <array>
#include <utility>

namespace qx::filemanager {

namespace {

std::string_view NamePartOf(std::string_view path)
{
    // Both separators count on every platform, and a path that ends in one has an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

char LowerExtChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string FileExtension(std::string_view path)
{
    const std::string_view name = NamePartOf(path);
    // "logo.tar.gz" gives "gz"; "logo" and "logo." both give an empty text.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string UnescapeObjectName(std::string_view text)
{
    // One pass per escape, in this order: "%253A" becomes "%3A" and then ":", as the
    // names of older exports were read.
    static constexpr std::array<std::pair<std::string_view, char>, 9> kEscapes = {{
        {"%25", '%'}, {"%7C", '|'}, {"%3C", '<'}, {"%3E", '>'}, {"%5C", '\\'},
        {"%2F", '/'}, {"%22", '"'}, {"%3F", '?'}, {"%3A", ':'},
    }};
    std::string name(text);
    for (const auto& [escape, character] : kEscapes) {
        std::string out;
        out.reserve(name.size());
        std::size_t from = 0;
        // The search goes on behind the replaced escape, so a pass does not read its own output:
        // "%2525" becomes "%25" and stays so.
        for (std::size_t at = name.find(escape); at != std::string::npos; at = name.find(escape, from)) {
            out.append(name, from, at - from);
            out += character;
            from = at + escape.size();
        }
        out.append(name, from, std::string::npos);
        name = std::move(out);
    }
    return name;
}

std::string ObjectNameOfFile(std::string_view path)
{
    const std::string_view name = NamePartOf(path);
    // Cutting comes before unescaping, so "a%2Fb.v2.svg" offers "a/b" and the restored slash is
    // not taken for a folder.
    return UnescapeObjectName(name.substr(0, name.find('.')));
}

bool SameExtension(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerExtChar(a[i]) != LowerExtChar(b[i]))
            return false;
    return true;
}

std::string NameAsDxfEntities(std::string_view unread)
{
    // The elements the DXF conversion draws from one kind of entity each (a polyline may be
    // a POLYLINE or an ARC, a polygon a SOLID or a closed POLYLINE: those stay).
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kEntities{{
        {"<text>", "TEXT"},
        {"<line>", "LINE"},
        {"<circle>", "CIRCLE"},
    }};
    std::string out;
    while (!unread.empty()) {
        const std::size_t end = unread.find('\n');
        std::string_view line = unread.substr(0, end);
        unread.remove_prefix(end == std::string_view::npos ? unread.size() : end + 1);
        for (const auto& [element, entity] : kEntities) {
            // The colon must follow the element directly: "<text>: 2" becomes "TEXT: 2", and only
            // the element is replaced, not the count.
            if (line.starts_with(element) && line.substr(element.size()).starts_with(':')) {
                out += entity;
                line.remove_prefix(element.size());
                break;
            }
        }
        out += line;
        // A last line without a line feed is not given one.
        if (end != std::string_view::npos)
            out += '\n';
    }
    return out;
}

}  // namespace qx::filemanager
