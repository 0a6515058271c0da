/*
 * Keeps a component file as one text and answers lookups by scanning that text line by line, with
 * no index built beforehand. Read or the buffer constructor supplies the text; the lookups and the
 * map filling then cut lines with LineAt and step past each line feed. Nothing is cached, so a
 * lookup reflects whatever text the last successful Read left.
 */
#include "core/model/CKeyValueFile.h"

#include "core/model/internal/ModelText.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CTextString.h"

#include "platform/sys/BoundedFile.h"

using namespace qx::product;

namespace {

// Whole file into out; false when it cannot be opened or read, is too large or no
// regular file (a named pipe among the component files must not stop the caller).
bool ReadWholeFile(const char* path, std::string& out)
{
    // Read into a local first, so that out keeps its content when reading fails.
    std::string text;
    if (qx::ReadOutsideFile(path, CKeyValueFile::kMaxFileSize, text) != qx::OutsideFileError::None)
        return false;
    out = std::move(text);
    return true;
}

// The line beginning at start, without its line feed; the last line may lack one. In "A:1\nB:2",
// start 0 gives "A:1", and the caller's step of size + 1 leads to 4, the 'B'. start must not
// exceed the text's size, since substr throws beyond it.
std::string_view LineAt(std::string_view text, std::size_t start)
{
    std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

CKeyValueFile::CKeyValueFile(const char* buffer, std::size_t length, std::string_view fileName)
    : m_fileName(fileName)
{
    if (buffer && length > 0)
        m_text.assign(buffer, length);
}

bool CKeyValueFile::Read(const char* path)
{
    m_text.clear();
    m_fileName.clear();
    if (!path || !*path)
        return false;
    // The name is set before reading, so it still tells which file was tried after a failure.
    m_fileName = path;
    if (!ReadWholeFile(path, m_text)) {
        m_text.clear();
        std::printf("File not found %s\n", path);
        std::fflush(stdout);
        return false;
    }
    return true;
}

std::optional<std::string> CKeyValueFile::GetValue(std::string_view key) const
{
    if (key.empty() || m_text.empty())
        return std::nullopt;
    std::string_view text = m_text;
    for (std::size_t start = 0; start < text.size();) {
        std::string_view line = LineAt(text, start);
        // A prefix match alone is not enough: for key "NAME" the line "NAMES:x" matches here, but
        // 'S' stands where ':' is needed, and the search goes on. "NAME :x" is accepted and gives
        // "x".
        if (line.substr(0, key.size()) == key) {
            std::size_t i = key.size();
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (i < line.size() && line[i] == ':')
                return std::string(line.substr(i + 1));
        }
        start += line.size() + 1;
    }
    return std::nullopt;
}

bool CKeyValueFile::GetValue(std::string_view key, uint32_t& value) const
{
    auto text = GetValue(key);
    if (!text)
        return false;
    value = LeadingUnsigned(*text);
    return true;
}

std::vector<std::pair<std::string, std::string>> CKeyValueFile::GetEntries(std::size_t offset) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::string_view text = m_text;
    for (std::size_t start = offset; start < text.size();) {
        std::string_view line = LineAt(text, start);
        // Advanced before the checks below, so a skipped line cannot stall the loop.
        start += line.size() + 1;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view key = Trim(line.substr(0, colon));
        if (!key.empty())
            entries.emplace_back(std::string(key), std::string(Trim(line.substr(colon + 1))));
    }
    return entries;
}

bool CKeyValueFile::FillMap(CDbMap& map) const
{
    std::string_view text = m_text;
    for (std::size_t start = 6; start < text.size();) {
        std::string_view line = LineAt(text, start);
        start += line.size() + 1;
        std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            continue;
        std::string_view value = line.substr(colon + 1);
        // Files with CR LF line ends leave the carriage return on the line, as LineAt cuts at the
        // line feed only.
        if (!value.empty() && value.back() == '\r')
            value.remove_suffix(1);
        auto entry = std::make_unique<CTextString>(map.GetDatabase());
        entry->SetText(value.data(), value.size());
        map.Put(line.substr(0, colon), std::move(entry));
    }
    return true;
}
