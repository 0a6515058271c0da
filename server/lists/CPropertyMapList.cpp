/*
 * Keeps the ordered maps of a query result with a cursor on one of them, and fills them from
 * TAB-separated text. AddMap appends a map and moves the cursor to it, so the SetValue calls that
 * follow fill the new map; Read is built on this same pair. Between calls the cursor stands at the
 * end only when the list is empty, and the cursor moves rely on this.
 */
#include "server/lists/CPropertyMapList.h"

#include <new>
#include <sstream>

namespace {

enum class Field { Read, End, Bad };

// Reads up to the next TAB (taken, not stored). End when the stream ends first;
// Bad when more than limit bytes come before the TAB, having read limit + 1.
Field ReadField(std::istream& stream, std::size_t limit, std::string& field)
{
    field.clear();
    for (;;) {
        const int c = stream.get();
        if (c == std::char_traits<char>::eof())
            return Field::End;
        if (c == '\t')
            return Field::Read;
        // The TAB test comes first, so with a limit of 99 a key of exactly 99 bytes passes and a
        // 100th byte gives Bad.
        if (field.size() == limit)
            return Field::Bad;
        field += static_cast<char>(c);
    }
}

}  // namespace

bool CPropertyMapList::CPropertyMap::SetValue(std::string_view key, std::string_view value)
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        m_values.emplace(std::string(key), std::string(value));
    else
        it->second.assign(value);
    return true;
}

bool CPropertyMapList::CPropertyMap::GetValue(std::string_view key, std::string& value) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    value = it->second;
    return true;
}

void CPropertyMapList::Clear()
{
    m_maps.clear();
    // Clearing invalidated the old iterator, while end stays valid for a list.
    m_current = m_maps.end();
}

bool CPropertyMapList::AddMap()
{
    try {
        m_maps.push_back(std::make_unique<CPropertyMap>());
    } catch (const std::bad_alloc&) {
        // A failed push_back leaves the list as it was, so the cursor can stay too.
        return false;
    }
    m_current = std::prev(m_maps.end());
    return true;
}

bool CPropertyMapList::SetValue(std::string_view key, std::string_view value)
{
    if (m_current == m_maps.end())
        return false;
    try {
        return (*m_current)->SetValue(key, value);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CPropertyMapList::GetValue(std::string_view key, std::string& value) const
{
    return m_current != m_maps.end() && (*m_current)->GetValue(key, value);
}

bool CPropertyMapList::StepFirst()
{
    if (m_maps.empty())
        return false;
    m_current = m_maps.begin();
    return true;
}

bool CPropertyMapList::StepLast()
{
    if (m_maps.empty())
        return false;
    m_current = std::prev(m_maps.end());
    return true;
}

bool CPropertyMapList::Next()
{
    // The empty test comes first, as stepping on from the end iterator is undefined.
    if (m_maps.empty() || std::next(m_current) == m_maps.end())
        return false;
    ++m_current;
    return true;
}

bool CPropertyMapList::Previous()
{
    if (m_maps.empty() || m_current == m_maps.begin())
        return false;
    --m_current;
    return true;
}

// The list keeps ownership; the pointer is good until the next Clear or Read.
const CPropertyMapList::CPropertyMap* CPropertyMapList::GetCurrent() const
{
    return m_current == m_maps.end() ? nullptr : m_current->get();
}

bool CPropertyMapList::Read(std::istream& stream)
{
    Clear();
    bool success = true;
    bool bad = false;
    std::string key;
    std::string value;
    while (stream.good()) {
        if (!AddMap()) {
            success = false;
        } else {
            for (;;) {
                const Field keyField = ReadField(stream, kMaxKeyLength, key);
                if (keyField == Field::End)
                    break;
                if (keyField == Field::Bad || key.empty()) {
                    bad = true;
                    break;
                }
                const Field valueField = ReadField(stream, kMaxValueLength, value);
                if (valueField == Field::Bad || value.empty()) {
                    bad = true;
                    break;
                }
                if (!SetValue(key, value))
                    success = false;
                // A line feed ends the map only here, right after a value's TAB; inside a key or a
                // value it is stored as text.
                if (valueField == Field::End || stream.peek() == '\n')
                    break;
            }
        }
        if (bad)
            break;
        // Takes the line feed. The end of the stream shows only on a later read, so after a final
        // line feed one more, empty map is begun before the loop stops. The pop_back below then
        // removes that one and not the last full map.
        if (!stream.eof())
            stream.get();
        if (stream.eof() || !success)
            break;
    }
    // The map begun for the text after the last line feed, or the partial one.
    if (!m_maps.empty())
        m_maps.pop_back();
    // The cursor was on the map just removed and must be set anew; on an emptied list begin equals
    // end, as the cursor rule asks.
    m_current = m_maps.begin();
    return success && !bad;
}

bool CPropertyMapList::Read(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    return Read(stream);
}
