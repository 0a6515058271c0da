#pragma once
#include <optional>
#include <string>
#include <string_view>

// The program's own settings by section and entry, in place of the old registry
// profile calls. Every write reaches the store at once. Section and entry names
// compare without regard to ASCII case, as registry keys did.

namespace qx::platform {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    // The stored integer, or def when the entry is missing or does not hold a whole
    // decimal integer of 32 bits (blanks around it allowed).
    int GetProfileInt(std::string_view section, std::string_view entry, int def) const;
    // The stored text, or def when the entry is missing.
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view def = {}) const;

    // False when the value could not be stored; what was stored before stays then.
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
    bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
    // Removes one entry, or a whole section; true also when there was nothing to remove.
    bool DeleteProfileEntry(std::string_view section, std::string_view entry);
    bool DeleteProfileSection(std::string_view section);

protected:
    virtual std::optional<std::string> Read(std::string_view section, std::string_view entry) const = 0;
    // value none: remove the entry (entry empty as well: the whole section).
    virtual bool Write(std::string_view section, std::string_view entry,
                       std::optional<std::string_view> value) = 0;
};

// ASCII-only case-insensitive equality of names.
bool ProfileNameEquals(std::string_view a, std::string_view b);

}  // namespace qx::platform
