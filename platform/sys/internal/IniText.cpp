/*
 * Holds an INI text as a list of lines, each with its own wording next to the name and value read
 * from it. The constructor reads the lines, Get and Put find their place through FindSection, and
 * ToString joins the wordings again. Lines that Put does not touch, comments and blank ones
 * included, thus keep their text. Escaping keeps a name or value with line breaks on one line.
 */
#include "platform/sys/internal/IniText.h"

#include "platform/sys/ProfileStore.h"

namespace qx::platform::internal {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string Escape(std::string_view text, bool isName)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=':
            // Only a name needs this, since the reader splits at the first bare '=': name "a=b"
            // with value "c=d" is written as "a\=b=c=d".
            out += isName ? "\\=" : "=";
            break;
        default: out += c;
        }
    }
    return out;
}

// Unescapes up to the first unescaped '=' (stopAtEquals) or the end; *stop is where it
// ended. A backslash before anything else stays as it is.
std::string Unescape(std::string_view text, bool stopAtEquals, size_t* stop)
{
    std::string out;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=' && stopAtEquals)
            break;
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            // The pair is used up together, so an escaped '=' does not end the name. In "a\=b=c"
            // the loop stops at index 4 with "a=b".
            if (next == '\\' || next == '=') {
                out += next;
                ++i;
                continue;
            }
            if (next == 'n' || next == 'r') {
                out += next == 'n' ? '\n' : '\r';
                ++i;
                continue;
            }
        }
        out += c;
    }
    // Equal to the text's size when no bare '=' was found; the constructor tells entries from
    // other lines by that.
    if (stop != nullptr)
        *stop = i;
    return out;
}

}  // namespace

std::string EscapeIniEntry(std::string_view name)
{
    return Escape(name, true);
}

std::string EscapeIniValue(std::string_view value)
{
    return Escape(value, false);
}

IniText::IniText(std::string_view text)
{
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.text = std::string(raw);
        std::string_view body = Trim(raw);
        // The last bracket counts, so a name may contain one: "[a]b]" is section "a]b". What
        // follows it is ignored.
        size_t close = body.rfind(']');
        if (!body.empty() && body.front() == '[' && close != std::string_view::npos) {
            line.isSection = true;
            line.name = std::string(body.substr(1, close - 1));
        } else if (!body.empty() && body.front() != ';' && body.front() != '#') {
            // The value is taken verbatim from just after '=' (no blanks dropped) so that
            // what was written reads back unchanged.
            std::string_view rawBody = raw;
            while (!rawBody.empty() && (rawBody.front() == ' ' || rawBody.front() == '\t'))
                rawBody.remove_prefix(1);
            size_t stop = 0;
            std::string name = Unescape(rawBody, true, &stop);
            if (stop < rawBody.size()) {
                line.isEntry = true;
                // Blanks around the name go, those after '=' stay: "a = b" is name "a" with value
                // " b".
                line.name = std::string(Trim(name));
                line.value = Unescape(rawBody.substr(stop + 1), false, nullptr);
            }
        }
        // Lines that are neither section nor entry are kept too, for ToString.
        m_lines.push_back(std::move(line));
    }
}

bool IniText::FindSection(std::string_view section, size_t& header, size_t& end) const
{
    // Takes the first section of that name; a later one with the same name is not reached. end is
    // one past its last line. Both outputs are left alone when nothing is found, and lines before
    // the first header belong to no section.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].isSection || !ProfileNameEquals(m_lines[i].name, section))
            continue;
        header = i;
        end = i + 1;
        while (end < m_lines.size() && !m_lines[end].isSection)
            ++end;
        return true;
    }
    return false;
}

std::optional<std::string> IniText::Get(std::string_view section, std::string_view entry) const
{
    size_t header = 0;
    size_t end = 0;
    if (!FindSection(section, header, end))
        return std::nullopt;
    for (size_t i = header + 1; i < end; ++i) {
        // The first of several equal names wins. An entry with an empty value gives an empty
        // string, not nullopt.
        if (m_lines[i].isEntry && ProfileNameEquals(m_lines[i].name, entry))
            return m_lines[i].value;
    }
    return std::nullopt;
}

bool IniText::Put(std::string_view section, std::string_view entry, std::optional<std::string_view> value)
{
    // Section names are written without escapes, so a line break would split the header in two. In
    // entry names and values it is escaped instead.
    if (section.find_first_of("\r\n") != std::string_view::npos)
        return false;
    // A name the reader would take for a section, a comment, or trim.
    if (!entry.empty() && (entry.front() == '[' || entry.front() == ';' || entry.front() == '#' ||
                           entry.front() == ' ' || entry.front() == '\t' || entry.back() == ' ' ||
                           entry.back() == '\t'))
        return false;
    size_t header = 0;
    size_t end = 0;
    bool found = FindSection(section, header, end);
    // No value means delete, and deleting what is not there counts as success.
    if (!value) {
        if (!found)
            return true;
        // An empty entry name stands for the whole section: the header goes with everything up to
        // the next header, comments included.
        if (entry.empty()) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                          m_lines.begin() + static_cast<std::ptrdiff_t>(end));
            return true;
        }
        for (size_t i = header + 1; i < end; ++i) {
            if (m_lines[i].isEntry && ProfileNameEquals(m_lines[i].name, entry)) {
                m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
                // Stops after the first match, also because the erase has made end out of date.
                break;
            }
        }
        return true;
    }

    Line line;
    line.isEntry = true;
    line.name = std::string(entry);
    line.value = std::string(*value);
    // ToString writes only text, so it must always be built along with name and value.
    line.text = EscapeIniEntry(entry) + "=" + EscapeIniValue(*value);
    if (!found) {
        Line head;
        head.isSection = true;
        head.name = std::string(section);
        head.text = "[" + std::string(section) + "]";
        // The header must come first, as an entry belongs to the header above it.
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(line));
        return true;
    }
    // Right below the header if the section is empty. With the header at 0, an entry at 1, a blank
    // line at 2 and the next header at 3, it ends as 2, so the blank line still separates the
    // sections.
    size_t insertAt = header + 1;
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].isEntry && ProfileNameEquals(m_lines[i].name, entry)) {
            line.name = m_lines[i].name;  // keeps the spelling already in the file
            line.text = EscapeIniEntry(line.name) + "=" + EscapeIniValue(*value);
            m_lines[i] = std::move(line);
            return true;
        }
        if (!Trim(m_lines[i].text).empty())
            insertAt = i + 1;  // after the section's last non-blank line
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
    return true;
}

std::string IniText::ToString() const
{
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        // The last line gets a line break too, even if the text read had none, and CR LF endings
        // come out as LF.
        out += '\n';
    }
    return out;
}

}  // namespace qx::platform::internal
