#include "client/engine/TelegramReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace qx::client {
namespace {

// Feeds the reader from a string in pieces of at most `chunk` bytes.
struct Source {
    std::string bytes;
    std::size_t chunk;
    std::size_t at = 0;
    TelegramReader::ReadFn Fn() {
        return [this](char* to, std::size_t max) -> ssize_t {
            if (at == bytes.size()) {
                errno = EAGAIN;
                return -1;
            }
            const std::size_t n = std::min({max, chunk, bytes.size() - at});
            std::memcpy(to, bytes.data() + at, n);
            at += n;
            return static_cast<ssize_t>(n);
        };
    }
};

TEST(TelegramReaderTest, RefusedLengthAllocatesNothing) {
    for (const char* header : {"3000000000", "9999999999", "0000001001"}) {
        SCOPED_TRACE(header);
        TelegramReader reader;
        reader.SetLimit(1000);
        Source source{header, 3};
        TelegramReader::Status status = TelegramReader::Status::Pending;
        for (int i = 0; i < 4 && status == TelegramReader::Status::Pending; ++i) status = reader.ReadTelegram(source.Fn());
        EXPECT_EQ(status, TelegramReader::Status::FramingError);
        EXPECT_TRUE(reader.Buffer().empty());
    }
}

TEST(TelegramReaderTest, HeaderInSingleBytes) {
    TelegramReader reader;
    Source source{"0000000005:ACK:", 1};
    int calls = 0;
    TelegramReader::Status status = TelegramReader::Status::Pending;
    while (status == TelegramReader::Status::Pending && calls < 100) {
        status = reader.ReadTelegram(source.Fn());
        ++calls;
    }
    EXPECT_EQ(status, TelegramReader::Status::Data);
    EXPECT_EQ(reader.Text(), ":ACK:");
    EXPECT_EQ(reader.ReadCount(), 5);
    EXPECT_TRUE(reader.ExpectingHeader());
}


// Telegrams that one read brought are taken one per call, without reading again; the
// rest of a long payload is read straight into the payload, never beyond it.
TEST(TelegramReaderTest, OneReadForSeveralTelegramsAndNoneBeyondALongPayload) {
    TelegramReader reader;
    Source source{"0000000005:ACK:0000000000" "0000000004:AB:", 1000};
    int reads = 0;
    const TelegramReader::ReadFn counted = [&](char* to, std::size_t max) {
        ++reads;
        return source.Fn()(to, max);
    };
    EXPECT_EQ(reader.ReadTelegram(counted), TelegramReader::Status::Data);
    EXPECT_EQ(reader.Text(), ":ACK:");
    EXPECT_TRUE(reader.HasBuffered());
    EXPECT_EQ(reader.ReadTelegram(counted), TelegramReader::Status::Pending);  // the empty telegram
    EXPECT_EQ(reader.ReadTelegram(counted), TelegramReader::Status::Data);
    EXPECT_EQ(reader.Text(), ":AB:");
    EXPECT_FALSE(reader.HasBuffered());
    EXPECT_EQ(reads, 1);

    const std::string payload(100000, 'p');
    Source big{"0000100000" + payload + "0000000003:C:", 40000};
    std::vector<std::size_t> asked;
    const TelegramReader::ReadFn watched = [&](char* to, std::size_t max) {
        asked.push_back(max);
        return big.Fn()(to, max);
    };
    TelegramReader::Status status = TelegramReader::Status::Pending;
    while (status == TelegramReader::Status::Pending) status = reader.ReadTelegram(watched);
    EXPECT_EQ(status, TelegramReader::Status::Data);
    EXPECT_EQ(reader.Text(), payload);
    EXPECT_EQ(reader.BytesReceived(), 100000);
    // A first read into the intake (header and 16,374 payload bytes), two reads of
    // exactly the rest, and the short tail through the intake again.
    const std::vector<std::size_t> expected{16384, 100000 - 16374, 100000 - 16374 - 40000, 16384};
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(reader.HasBuffered());  // the next telegram came with the tail
    EXPECT_EQ(reader.ReadTelegram(watched), TelegramReader::Status::Data);
    EXPECT_EQ(reader.Text(), ":C:");
    EXPECT_EQ(asked.size(), expected.size());
}

}  // namespace
}  // namespace qx::client
