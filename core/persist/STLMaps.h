#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class PPersistent;

namespace qx {

// Ordered map shared by the STLMap* classes. Values are plain (non-owning) slots;
// text keys are the map's own copies, compared byte by byte.
template <class Key, class Value, class Compare = std::less<>>
class OrderedMap {
public:
    using Map = std::map<Key, Value, Compare>;

    OrderedMap() = default;
    OrderedMap(const OrderedMap&) = delete;
    OrderedMap& operator=(const OrderedMap&) = delete;

    // Value slot of a key; a missing key is inserted with a zero value.
    template <class K>
    Value& operator[](const K& key)
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            it = m_map.emplace(Key(key), Value{}).first;
        return it->second;
    }
    // Value of a key without inserting it; zero (null) when missing.
    template <class K>
    Value Lookup(const K& key) const
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? Value{} : it->second;
    }
    // Like Lookup, but tells a missing key from a stored zero.
    template <class K>
    bool Lookup(const K& key, Value& value) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        value = it->second;
        return true;
    }
    template <class K>
    bool Contains(const K& key) const { return m_map.find(key) != m_map.end(); }
    // Puts a key that is not there yet: its stored copy, or null when it was there. With
    // `last`, the caller knows the key sorts after every key of the map, which spares
    // the search (a wrong guess still inserts in order).
    template <class K>
    const Key* Insert(const K& key, Value value, bool last = false)
    {
        const std::size_t before = m_map.size();
        auto it = last ? m_map.emplace_hint(m_map.end(), Key(key), value) : m_map.emplace(Key(key), value).first;
        return m_map.size() == before ? nullptr : &it->first;
    }
    // True when the key was there.
    template <class K>
    bool Erase(const K& key)
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        m_map.erase(it);
        return true;
    }
    void RemoveAll() { m_map.clear(); }
    int Count() const { return static_cast<int>(m_map.size()); }

    // All keys in ascending order.
    std::vector<Key> GetKeys() const
    {
        std::vector<Key> keys;
        keys.reserve(m_map.size());
        for (const auto& entry : m_map)
            keys.push_back(entry.first);
        return keys;
    }

    typename Map::const_iterator begin() const { return m_map.begin(); }
    typename Map::const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

}  // namespace qx

// Integer (or pointer-sized id) key to pointer-sized value, ascending keys.
class STLMapIntpInt : public qx::OrderedMap<intptr_t, intptr_t> {};

// Text key (copied) to pointer-sized value.
class STLMappCharpInt : public qx::OrderedMap<std::string, intptr_t> {};

// Text key (copied) to a persistent object that the map does not own
// (the name map of a database category).
class STLMappChar : public qx::OrderedMap<std::string, PPersistent*> {};
