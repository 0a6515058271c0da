// Message framing and the exact bytes of the replies.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/remote/InterfaceProtocolV1.h"
#include "platform/net/CBlockedSocket.h"

namespace {

// Checks how telegrams are measured, written and received, without a server. The table tests call
// the length parser directly; the others use a socket pair, where the connection under test has
// one end and the test reads or writes the raw bytes at the other. A telegram's total size is its
// prefix plus the number the prefix states, and the buffer limits build on that sum.
TEST(Framing, IsMessageCompleteTable)
{
    struct Row {
        std::string data;
        int expected;
    };
    const int complete = InterfaceProtocolV1::kComplete;
    const int more = InterfaceProtocolV1::kIncomplete;
    const int bad = InterfaceProtocolV1::kMalformed;
    const Row rows[] = {
        {"0000000005:ACK:", complete},
        {"000000005:ACK:", complete},
        {"0000000005:AC", more},
        {"000000005:AC", more},
        {":ab", complete},              // no digits: 0
        {"x:ab", complete},
        {"0000000003:ABCDEF:", complete},  // the surplus belongs to the message
        {"-5:ab", bad},
        {"99999999999:ab", bad},
        {"00000", more},                  // the header may come in pieces
        {std::string(20, '0'), more},
        {std::string(21, '0'), bad},
        {"0000000005:", more},            // ends in its first ':'
        {"", more},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data);
        EXPECT_EQ(InterfaceProtocolV1::IsMessageComplete(row.data.data(), row.data.size()), row.expected);
    }
    // The total is 10 prefix characters plus 100, so 110. A limit of 50 refuses it, while a limit
    // of exactly 110 allows it and the 12 bytes present are merely incomplete.
    const std::string big = "0000000100:x";
    EXPECT_EQ(InterfaceProtocolV1::IsMessageComplete(big.data(), big.size(), 50), InterfaceProtocolV1::kTooLarge);
    EXPECT_EQ(InterfaceProtocolV1::IsMessageComplete(big.data(), big.size(), 110), more);
    EXPECT_EQ(InterfaceProtocolV1::ParseLengthPrefix("0000000005:ACK:", 15), 15);
    // Leading space and sign count as part of the prefix: three characters plus 7 make 10.
    EXPECT_EQ(InterfaceProtocolV1::ParseLengthPrefix(" +7:a", 5), 10);
    EXPECT_EQ(InterfaceProtocolV1::ParseLengthPrefix("12:", 3), -1);
}

// A connection over a socket pair; the peer end reads what the replies write.
class Replies : public ::testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        socket = CBlockedSocket(fds[0]);
        peer = fds[1];
        connection.Attach(&socket);
    }
    void TearDown() override
    {
        socket.Close();
        ::close(peer);
    }
    // Takes what has already arrived and never waits, so it suits sends that have returned. An
    // empty result means that nothing was written, or that the other end is closed.
    std::string Read()
    {
        std::string out;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // The connection keeps using this socket through the pointer given to Attach. Being declared
    // first, the socket is destroyed after the connection.
    CBlockedSocket socket;
    int peer = -1;
    InterfaceProtocolV1 connection;
};

