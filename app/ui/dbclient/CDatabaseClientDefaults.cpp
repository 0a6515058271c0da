// The four default names: product configuration, marking head, parameter set and font.
// They are read from the defaults file at start-up, compared with the selected side's
// local database, and kept in the database as the "Defaults" text entries.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"

namespace {

struct DefaultNames {
    std::string config;
    std::string head;
    std::string parameterSet;
    std::string font;
    // The names a default stands in for: the first object of its category, taken because
    // the database lacks the named one. A stand-in is used but never stored, and it is not
    // the default a deletion must spare (nobody chose it).
    struct StandIn {
        std::string name;     // the stand-in (the default while it is one)
        std::string forName;  // the missing name it stands in for
    };
    StandIn configStandIn, headStandIn, parameterSetStandIn, fontStandIn;
};

// Process-wide, empty until read or set.
DefaultNames& Defaults()
{
    static DefaultNames names;
    return names;
}

// The stand-in record of a default name.
DefaultNames::StandIn& StandInOf(std::string DefaultNames::*name)
{
    DefaultNames& names = Defaults();
    if (name == &DefaultNames::config)
        return names.configStandIn;
    if (name == &DefaultNames::head)
        return names.headStandIn;
    if (name == &DefaultNames::parameterSet)
        return names.parameterSetStandIn;
    return names.fontStandIn;
}

bool IsStandIn(std::string DefaultNames::*name)
{
    const DefaultNames::StandIn& standIn = StandInOf(name);
    return !standIn.name.empty() && standIn.name == Defaults().*name;
}

// What a default is stored as: for a stand-in, the name it stands in for.
const std::string& StoredName(std::string DefaultNames::*name)
{
    return IsStandIn(name) ? StandInOf(name).forName : Defaults().*name;
}

struct FileKey {
    std::string_view key;
    std::string DefaultNames::*name;
    std::string_view fallback;
};

constexpr FileKey kFileKeys[] = {
    {"DEF_CONF_NAME", &DefaultNames::config, "Ostvalen"},
    {"DEF_MH_NAME", &DefaultNames::head, "Ostvalen"},
    {"DEF_PARAM_NAME", &DefaultNames::parameterSet, "Paper"},
    {"DEF_FONT_NAME", &DefaultNames::font, "STAND-1L"},
};

// The categories SetDefault takes, compared exactly: the default each sets and the local
// category its name is looked up in.
struct DefaultCategory {
    std::string_view category;
    std::string DefaultNames::*name;
    std::string_view lookedUp;
};

constexpr DefaultCategory kCategories[] = {
    {"Font", &DefaultNames::font, "Font"},
    {"PSet", &DefaultNames::parameterSet, "PSet"},
    {"Product", &DefaultNames::config, "Product"},
    {"Parameter", &DefaultNames::config, "Product"},
    {"Head", &DefaultNames::head, "Heads"},
    {"Heads", &DefaultNames::head, "Heads"},
};

// The "Defaults" entries, in the order they are stored, each with the category its text
// is applied as.
struct StoredEntry {
    const char* entry;
    std::string DefaultNames::*name;
    std::string_view category;
};

constexpr StoredEntry kStoredEntries[] = {
    {"Font", &DefaultNames::font, "Font"},
    {"PSet", &DefaultNames::parameterSet, "PSet"},
    {"Product", &DefaultNames::config, "Parameter"},
    {"Head", &DefaultNames::head, "Head"},
};

constexpr const char* kDefaultsCategory = "Defaults";

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool CDatabaseClient::NextToken(std::string& text, std::string& word)
{
    std::size_t start = 0;
    while (start < text.size() && IsSeparator(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end]))
        ++end;
    if (end == start)
        return false;
    word = text.substr(start, end - start);
    text.erase(0, end);
    return true;
}

