/*
 * Keeps the program's numbered texts in a table that no longer changes once it is in use; choosing
 * a language swaps the whole table. Parse turns a file's content into one block of text plus
 * entries sorted by number, which Table::Find searches by halving. The loaders fill a fresh table
 * without the lock and take m_mutex only to exchange the pointer, so a failed load leaves the
 * current texts alone. Lookups copy the pointer under the same lock and then search without it.
 */
#include "platform/sys/TextCatalog.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "platform/process/Process.h"
#include "platform/sys/Utf16.h"

namespace qx::detail {
extern const unsigned char kBuiltInTexts[];
extern const std::size_t kBuiltInTextsSize;
}  // namespace qx::detail

namespace qx::platform {

namespace {

constexpr int kMaxId = 65535;

std::shared_ptr<const TextCatalog::Table> BuiltInTable()
{
    // Parsed once, on first use, and then shared. If parsing fails, Parse leaves the table as it
    // was, which is empty here: the program goes on, but lookups in this table find nothing.
    static const std::shared_ptr<const TextCatalog::Table> table = [] {
        auto parsed = std::make_shared<TextCatalog::Table>();
        std::string error;
        if (!TextCatalog::Parse(TextCatalog::GetBuiltInText(), *parsed, &error))
            std::fprintf(stderr, "built-in texts: %s\n", error.c_str());
        return parsed;
    }();
    return table;
}

// Appends text with the escapes \n, \r, \t and \\ undone; any other backslash stays.
void AppendUnescaped(std::string& out, std::string_view text)
{
    // Each escape is used up as a pair, so a double backslash followed by n gives one backslash
    // and the letter n, not a line break. A backslash at the very end has no partner and stays.
    for (std::size_t slash = text.find('\\'); slash != std::string_view::npos; slash = text.find('\\')) {
        out.append(text.substr(0, slash));
        const char next = slash + 1 < text.size() ? text[slash + 1] : '\0';
        if (next == 'n' || next == 'r' || next == 't' || next == '\\') {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
            text.remove_prefix(slash + 2);
        } else {
            out += '\\';
            text.remove_prefix(slash + 1);
        }
    }
    out.append(text);
}

std::string LineError(std::size_t line, std::string_view why)
{
    // A 64-bit number has at most 20 digits, so the conversion cannot run out of room and ec needs
    // no check.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, line);
    return "line " + std::string(buffer, end) + ": " + std::string(why);
}

}  // namespace

std::string_view TextCatalog::GetBuiltInText()
{
    return {reinterpret_cast<const char*>(detail::kBuiltInTexts), detail::kBuiltInTextsSize};
}

bool TextCatalog::Parse(std::string_view text, Table& out, std::string* error)
{
    auto fail = [&](std::size_t line, std::string_view why) {
        if (error != nullptr)
            *error = LineError(line, why);
        return false;
    };
    // With the byte order mark left in, the first line would start with neither a digit nor '#'
    // and be refused.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (!IsValidUtf8(text))
        return fail(0, "not UTF-8");
    // Filled locally and moved to out only at the end, so out is untouched on failure.
    Table table;
    // Undoing escapes never lengthens a text, so this one reservation is enough for the whole
    // block.
    table.texts.reserve(text.size());
    std::bitset<kMaxId + 1> seen;
    bool inOrder = true;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return fail(number, "no tab after the number");
        int id = -1;
        auto [idEnd, ec] = std::from_chars(line.data(), line.data() + tab, id);
        // from_chars stops at the first character that is no digit, so comparing idEnd with the
        // tab refuses "12x". It does accept a minus sign, and "-0" would pass as 0 without the
        // look at the first character.
        if (ec != std::errc() || idEnd != line.data() + tab || id < 0 || id > kMaxId || line.front() == '-')
            return fail(number, "the number is not one from 0 to 65535");
        // The bit set finds duplicates wherever they stand; comparing with the previous entry
        // would miss 5, 9, 5.
        if (seen.test(static_cast<std::size_t>(id)))
            return fail(number, "the number is there twice");
        seen.set(static_cast<std::size_t>(id));
        // Files list their numbers in order, nearly always; any other order is sorted once at the end.
        inOrder = inOrder && (table.entries.empty() || table.entries.back().id < id);
        const std::size_t offset = table.texts.size();
        AppendUnescaped(table.texts, line.substr(tab + 1));
        // Entries hold offsets, not pointers, so they stay right when the block moves. If the
        // block holds 10 bytes and "7<TAB>abc" follows, the entry is {7, 10, 3}.
        table.entries.push_back(Table::Entry{id, offset, table.texts.size() - offset});
    }
    // Table::Find needs ascending numbers.
    if (!inOrder)
        std::sort(table.entries.begin(), table.entries.end(),
                  [](const Table::Entry& a, const Table::Entry& b) { return a.id < b.id; });
    out = std::move(table);
    return true;
}

