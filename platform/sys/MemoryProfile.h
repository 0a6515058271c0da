#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/sys/ProfileStore.h"

// Settings held in memory only: for tests and for runs that must leave no file.

namespace qx::platform {

class MemoryProfile : public ProfileStore {
public:
    // Set, the next writes fail (and store nothing), as a full disk would.
    void SetFailWrites(bool fail) { m_bFailWrites = fail; }

protected:
    std::optional<std::string> Read(std::string_view section, std::string_view entry) const override;
    bool Write(std::string_view section, std::string_view entry, std::optional<std::string_view> value) override;

private:
    struct Entry {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> m_sections;
    bool m_bFailWrites = false;
};

}  // namespace qx::platform
