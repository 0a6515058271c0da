/*
 * Keeps sections and their entries in vectors, new ones at the end, and searches them linearly
 * with ProfileNameEquals. Reads and writes take no lock.
 */
#include "platform/sys/MemoryProfile.h"

#include <algorithm>

namespace qx::platform {

std::optional<std::string> MemoryProfile::Read(std::string_view section, std::string_view entry) const
{
    for (const Section& s : m_sections) {
        if (!ProfileNameEquals(s.name, section))
            continue;
        for (const Entry& e : s.entries) {
            if (ProfileNameEquals(e.name, entry))
                return e.value;
        }
    }
    return std::nullopt;
}

bool MemoryProfile::Write(std::string_view section, std::string_view entry, std::optional<std::string_view> value)
{
    if (m_bFailWrites)
        return false;
    auto s = std::find_if(m_sections.begin(), m_sections.end(),
                          [&](const Section& x) { return ProfileNameEquals(x.name, section); });
    if (!value) {
        if (s == m_sections.end())
            return true;
        if (entry.empty()) {
            m_sections.erase(s);
            return true;
        }
        // The section stays even when this removes its last entry.
        std::erase_if(s->entries, [&](const Entry& e) { return ProfileNameEquals(e.name, entry); });
        return true;
    }
    // The insertion may move the vector's storage, so s is taken from its result.
    if (s == m_sections.end())
        s = m_sections.insert(m_sections.end(), Section{std::string(section), {}});
    for (Entry& e : s->entries) {
        if (ProfileNameEquals(e.name, entry)) {
            // Only the value changes: writing "width" over "Width" keeps the first spelling of the
            // name.
            e.value = *value;
            return true;
        }
    }
    s->entries.push_back(Entry{std::string(entry), std::string(*value)});
    return true;
}

}  // namespace qx::platform
