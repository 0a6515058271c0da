#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Parameter-set IDs met while writing templates, numbered from 1, with the flag
// that selects global parameter indices. Owned by the caller and kept across
// writes; only the caller empties it.
class CParameterSetIdList {
public:
    void SetGlobal(bool global) { m_bGlobal = global; }
    bool IsGlobal() const { return m_bGlobal; }

    // Without the flag: 1, nothing changes. Otherwise the 1-based position of the
    // first entry equal to id (exact), or id appended and its new position.
    int FindOrAppend(std::string_view id)
    {
        if (!m_bGlobal)
            return 1;
        for (std::size_t i = 0; i < m_Ids.size(); ++i)
            if (m_Ids[i] == id)
                return static_cast<int>(i + 1);
        m_Ids.emplace_back(id);
        return static_cast<int>(m_Ids.size());
    }

    void Rewind() { m_Cursor = 0; }
    // The entry under the cursor and its 1-based position; false at the end.
    bool Next(std::string& id, int& position)
    {
        if (m_Cursor >= m_Ids.size())
            return false;
        id = m_Ids[m_Cursor];
        position = static_cast<int>(++m_Cursor);
        return true;
    }

    std::size_t GetCount() const { return m_Ids.size(); }
    void Clear()
    {
        m_Ids.clear();
        m_Cursor = 0;
    }

private:
    std::vector<std::string> m_Ids;
    std::size_t m_Cursor = 0;
    bool m_bGlobal = false;
};
