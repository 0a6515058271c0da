/*
 * Checks the table that tells how many fields a reply carries, given a kind, a command and the
 * reply's keyword. The tests fill it with the standard rows or add rows by hand, then look up
 * single entries or walk through all rows in order. A look-up that finds no fitting row answers
 * -1, which keeps it apart from 0, a known reply without fields.
 */
#include "client/engine/CResponseTable.h"

#include <gtest/gtest.h>

#include <map>

#include "client/engine/AutomationError.h"

namespace qx::client {
namespace {

TEST(CResponseTableTest, StandardRows) {
    CResponseTable table;
    table.FillStandard();
    EXPECT_EQ(table.RowCount(), 204u);
    struct Row {
        const char* kind;
        const char* key;
        const char* keyword;
        int16_t count;
    };
    // Keys and keywords must match letter for letter: "getdbname" finds nothing, and
    // "NumberOflayers" is found only with its small l.
    const Row rows[] = {
        {"R", "GetDBName", "SendDBName", 2},
        {"R", "GetDBName", "Error", 1},
        {"R", "GetDBName", "ACK", -1},
        {"R", "getdbname", "SendDBName", -1},
        {"R", "GetNumberOfLayers", "NumberOflayers", 1},
        {"R", "GetNumberOfLayers", "NumberOfLayers", -1},
        {"R", "GetCompProps", "CompProps", 5},
        {"R", "GetCompProps", "Error", 1},
        {"R", "GetLaserDateTime", "SendLaserDateTime", 6},
        {"R", "GetLayerAttributes", "LayerAttributes", 13},
        {"R", "StartLaser", "ACK", 0},
        {"R", "XML", "XML", -1},
        {"S", "ACK", "", -1},
        {"X", "GetDBName", "SendDBName", -1},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.LookupResponse(rows[i].kind, rows[i].key, rows[i].keyword), rows[i].count);
    }
}

// Every command has exactly one Error row of one field; 75 of them answer ACK without fields, the
// others one data keyword of their own; the rows come command by command.
TEST(CResponseTableTest, EveryCommandHasItsErrorRow) {
    CResponseTable table;
    table.FillStandard();
    std::map<std::string, int> errors, acks, data;
    std::string previous;
    // Counts the places where the command differs from the row before. Rows of one command that
    // were split up would push this above the number of commands.
    std::size_t changes = 0;
    for (const CResponseTable::Row& row : table.Rows()) {
        EXPECT_EQ(row.kind, "R");
        if (row.key != previous) ++changes;
        previous = row.key;
        if (row.keyword == "Error") {
            EXPECT_EQ(row.count, 1) << row.key;
            ++errors[row.key];
        } else if (row.keyword == "ACK") {
            EXPECT_EQ(row.count, 0) << row.key;
            ++acks[row.key];
        } else {
            ++data[row.key];
        }
    }
    EXPECT_EQ(errors.size(), 102u);
    EXPECT_EQ(changes, 102u);
    EXPECT_EQ(acks.size(), 75u);
    // 75 + 27 = 102 commands, each with an Error row besides, make up the 204 rows.
    EXPECT_EQ(data.size(), 27u);
    for (const auto& [command, n] : errors) EXPECT_EQ(n, 1) << command;
    EXPECT_EQ(table.Rows()[0].key, "ImportAi");
    EXPECT_EQ(table.Rows()[203].key, "GetLaserDateTime");
    // The loop stops at the first row of this command, so it checks that the Error row leads
    // there.
    for (std::size_t i = 0; i + 1 < table.Rows().size(); ++i)
        if (table.Rows()[i].key == "GetProductConfiguration") {
            EXPECT_EQ(table.Rows()[i].keyword, "Error");
            break;
        }
}

TEST(CResponseTableTest, GenericRowsAndCapacity) {
    CResponseTable table;
    table.AddGenericResponse("ACK", 0);
    // A generic row answers for kind "S" whatever the keyword is, but not for kind "R".
    EXPECT_EQ(table.LookupResponse("S", "ACK", "anything"), 0);
    EXPECT_EQ(table.LookupResponse("R", "ACK", ""), -1);
    // Starts at RowCount because the generic row already takes one place. Equal rows are not
    // merged, so each call fills another place.
    for (std::size_t i = table.RowCount(); i < CResponseTable::kCapacity; ++i) table.AddResponse("C", "K", 1);
    EXPECT_THROW(table.AddResponse("C", "K", 1), AutomationError);
    // The refused row leaves the count as it was.
    EXPECT_EQ(table.RowCount(), CResponseTable::kCapacity);
}

}  // namespace
}  // namespace qx::client
