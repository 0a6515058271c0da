/*
 * Checks the tables that translate between the numbers of the client interface and the words of
 * the wire protocol, in both directions. The first test pins single entries, gaps, range ends and
 * near misses; the second walks each table's range and reads every word back. A number without a
 * word gives an empty string, while an unknown word gives an error code that depends on the table.
 */
#include "client/api/internal/KeywordTables.h"

#include <gtest/gtest.h>

#include <set>

#include "client/api/QuorvantixTypes.h"

namespace qx::client {
namespace {

TEST(KeywordTablesTest, NamesAndIndexes) {
    struct NameRow {
        std::string (*name)(int16_t);
        int16_t value;
        std::string expected;
    };
    // Values just outside a range, such as 3 and -1 for the connection type or 18 for the
    // parameter set, must give an empty string and not read past the table. Gaps inside a range do
    // the same, as with 5 for the units.
    const NameRow names[] = {
        {ConnectionTypeName, 0, "online"},       {ConnectionTypeName, 2, "actual"},
        {ConnectionTypeName, 3, ""},             {ConnectionTypeName, -1, ""},
        {ObjectTypeName, 4, "parameter"},        {ObjectTypeName, 0, ""},
        {VarTypeName, 1, ""},                    {VarTypeName, 4, "DateOffset"},
        {UnitName, 7, "days"},                   {UnitName, 10, "sec"},
        {UnitName, 5, ""},                       {ParameterSetPropertyName, 12, "Queueswitch"},
        {ParameterSetPropertyName, 18, ""},      {ConfigurationPropertyName, 10, "MarksU"},
        {ConfigurationPropertyName, 16, ""},     {LayerSettingName, 14, "DefaultIndex"},
        {LayerSettingName, 0, ""},               {TriggerModeName, 9, ""},
        {EncoderDirectionName, 2, "right"},      {OperatingModeName, 0, ""},
        {OperatingModeName, 2, "q"},
    };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i].name(names[i].value), names[i].expected);
    }
    struct IndexRow {
        int16_t (*index)(const std::string&);
        std::string keyword;
        int32_t expected;
    };
    // Look-ups are exact: "Online" and " online" both fail, since neither case nor blanks are
    // evened out. Variable types are the exception on failure, as an unknown or empty word reads
    // as 0 and not as an error code.
    const IndexRow indexes[] = {
        {ConnectionTypeIndex, "offline", 1},
        {ConnectionTypeIndex, "Online", qxcDatabaseNotFound},
        {ConnectionTypeIndex, " online", qxcDatabaseNotFound},
        {ObjectTypeIndex, "parameterset", qxcUnknownObjectType},
        {ObjectTypeIndex, "configuration", 5},
        {VarTypeIndex, "Shift", 0},
        {VarTypeIndex, "", 0},
        {VarTypeIndex, "TimeOffset", 5},
        {UnitIndex, "days", 6},
        {UnitIndex, "weeks", qxcTypeError},
        {UnitIndex, "seconds", qxcTypeError},
        {UnitIndex, "hours", 12},
        {ParameterSetPropertyIndex, "QueueSwitch", qxcUnknownPropertyError},
        {ParameterSetPropertyIndex, "Queueswitch", 12},
        {ParameterSetPropertyIndex, "vMark", 1},
        {ConfigurationPropertyIndex, "ProductAngle", qxcUnknownPropertyError},
        {ConfigurationPropertyIndex, "Angle", 8},
        {LayerSettingIndex, "Transparency", 11},
        {LayerSettingIndex, "name", qxcUnknownPropertyError},
        {EncoderDirectionIndex, "none", 0},
        {TriggerModeIndex, "none", 0},
        {EncoderDirectionIndex, "up", qxcUnknownPropertyError},
        {OperatingModeIndex, "C", qxcUnknownPropertyError},
        {OperatingModeIndex, "c", 1},
    };
    for (std::size_t i = 0; i < std::size(indexes); ++i) {
        // The keyword joins the row number in the trace because several rows share a table and
        // differ only in spelling.
        SCOPED_TRACE(testing::Message() << i << " " << indexes[i].keyword);
        EXPECT_EQ(indexes[i].index(indexes[i].keyword), indexes[i].expected);
    }
}

// Every table reads back what it writes, except weeks, which are written as days.
TEST(KeywordTablesTest, RoundTrips) {
    struct Table {
        std::string (*name)(int16_t);
        int16_t (*index)(const std::string&);
        int16_t first, last;
    };
    // The order matters: both checks below know the unit table by its position, 3. Moving or
    // inserting a row above it means changing that number.
    const Table tables[] = {
        {ConnectionTypeName, ConnectionTypeIndex, 0, 2},
        {ObjectTypeName, ObjectTypeIndex, 1, 5},
        {VarTypeName, VarTypeIndex, 2, 5},
        {UnitName, UnitIndex, 6, 12},
        {ParameterSetPropertyName, ParameterSetPropertyIndex, 1, 17},
        {ConfigurationPropertyName, ConfigurationPropertyIndex, 1, 15},
        {LayerSettingName, LayerSettingIndex, 1, 14},
        {TriggerModeName, TriggerModeIndex, 0, 8},
        {EncoderDirectionName, EncoderDirectionIndex, 0, 2},
        {OperatingModeName, OperatingModeIndex, 1, 2},
    };
    for (std::size_t t = 0; t < std::size(tables); ++t) {
        std::set<std::string> seen;
        for (int16_t v = tables[t].first; v <= tables[t].last; ++v) {
            SCOPED_TRACE(testing::Message() << "table " << t << " value " << v);
            const std::string keyword = tables[t].name(v);
            EXPECT_FALSE(keyword.empty());
            seen.insert(keyword);
            // Unit 7 is written as "days", which reads back as 6, so it is the one value that does
            // not return to itself.
            EXPECT_EQ(tables[t].index(keyword), t == 3 && v == qxcWeeksUnit ? int16_t{qxcDaysUnit} : v);
        }
        // Two values sharing a word would shrink the set. For the units 12 - 6 + 1 = 7 values
        // leave 6 words, because days and weeks share one.
        const int distinct = tables[t].last - tables[t].first + 1 - (t == 3 ? 1 : 0);
        EXPECT_EQ(static_cast<int>(seen.size()), distinct) << "table " << t;
    }
}

}  // namespace
}  // namespace qx::client
