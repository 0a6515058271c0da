#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of an INI file as lines, edited in place so that whatever a write does not
// touch (comments, unknown lines, other sections, their order) stays as it was.
//
// "[section]" opens a section; the name is everything between the first '[' and the
// last ']' of the line, taken verbatim ("[Layout\Filling]"). "entry=value" lines
// belong to the section above them; in both parts "\\" is a backslash, "\n" and "\r"
// are line breaks, and in the entry "\=" is an equals sign, so any text round-trips.
// Names compare without regard to ASCII case; the first of equal names counts.

namespace qx::platform::internal {

class IniText {
public:
    explicit IniText(std::string_view text);

    std::optional<std::string> Get(std::string_view section, std::string_view entry) const;
    // value none: remove the entry (entry empty: the whole section with its lines).
    // False when the names cannot be written: a section with a line break, an entry
    // starting with "[", ";" or "#", or with blanks at either end.
    bool Put(std::string_view section, std::string_view entry, std::optional<std::string_view> value);

    std::string ToString() const;

private:
    struct Line {
        std::string text;
        bool isSection = false;
        bool isEntry = false;
        std::string name;   // the section or entry name, unescaped
        std::string value;  // an entry's value, unescaped
    };
    // [begin, end) of the section's lines after its header; none when missing.
    bool FindSection(std::string_view section, size_t& header, size_t& end) const;
    std::vector<Line> m_lines;
};

std::string EscapeIniEntry(std::string_view name);
std::string EscapeIniValue(std::string_view value);

}  // namespace qx::platform::internal
