#include "client/engine/TelegramReader.h"

#include <cerrno>
#include <cstring>

#include "client/engine/Unicode.h"

namespace qx::client {

void TelegramReader::Reset() {
    m_headerCount = 0;
    m_expectingHeader = true;
    m_bytesReceived = 0;
    m_readCount = 0;
}

TelegramReader::Status TelegramReader::Fail(std::string description) {
    m_description = std::move(description);
    m_headerCount = 0;
    return Status::FramingError;
}

TelegramReader::Status TelegramReader::ReadTelegram(const ReadFn& read) {
    if (!m_expectingHeader) return ReadPayload(read);

    const ssize_t n = read(m_header + m_headerCount, sizeof m_header - static_cast<std::size_t>(m_headerCount));
    if (n == 0) return Status::Pending;  // the peer has closed
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Status::Pending;
        m_error = errno;
        return Status::ReadFailed;
    }
    m_headerCount += static_cast<int>(n);
    if (m_headerCount < static_cast<int>(sizeof m_header)) return Status::Pending;

    int64_t length = 0;
    for (char c : m_header) {
        if (c < '0' || c > '9')
            return Fail("Expected didgits 0...9, but got Chr(" +
                        std::to_string(static_cast<unsigned char>(c)) + ")");
        length = length * 10 + (c - '0');
    }
    m_headerCount = 0;
    if (length > m_limit)
        return Fail("Announced length of " + std::to_string(length) + " bytes exceeds the limit of " +
                    std::to_string(m_limit) + " bytes");
    m_announced = static_cast<int32_t>(length);
    if (length == 0) return Status::Pending;  // nothing to wait for: the next header follows

    m_expectingHeader = false;
    m_readCount = 0;
    m_bytesReceived = 0;
    // The old buffer goes first, so that two big telegrams never hold memory together.
    std::vector<char>().swap(m_buffer);
    m_buffer.resize(static_cast<std::size_t>(length));
    return ReadPayload(read);
}

TelegramReader::Status TelegramReader::ReadPayload(const ReadFn& read) {
    const ssize_t n = read(m_buffer.data() + m_bytesReceived, static_cast<std::size_t>(m_announced - m_bytesReceived));
    if (n > 0) {
        ++m_readCount;
        m_bytesReceived += static_cast<int32_t>(n);
    }
    if (m_bytesReceived == m_announced) {
        const std::string_view payload(m_buffer.data(), m_buffer.size());
        const bool xml = payload.substr(0, 5) == ":XML:";
        m_text = Unicode::Sanitize(payload);
        m_expectingHeader = true;
        return xml ? Status::Xml : Status::Data;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        m_error = errno;
        return Status::ReadFailed;
    }
    return Status::Pending;
}

}  // namespace qx::client
