/*
 * Checks PeekData by reading one received text again and again under different types and length
 * limits and comparing each value with the known bytes. Received connects a CSocket to a raw peer
 * and pumps until one telegram is reported; the tests then peek at it. Text limits count UTF-16
 * units, not bytes.
 */
#include <gtest/gtest.h>

#include "client/engine/CSocket.h"
#include "tests/client/ExpectError.h"
#include "tests/client/RawPeer.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::ExpectError;
using test::PumpUntil;

// A socket that has received one telegram from a raw peer.
struct Received {
    test::RawPeer peer;
    CSocket socket;
    test::SocketEvents events{socket};

    // The ASSERT macros of gtest cannot be used in a constructor, so a failed step is recorded and
    // the test goes on. The events recorder has already called GetData when the wait ends, so the
    // tests rely on the text staying available after that.
    explicit Received(const std::string& telegram) {
        EXPECT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
        EXPECT_TRUE(peer.Accept());
        EXPECT_TRUE(peer.Write(telegram));
        EXPECT_TRUE(PumpUntil([&] { return events.Count("data") == 1; }));
    }
};

TEST(CSocketPeekTest, PeekingLeavesTheTextInPlace) {
    CSocket fresh;
    SocketValue nothing;
    fresh.PeekData(nothing);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(nothing));

    // The literal is split before the e because the hex escape would otherwise take it as another
    // digit.
    Received r("0000000009:Gr\xC3\xB6\xC3\x9F" "e:");
    const std::string text = ":Gr\xC3\xB6\xC3\x9F" "e:";
    for (int pass = 0; pass < 2; ++pass) {
        SocketValue value;
        r.socket.PeekData(value);
        EXPECT_EQ(std::get<std::string>(value), text) << pass;
    }
    std::string got;
    r.socket.GetData(got);
    EXPECT_EQ(got, text);
    EXPECT_EQ(r.socket.BytesReceived(), 9);  // the framing count is not touched

    // Zero, negative and oversized limits give the whole text, 7 characters in 9 bytes. A limit of
    // 4 gives 5 bytes, since the fourth character takes two.
    const std::pair<int32_t, std::string> lengths[] = {
        {0, text}, {-1, text}, {3, ":Gr"}, {4, ":Gr\xC3\xB6"}, {7, text}, {8, text},
    };
    for (const auto& [maxLen, expected] : lengths) {
        SCOPED_TRACE(maxLen);
        SocketValue value;
        r.socket.PeekData(value, std::nullopt, maxLen);
        EXPECT_EQ(std::get<std::string>(value), expected);
    }
}

TEST(CSocketPeekTest, TypesFormedByTheFirstBytes) {
    Received r("0000000009:Gr\xC3\xB6\xC3\x9F" "e:");
    const auto peek = [&](int32_t type, int32_t maxLen = 0) {
        SocketValue value;
        r.socket.PeekData(value, type, maxLen);
        return value;
    };
    EXPECT_EQ(std::get<std::string>(peek(CSocket::PeekText, 2)), ":G");
    EXPECT_EQ(std::get<std::vector<uint8_t>>(peek(CSocket::PeekBytes, 4)),
              (std::vector<uint8_t>{0x3A, 0x47, 0x72, 0xC3, 0xB6}));
    // Numbers are formed from the leading bytes in little-endian order, so 3A 47 becomes 0x473A.
    EXPECT_EQ(std::get<int16_t>(peek(CSocket::PeekInteger)), 0x473A);
    EXPECT_EQ(std::get<int32_t>(peek(CSocket::PeekLong)), static_cast<int32_t>(0xC372473Au));
    EXPECT_EQ(std::get<uint8_t>(peek(CSocket::PeekByte)), 0x3A);
    EXPECT_TRUE(std::get<bool>(peek(CSocket::PeekBoolean)));
    EXPECT_EQ(std::get<int64_t>(peek(CSocket::PeekCurrency)), static_cast<int64_t>(0x659FC3B6C372473Aull));
    // Three characters are 3 bytes here, too few for an 8-byte double.
    ExpectError([&] { peek(CSocket::PeekDouble, 3); }, 9, "CSocket.PeekData", "Subscript out of range");
    ExpectError([&] { peek(9); }, 13, "CSocket.PeekData", "Type mismatch");
}

// A character outside the basic plane counts two and is never cut in half.
TEST(CSocketPeekTest, LengthsCountUtf16Units) {
    Received r("0000000006:\xF0\x9F\x98\x80:");
    // The emoji is two units, so a limit of 2 would split it and yields only the colon, while 3
    // takes it whole.
    const std::pair<int32_t, std::string> rows[] = {{1, ":"}, {2, ":"}, {3, ":\xF0\x9F\x98\x80"}, {4, ":\xF0\x9F\x98\x80:"}};
    for (const auto& [maxLen, expected] : rows) {
        SCOPED_TRACE(maxLen);
        SocketValue value;
        r.socket.PeekData(value, std::nullopt, maxLen);
        EXPECT_EQ(std::get<std::string>(value), expected);
    }
}

}  // namespace
}  // namespace qx::client
