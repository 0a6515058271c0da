/*
 * Checks names typed for entries, turns entry names into proposed file names and fills values into
 * catalogue texts; the functions keep no state between calls.
 */
#include "app/filemanager/panel/EntryNames.h"

#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/controls/ControlText.h"

namespace qx::filemanager {

bool IsAllowedEntryName(std::string_view name)
{
    // NUL needs its own search, because the list of forbidden characters is a C string that ends
    // before it.
    return !name.empty() && name.size() < 30 && name.find_first_of("|\"<>/\\:?*") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string ExportFileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        switch (c) {
        case '.': out += '_'; break;
        case '|': out += "%7C"; break;
        case '<': out += "%3C"; break;
        case '>': out += "%3E"; break;
        case '\\': out += "%5C"; break;
        case '/': out += "%2F"; break;
        case '?': out += "%3F"; break;
        case '"': break;
        default: out += c; break;
        }
    }
    return out;
}

std::string FormatLoadedText(int id, std::initializer_list<std::string> values)
{
    const std::string text = LoadText(id);
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With "%s: %s" and the single value "a" the result is "a: %s": placeholders left without
        // a value stay as written.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace qx::filemanager
