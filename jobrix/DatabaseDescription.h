#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::jobrix {

// The database description the automation class builds (root Root, Databases, one Database
// per database with Templates, ParameterSets and Configurations), parsed from its text and
// queried with XPath 1.0. The queries are compiled once; the names they look for are bound to
// the variables $W, $T, $L and $I, so that any name, quotes included, finds itself and
// nothing else.
class DatabaseDescription {
public:
    enum class Query {
        LayerRepeat,      // //Database[@Type=$W]//Template[@Name=$T]/Layers/Layer[@Name=$L]/Repeat
        LayerDelay,       // ... /Layer[@Name=$L]/Delay
        ParameterSetID,   // //Database[@Type=$W]//Template[@Name=$T]/ParameterSetID
        ParameterSetName, // //Database[@Type=$W]//ParameterSet[@ID=$I]/@Name
        ConfigurationID,  // //Database[@Type=$W]//Template[@Name=$T]/ConfigurationID
        ConfigurationName // //Database[@Type=$W]//Configuration[@ID=$I]/@Name
    };

    struct Names {
        std::string_view type;  // W: "online" or "offline"
        std::string_view templateName;
        std::string_view layer;
        std::string_view id;
    };

    DatabaseDescription();
    ~DatabaseDescription();
    DatabaseDescription(const DatabaseDescription&) = delete;
    DatabaseDescription& operator=(const DatabaseDescription&) = delete;

    // Takes a new description; a text that does not parse leaves the old one and gives false.
    bool Load(std::string_view text);
    bool IsLoaded() const;
    void Clear();

    // The texts of the nodes a query selects, in document order.
    std::vector<std::string> Select(Query query, const Names& names) const;

    // The type word of a database selector: "online" for 0, "offline" for any other.
    static std::string_view TypeWord(int16_t selector);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace qx::jobrix
