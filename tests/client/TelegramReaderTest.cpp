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

}  // namespace
}  // namespace qx::client
