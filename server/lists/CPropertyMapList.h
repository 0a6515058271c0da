#pragma once
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The result of the server's list queries: an ordered list of maps of text keys
// to text values (one map per database entry, say), with a cursor on the current
// map. Texts are UTF-8; keys are unique per map and ordered byte by byte.
class CPropertyMapList {
public:
    static constexpr std::size_t kMaxKeyLength = 99;
    static constexpr std::size_t kMaxValueLength = 999;

    class CPropertyMap {
    public:
        // Inserts the key or replaces its value.
        bool SetValue(std::string_view key, std::string_view value);
        // False when the map lacks the key.
        bool GetValue(std::string_view key, std::string& value) const;
        std::size_t GetCount() const { return m_values.size(); }
        const std::map<std::string, std::string, std::less<>>& GetValues() const { return m_values; }

    private:
        std::map<std::string, std::string, std::less<>> m_values;
    };

    CPropertyMapList() = default;
    CPropertyMapList(const CPropertyMapList&) = delete;
    CPropertyMapList& operator=(const CPropertyMapList&) = delete;
    ~CPropertyMapList() { Clear(); }

    void Clear();
    // Appends an empty map and makes it current; false only when it cannot be made.
    bool AddMap();
    // Into the current map; false on an empty list.
    bool SetValue(std::string_view key, std::string_view value);
    // From the current map; false on an empty list or when the key is missing.
    bool GetValue(std::string_view key, std::string& value) const;

    // Cursor moves; all false on an empty list. Next on the last map and Previous
    // on the first leave the cursor where it is and give false.
    bool StepFirst();
    bool StepLast();
    bool Next();
    bool Previous();
    int GetCount() const { return static_cast<int>(m_maps.size()); }
    // The current map, null on an empty list.
    const CPropertyMap* GetCurrent() const;

    // Replaces the contents by the maps of a text: one map per line, each pair
    // the key, TAB, the value, TAB, the line ending in a line feed. A key longer
    // than 99 bytes, a value longer than 999, an empty key or an empty value ends
    // the reading with false: the maps read before stay, the partial one goes
    // (nothing is read past the limit). A last line without its line feed is
    // dropped. The first map becomes current.
    bool Read(std::istream& stream);
    bool Read(std::string_view text);

private:
    using MapList = std::list<std::unique_ptr<CPropertyMap>>;
    MapList m_maps;
    MapList::iterator m_current = m_maps.end();
};