// The view returned points into texts, so the table must outlive it.
std::optional<std::string_view> TextCatalog::Table::Find(int id) const
{
    // Finds the first entry not below id. With entries 10, 20 and 30, a search for 15 stops at 20,
    // and the comparison below turns that into no result.
    const auto at = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const Entry& entry, int wanted) { return entry.id < wanted; });
    if (at == entries.end() || at->id != id)
        return std::nullopt;
    return std::string_view(texts).substr(at->offset, at->size);
}

TextCatalog::TextCatalog() : m_pTable(BuiltInTable()), m_folder(GetExecutableDirectory()) {}

TextCatalog::~TextCatalog() = default;

TextCatalog& TextCatalog::Instance()
{
    static TextCatalog catalog;
    return catalog;
}

std::shared_ptr<const TextCatalog::Table> TextCatalog::Current() const
{
    // The caller's copy of the pointer keeps the table alive even if another thread switches the
    // language right afterwards.
    std::lock_guard lock(m_mutex);
    return m_pTable;
}

std::optional<std::string> TextCatalog::Find(int id) const
{
    const std::shared_ptr<const Table> table = Current();
    const std::optional<std::string_view> text = table->Find(id);
    if (!text)
        return std::nullopt;
    // Copied, because after a language change the local pointer may be the last one holding the
    // table.
    return std::string(*text);
}

std::string TextCatalog::GetText(int id) const
{
    return Find(id).value_or(std::string());
}

std::string TextCatalog::Format(int id, std::initializer_list<FormatArg> args) const
{
    std::optional<std::string> text = Find(id);
    if (!text)
        return {};
    return FormatText(*text, args);
}

bool TextCatalog::LoadLanguageText(std::string_view text, std::string* error)
{
    auto table = std::make_shared<Table>();
    if (!Parse(text, *table, error))
        return false;
    std::lock_guard lock(m_mutex);
    m_pTable = std::move(table);
    // A marker instead of a path, so GetLanguageFile does not report the built-in texts.
    m_file = "(text)";
    return true;
}

bool TextCatalog::SelectLanguage(std::string_view libraryName, std::string* error)
{
    std::string name(libraryName);
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);  // a name, never a path
    // Only the last extension goes: "a.b.dll" becomes "a.b". ".dll" becomes empty and ".." becomes
    // ".", and both are refused below.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    if (name.empty() || name == "." || name == "..") {
        if (error != nullptr)
            *error = "no language library name";
        return false;
    }
    // GetLanguageFolder takes m_mutex itself. The mutex is not recursive, so the lock further down
    // must not be held yet.
    std::string path = GetLanguageFolder() + "/" + name + ".lang";
    struct stat st {};
    // A language without a file also ends the use of any language loaded before. UseBuiltIn locks
    // m_mutex, so it too must be called without the lock.
    if (::stat(path.c_str(), &st) != 0) {
        UseBuiltIn();
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without the end-of-file bit and is caught here.
    if (!in.good() && !in.eof()) {
        if (error != nullptr)
            *error = path + ": cannot be read";
        return false;
    }
    auto table = std::make_shared<Table>();
    std::string why;
    if (!Parse(content, *table, &why)) {
        if (error != nullptr)
            *error = path + ": " + why;
        return false;
    }
    // Table and file name change under one lock.
    std::lock_guard lock(m_mutex);
    m_pTable = std::move(table);
    m_file = path;
    return true;
}

void TextCatalog::UseBuiltIn()
{
    std::lock_guard lock(m_mutex);
    m_pTable = BuiltInTable();
    m_file.clear();
}

void TextCatalog::SetLanguageFolder(std::string folder)
{
    // Takes effect at the next SelectLanguage; the texts in use stay.
    std::lock_guard lock(m_mutex);
    m_folder = std::move(folder);
}

std::string TextCatalog::GetLanguageFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

std::string TextCatalog::GetLanguageFile() const
{
    std::lock_guard lock(m_mutex);
    return m_file;
}

}  // namespace qx::platform
