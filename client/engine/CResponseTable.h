#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qx::client {

// The replies the protocol engine accepts: rows of (kind, command or keyword, keyword, field
// count). "R" rows belong to one command; "S" rows would be valid for any command. Searched
// linearly and case-sensitively; at most 1025 rows.
class CResponseTable {
public:
    static constexpr std::size_t kCapacity = 1025;

    void AddResponse(const std::string& command, const std::string& keyword, int16_t count);
    void AddGenericResponse(const std::string& keyword, int16_t count);
    // Field count of the first matching row: kind "R" matches command and keyword, kind "S"
    // the keyword (given as key); -1 when none matches or the kind is neither.
    int16_t LookupResponse(const std::string& kind, const std::string& key, const std::string& keyword) const;

    void Clear();
    // The 204 rows of the remote commands.
    void FillStandard();
    std::size_t RowCount() const { return m_rows.size(); }

    struct Row {
        std::string kind;
        std::string key;
        std::string keyword;
        int16_t count;
    };
    const std::vector<Row>& Rows() const { return m_rows; }

private:
    void Append(Row row);

    std::vector<Row> m_rows;
};

}  // namespace qx::client
