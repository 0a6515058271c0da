/*
 * Turns integers and strings into text for the two virtual calls, Read and Write, that a derived
 * store supplies, and turns stored text back into values. A removal travels through Write as a
 * missing value, so the entry name is checked before it gets there.
 */
#include "platform/sys/ProfileStore.h"

#include <charconv>

namespace qx::platform {

namespace {

char LowerAscii(char c)
{
    // Other bytes, those of UTF-8 letters among them, pass unchanged whatever the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

bool ProfileNameEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

int ProfileStore::GetProfileInt(std::string_view section, std::string_view entry, int def) const
{
    std::optional<std::string> text = Read(section, entry);
    if (!text)
        return def;
    std::string_view field = *text;
    while (!field.empty() && IsBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && IsBlank(field.back()))
        field.remove_suffix(1);
    // from_chars accepts a minus sign but no plus.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the field: " 42 " gives 42, while "42x" stops at the x and "3000000000"
    // does not fit a 32-bit int, so both give def.
    if (ec != std::errc() || end != field.data() + field.size() || field.empty())
        return def;
    return value;
}

std::string ProfileStore::GetProfileString(std::string_view section, std::string_view entry,
                                           std::string_view def) const
{
    std::optional<std::string> text = Read(section, entry);
    return text ? *text : std::string(def);
}

bool ProfileStore::WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return WriteProfileString(section, entry, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

bool ProfileStore::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    if (entry.empty())
        return false;
    return Write(section, entry, value);
}

bool ProfileStore::DeleteProfileEntry(std::string_view section, std::string_view entry)
{
    // An empty entry would reach Write as the request to remove the whole section.
    if (entry.empty())
        return false;
    return Write(section, entry, std::nullopt);
}

bool ProfileStore::DeleteProfileSection(std::string_view section)
{
    return Write(section, {}, std::nullopt);
}

}  // namespace qx::platform