TEST_F(Replies, ExactBytes)
{
    struct Row {
        const char* label;
        std::function<int()> send;
        std::string bytes;
    };
    const Row rows[] = {
        {"ack", [&] { return connection.SendAck(); }, "0000000005:ACK:"},
        {"error", [&] { return connection.SendError(12); }, "0000000010:Error:12:"},
        {"laser status", [&] { return connection.SendLaserStatus(-1); }, "0000000016:LaserStatus:-1:"},
        {"comp props", [&] { return connection.SendCompProps(10000, 20000, 5000, 3000, 450000); },
         "0000000040:CompProps:10000:20000:5000:3000:450000:"},
        {"date time", [&] { return connection.SendLaserDateTime(2008, 5, 17, 1, 2, 3); },
         "0000000035:SendLaserDateTime:2008:5:17:1:2:3:"},
        {"template text", [&] { return connection.SendTemplateText("a:b\nc"); }, "0000000020:TemplateText:a:b\nc:"},
        {"version", [&] { return connection.SendVersion("3.0"); }, "0000000017:SendVersion:3.0:"},
        {"xml", [&] { return connection.SendXmlReply("<a/>"); }, "0000000010:XML:<a/>:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The return value counts the whole telegram with its ten digits, not just the text.
        EXPECT_EQ(row.send(), static_cast<int>(row.bytes.size()));
        EXPECT_EQ(Read(), row.bytes);
    }
    // ":SendObjectNames:" and the closing colon make 18 characters, so the body comes to exactly
    // 1234.
    const std::string text(1234 - 18, 'x');
    connection.SendObjectNames(text);
    EXPECT_EQ(Read().substr(0, 32), "0000001234:SendObjectNames:xxxxx");
    // An empty message counts as a success with the value 1, though no byte goes out.
    EXPECT_EQ(connection.Send(""), 1);
    EXPECT_EQ(Read(), "");
}

// A text too large to copy is sent where it lies, after the joined head: the peer reads
// the same bytes one telegram would have held, at the sizes around the split.
TEST_F(Replies, ALargeTextArrivesWholeBehindItsPrefix)
{
    for (const std::size_t size : {std::size_t{64 * 1024 - 1}, std::size_t{64 * 1024}, std::size_t{3u << 20}}) {
        SCOPED_TRACE(size);
        std::string text(size, 'x');
        // Marks the text at uneven distances with changing letters, such as 'r' at 4099, so that a
        // lost, repeated or swapped block is noticed. A text of equal letters would hide it.
        for (std::size_t i = 0; i < size; i += 4099)
            text[i] = static_cast<char>('a' + i % 26);
        const std::string body = ":TemplateText:" + text + ":";
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%.10zu", body.size());
        const std::string expected = prefix + body;
        std::string received;
        // The peer must read while the text is being sent: 3 MiB can exceed what the sockets
        // buffer, and the send would then wait for a reader.
        std::thread reader([&] {
            char buffer[65536];
            while (received.size() < expected.size()) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                received.append(buffer, static_cast<std::size_t>(n));
            }
        });
        EXPECT_EQ(connection.SendTemplateText(text), static_cast<int>(expected.size()));
        reader.join();
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes; the message gives
        // only the two sizes.
        EXPECT_TRUE(received == expected) << received.size() << " bytes of " << expected.size();
        EXPECT_EQ(Read(), "");
    }
}

// The peer gone: the send's failure is the result, in the head and in the text alike.
TEST_F(Replies, ALargeTextToAClosedPeerFails)
{
    ::shutdown(peer, SHUT_RDWR);
    EXPECT_LE(connection.SendTemplateText(std::string(1u << 20, 'x')), 0);
    EXPECT_LE(connection.SendTemplateText("short"), 0);
}

TEST_F(Replies, ReceiveStopsAtTheLimitWithoutReadingOn)
{
    qx::remote::RemoteSettings settings;
    settings.maxMessageSize = 100;
    settings.waitSeconds = 2;
    InterfaceProtocolV1 limited(settings);
    limited.Attach(&socket);
    // Only 21 bytes are sent, but the prefix announces two thousand million. With its own 10
    // digits that makes the 2000000010 in the expected message.
    const std::string announce = "2000000000:Version:3:";
    ASSERT_EQ(::send(peer, announce.data(), announce.size(), 0), static_cast<ssize_t>(announce.size()));
    std::vector<char> buffer;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(limited.Receive(buffer));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Remote message refused: 2000000010 bytes announced, at most 100 allowed\n");
    // The refusal has to come before a buffer of the announced size is reserved.
    EXPECT_LT(buffer.capacity(), 1u << 20);
}


// A small message gets a buffer of its own size; a large one, written in pieces, grows
// its buffer up to its total and no further.
TEST_F(Replies, ReceivedMessagesTakeNoMoreThanTheirSize)
{
    qx::remote::RemoteSettings settings;
    settings.waitSeconds = 2;
    InterfaceProtocolV1 reader(settings);
    reader.Attach(&socket);
    // Nine digits and a body of 12 make 21 bytes, and the buffer's capacity must be exactly that.
    const std::string small = "000000012:GetVersion:";
    ASSERT_EQ(::send(peer, small.data(), small.size(), 0), static_cast<ssize_t>(small.size()));
    std::vector<char> buffer;
    ASSERT_TRUE(reader.Receive(buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), small);
    EXPECT_EQ(buffer.capacity(), small.size());

    const std::string body = ":SetTemplateText:" + std::string(300000, 't') + ":";
    const std::string large = std::to_string(body.size()) + body;
    std::thread writer([&] {
        // The telegram has 300024 bytes, so it goes out in six pieces of 50000 and one of 24. The
        // short pauses give the receiver the chance to meet it unfinished.
        for (std::size_t at = 0; at < large.size(); at += 50000) {
            const std::size_t n = std::min<std::size_t>(50000, large.size() - at);
            ::send(peer, large.data() + at, n, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ASSERT_TRUE(reader.Receive(buffer));
    writer.join();
    EXPECT_EQ(buffer.size(), large.size());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), large.begin()));
    // Growth by doubling could overshoot the total, so the capacity is checked as well as the
    // size.
    EXPECT_LE(buffer.capacity(), large.size());
    reader.Detach();
}

}  // namespace
