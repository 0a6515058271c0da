#include "client/engine/DatagramFeed.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qx::client {

namespace {

constexpr std::size_t kHeaderLength = 10;

}  // namespace

void DatagramFeed::Load(std::string_view datagram) {
    m_datagram = datagram;
    m_at = 0;
    m_reader.Reset();
}

TelegramReader::Status DatagramFeed::Broken(std::string description) {
    m_description = std::move(description);
    Clear();
    return TelegramReader::Status::FramingError;
}

TelegramReader::Status DatagramFeed::Next() {
    if (Empty()) return TelegramReader::Status::Pending;
    // Every telegram before this one was whole, so the reader stands at a header.
    const std::size_t left = m_datagram.size() - m_at;
    if (left < kHeaderLength) return Broken("Expected 10 didgits, but got " + std::to_string(left));
    int64_t announced = 0;
    bool digits = true;
    for (std::size_t k = 0; k < kHeaderLength && digits; ++k) {
        const char c = m_datagram[m_at + k];
        digits = c >= '0' && c <= '9';
        announced = announced * 10 + (c - '0');
    }
    // A non-digit is the reader's to report, with its own words.
    if (digits && announced > static_cast<int64_t>(left - kHeaderLength))
        return Broken("Expected " + std::to_string(announced) + " bytes, but got " +
                      std::to_string(left - kHeaderLength));

    // The reader takes what a read gives it: the reads end with this telegram (a header
    // that is no number ends it after ten bytes), so that nothing of the next one waits in
    // the reader; they go on until the telegram is complete.
    const std::size_t end = m_at + kHeaderLength + (digits ? static_cast<std::size_t>(announced) : 0);
    const auto read = [this, end](char* to, std::size_t max) -> ssize_t {
        const std::size_t n = std::min(max, end - m_at);
        if (n == 0) {
            errno = EAGAIN;
            return -1;
        }
        std::memcpy(to, m_datagram.data() + m_at, n);
        m_at += n;
        return static_cast<ssize_t>(n);
    };
    TelegramReader::Status status = m_reader.ReadTelegram(read);
    while (status == TelegramReader::Status::Pending && m_at < end)
        status = m_reader.ReadTelegram(read);
    if (status == TelegramReader::Status::FramingError) return Broken(m_reader.description());
    return status;
}

}  // namespace qx::client
