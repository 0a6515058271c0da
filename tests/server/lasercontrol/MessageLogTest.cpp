/*
 * Checks the parsing of message log replies on plain strings, without a connection. Read fills a
 * property map list from a reply and returns whether the reply was well formed; Maps copies that
 * list out for comparison. CodeText is the step that rewrites an entry's code field, tested on its
 * own for its length and digit rules.
 */
#include "server/lasercontrol/MessageLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/lists/CPropertyMapList.h"

namespace {

using Map = std::map<std::string, std::string, std::less<>>;

std::vector<Map> Maps(CPropertyMapList& list)
{
    std::vector<Map> maps;
    // An empty list refuses StepFirst, and GetCurrent must not be dereferenced then.
    if (list.StepFirst()) {
        do
            maps.push_back(list.GetCurrent()->GetValues());
        while (list.Next());
    }
    return maps;
}

Map Entry(const char* msg, const char* confirmed, const char* error, const char* type)
{
    return {{"Confirmed", confirmed}, {"Error", error}, {"Msg", msg}, {"Type", type}};
}

TEST(MessageLogTest, RepliesGiveTheirEntries)
{
    struct Row {
        const char* reply;
        bool result;
        std::vector<Map> maps;
    };
    // The first character of a code field gives Confirmed, c for true and x for false; the next
    // one gives Type, or E if there is none. Error is false for type W and true for the other
    // types here. Type is taken before the rewriting: "x1234560000" has type 1 though its message
    // ends in E23456.
    const Row rows[] = {
        {"MsgList:0:1:5:Hello:11:x1234560000:", true, {Entry("Hello E23456", "false", "true", "1")}},
        {"MsgList:0:1:2:Hi:6:cW1234:", true, {Entry("Hi W1234", "true", "false", "W")}},
        {"MsgList:0:1:2:Hi:1:c:", true, {Entry("Hi ", "true", "true", "E")}},
        {"MsgList:0:0:", true, {}},
        {"MsgList:0:0:x", false, {}},
        {"MsgList:0:2:5:Hello:11:x1234560000:", false, {Entry("Hello E23456", "false", "true", "1")}},
        {"MsgList:0:2:2:Hi:1:c:2:Ho:3:xW1:",
         true,
         {Entry("Hi ", "true", "true", "E"), Entry("Ho W1", "false", "false", "W")}},
        // A field announcing more than is left reads as empty.
        {"MsgList:0:1:2:Hi:40:xW1:", true, {Entry("Hi ", "false", "true", "E")}},
        {"MsgList:0:1:2:Hi:3:xW1:junk", false, {Entry("Hi W1", "false", "false", "W")}},
        {"MsgLis:0:0:", false, {}},
        {"MsgList:0:", false, {}},
        {"MsgList:0:one:", false, {}},
        {"MsgList:0:1:two:Hi:", false, {}},
        {"", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        CPropertyMapList list;
        EXPECT_EQ(qx::messagelog::Read(row.reply, list), row.result);
        // Compared for failing replies too: entries read before the fault stay in the list.
        EXPECT_EQ(Maps(list), row.maps);
    }
}

TEST(MessageLogTest, CodeTextRewritesLongNumericCodes)
{
    // The first character is dropped, then positions are counted from 0. "12345600001" has zeros
    // at 6 to 9, so they go and "1234561" remains; its leading digit becomes E, giving "E234561".
    const std::pair<const char*, const char*> rows[] = {
        {"x1234560000", "E23456"},   // digit start and zeros at 6..9
        {"x1234561000", "E234561000"},
        {"xA234560000", "A23456"},   // no digit: only the zeros go
        {"x123456000", "123456000"}, // nine characters stay
        {"cW1234", "W1234"},
        {"c", ""},
        {"", ""},
        {"x12345600001", "E234561"},
    };
    for (const auto& [field, code] : rows) {
        SCOPED_TRACE(field);
        EXPECT_EQ(qx::messagelog::CodeText(field), code);
    }
}

}  // namespace