bool CDatabaseClient::ReadDefaultsValue(const std::string& path, std::string_view key, std::string& value)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file)
        return false;
    bool found = false;
    // At most 1023 characters per read: the rest of a longer line reads as a line of its own.
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file.get())) {
        const std::size_t length = std::strlen(buffer);
        if (length <= 1 || buffer[0] == '#')
            continue;
        std::string line(buffer, length);
        std::string first, equals, third;
        if (!NextToken(line, first) || first != key || !NextToken(line, equals) || equals[0] != '=' ||
            !NextToken(line, third))
            continue;
        const std::size_t begin = third.find_first_not_of('"');
        if (begin == std::string::npos)
            continue;  // nothing but quotes: no name, the line does not count
        const std::size_t last = third.find_last_not_of('"');
        value = third.substr(begin, last - begin + 1);
        found = true;
    }
    return found;
}

bool CDatabaseClient::LoadDefaults(const std::string& path)
{
    for (const FileKey& row : kFileKeys) {
        std::string value;
        Defaults().*row.name = ReadDefaultsValue(path, row.key, value) ? value : std::string(row.fallback);
        StandInOf(row.name) = {};
    }
    return true;
}

bool CDatabaseClient::SetDefault(std::string_view category, const std::string& name, bool store)
{
    CDatabaseClient* client = this;
    if (!client->m_pDatabase)
        return false;
    const DefaultCategory* row = nullptr;
    for (const DefaultCategory& candidate : kCategories)
        if (candidate.category == category)
            row = &candidate;
    if (!row)
        return false;
    std::string& current = Defaults().*row->name;
    // An empty name keeps the default; for a stand-in, the name it stands in for.
    const std::string kept = IsStandIn(row->name) ? StandInOf(row->name).forName : current;
    const std::string wanted = name.empty() && !current.empty() ? kept : name;
    const CDbMap* map = client->m_pDatabase->GetCategory(row->lookedUp);
    if (map && !wanted.empty() && map->Lookup(wanted)) {
        current = wanted;
        StandInOf(row->name) = {};
    } else {
        const char* first = map ? map->GetFirstName() : nullptr;
        if (!first)
            return false;
        current = first;
        StandInOf(row->name) = {current, wanted};
    }
    if (store)
        StoreDefaults();
    return true;
}

bool CDatabaseClient::StoreDefaults()
{
    for (const StoredEntry& row : kStoredEntries)
        CreateTextEntry(kDefaultsCategory, row.entry, StoredName(row.name));
    return true;
}

bool CDatabaseClient::IsChosenDefault(std::string_view category, const std::string& name)
{
    for (const DefaultCategory& row : kCategories)
        if (row.category == category) {
            const std::string current = row.name == &DefaultNames::font ? GetDefaultFontName() : Defaults().*row.name;
            return !name.empty() && name == current && !IsStandIn(row.name);
        }
    return false;
}

bool CDatabaseClient::ReadDefaultNames(bool store)
{
    // All four texts are read before any is applied: storing after the first would
    // overwrite the entries not read yet with the old defaults.
    std::string texts[std::size(kStoredEntries)];
    for (std::size_t i = 0; i < std::size(kStoredEntries); ++i)
        texts[i] = GetText(kDefaultsCategory, kStoredEntries[i].entry);
    // Stored only where an entry does not already name its default: an unchanged database
    // is not marked changed.
    bool differs = false;
    for (std::size_t i = 0; i < std::size(kStoredEntries); ++i) {
        SetDefault(kStoredEntries[i].category, texts[i], false);
        differs = differs || texts[i] != StoredName(kStoredEntries[i].name);
    }
    if (store && differs)
        StoreDefaults();
    return true;
}

std::string CDatabaseClient::GetDefaultConfigName()
{
    return Defaults().config;
}

std::string CDatabaseClient::GetDefaultHeadName()
{
    return Defaults().head;
}

std::string CDatabaseClient::GetDefaultParameterSetName()
{
    return Defaults().parameterSet;
}

std::string CDatabaseClient::GetDefaultFontName()
{
    const std::string& font = Defaults().font;
    return font.empty() ? std::string(kFileKeys[3].fallback) : font;
}
