#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDbMap;

// A component description file of the controller ("comps/*.las", "*.hd", "*.obj"):
// lines of a key, ':' and a value, read whole and kept as text.
class CKeyValueFile {
public:
    // Largest file Read takes; component files are a few hundred bytes.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    CKeyValueFile() = default;
    // Over a copy of a text buffer (a file sent by the controller), named like a file.
    CKeyValueFile(const char* buffer, std::size_t length, std::string_view fileName = {});

    // Replaces the text with the whole file. An empty path leaves the object empty;
    // a file that cannot be read leaves it empty and writes "File not found " and
    // the path to the standard output. True when the file was read.
    bool Read(const char* path);

    // The text after the key's ':' up to, not including, the line feed (or the end),
    // unchanged: a blank after ':' and a carriage return stay. The key must begin a
    // line and be followed by ':' (blanks between allowed); the first such line counts.
    // None when nothing was read or the key is missing.
    std::optional<std::string> GetValue(std::string_view key) const;
    // The value's leading decimal digits (like atoi; 0 without digits); true when
    // the key exists, value untouched otherwise.
    bool GetValue(std::string_view key, uint32_t& value) const;

    // Every line, split at the first ':' into key and value, becomes a CTextString named
    // by the key holding the value (without a carriage return at its end) in the map; a
    // later line of the same key replaces an earlier one. Lines without ':' or with an
    // empty key are skipped, and so is a first line beginning with '#' (a header such as
    // "#LAS1"): a file that begins with "NAME:" keeps its name.
    bool FillMap(CDbMap& map) const;

    // Key and value of every "key:value" line from the offset on: keys and values
    // without surrounding blanks, in file order.
    std::vector<std::pair<std::string, std::string>> GetEntries(std::size_t offset = 0) const;

    bool IsEmpty() const { return m_text.empty(); }
    const std::string& GetText() const { return m_text; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(std::string_view name) { m_fileName = name; }

private:
    std::string m_text;
    std::string m_fileName;
};
