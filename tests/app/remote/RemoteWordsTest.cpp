// The remote commands as the two sides know them: the server's command table and the
// commands of the client's reply table. Both are written apart on purpose, so that a
// mistake made on one side shows; this test lists where they differ and why.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/remote/CommandV1.h"
#include "client/engine/CResponseTable.h"

namespace {

// Compares the server's command names with the client's reply rows and fails on every difference
// that is not declared in a table of known ones. Both word lists are read from the real tables,
// then one function turns the mismatches into text lines, so an empty result means agreement. The
// second test feeds that same function altered copies of the lists to show that each kind of
// mismatch is reported.
enum class Side { Server, Client };

// One accepted mismatch: the word, the side that alone has it, and the reason, which a test
// requires to be non-empty.
struct KnownDifference {
    const char* word;
    Side onlyOn;
    const char* reason;
};

const KnownDifference kKnownDifferences[] = {
    {"XML", Side::Server,
     "the server relays the document; the client sends it on its own path and reads the answer as an XML "
     "telegram (\":XML:\"), not through a reply row"},
};

std::vector<std::string> ServerWords()
{
    const auto& names = CommandV1::CommandNames();
    return {names.begin(), names.end()};
}

// Fills a fresh table with the standard rows and keeps the keys of kind "R" alone, so a word found
// only in a row of another kind counts as lacking on the client.
std::vector<std::string> ClientWords()
{
    qx::client::CResponseTable table;
    table.FillStandard();
    std::vector<std::string> words;
    for (const auto& row : table.Rows())
        if (row.kind == "R")
            words.push_back(row.key);
    return words;
}

const char* Name(Side side)
{
    return side == Side::Server ? "server" : "client";
}

// One line for each word on one side alone that is not listed, and for each listed word
// that is not where the list says.
std::vector<std::string> Differences(const std::vector<std::string>& server, const std::vector<std::string>& client)
{
    // Sets drop duplicates and sort the words, so a word repeated in a table gives one line and
    // the order of the lines does not depend on the order of the tables.
    const std::set<std::string> onServer(server.begin(), server.end());
    const std::set<std::string> onClient(client.begin(), client.end());
    std::vector<std::string> lines;
    const auto listed = [](const std::string& word) -> const KnownDifference* {
        for (const auto& known : kKnownDifferences)
            if (word == known.word)
                return &known;
        return nullptr;
    };
    // A listed word is passed over in both of these loops whichever side has it; the loop over the
    // known differences checks its side, so it is reported once at most.
    for (const std::string& word : onServer)
        if (!onClient.contains(word) && !listed(word))
            lines.push_back("\"" + word + "\": the client lacks it");
    for (const std::string& word : onClient)
        if (!onServer.contains(word) && !listed(word))
            lines.push_back("\"" + word + "\": the server lacks it");
    for (const auto& known : kKnownDifferences) {
        const bool server = onServer.contains(known.word), client = onClient.contains(known.word);
        // The word must be on the named side and absent from the other. "XML" on both sides gives
        // true && !true, so it is reported, and so is "XML" on neither side; a stale entry cannot
        // stay in the list unnoticed.
        const bool asListed = known.onlyOn == Side::Server ? server && !client : client && !server;
        if (!asListed)
            lines.push_back("\"" + std::string(known.word) + "\": listed as the " + Name(known.onlyOn) +
                            "'s alone, but it is not");
    }
    return lines;
}

TEST(RemoteWords, BothSidesKnowTheSameCommandsButTheListedOnes)
{
    const auto server = ServerWords();
    const auto client = ClientWords();
    ASSERT_FALSE(server.empty());
    ASSERT_FALSE(client.empty());
    EXPECT_EQ(Differences(server, client), std::vector<std::string>{});
    for (const auto& known : kKnownDifferences)
        EXPECT_NE(std::string(known.reason), "") << known.word;
}

TEST(RemoteWords, AWordOfOneSideAloneIsNamedWithTheSideThatLacksIt)
{
    const auto server = ServerWords();
    const auto client = ClientWords();
    struct Row {
        const char* name;
        std::vector<std::string> server, client;
        std::vector<std::string> lines;
    };
    // Each case makes one change to a copy of the real lists and expects exactly one line, so an
    // undeclared difference between the real tables fails these rows too.
    auto withServer = server;
    withServer.push_back("MarkTwice");
    auto withClient = client;
    withClient.push_back("MarkTwice");
    auto withoutXml = server;
    std::erase(withoutXml, "XML");
    auto bothXml = client;
    bothXml.push_back("XML");
    const Row rows[] = {
        {"a new server command", withServer, client, {"\"MarkTwice\": the client lacks it"}},
        {"a new client command", server, withClient, {"\"MarkTwice\": the server lacks it"}},
        {"a listed word gone", withoutXml, client, {"\"XML\": listed as the server's alone, but it is not"}},
        {"a listed word on both sides", server, bothXml, {"\"XML\": listed as the server's alone, but it is not"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Differences(row.server, row.client), row.lines);
    }
}

}  // namespace
