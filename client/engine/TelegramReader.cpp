/*
 * Cuts a byte stream into telegrams with a two-state machine, header or payload, that survives
 * between calls. ReadTelegram first drains the intake through Consume and then reads once, either
 * into the intake or directly into the payload buffer. TakeHeader switches to the payload state
 * and Complete switches back.
 */
#include "client/engine/TelegramReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "client/engine/Unicode.h"

namespace qx::client {

void TelegramReader::Reset() {
    m_headerCount = 0;
    m_expectingHeader = true;
    m_bytesReceived = 0;
    m_readCount = 0;
    // Rewinding the offsets discards the buffered bytes but keeps the intake's allocation for the
    // next connection.
    m_intakeBegin = m_intakeEnd = 0;
}

TelegramReader::Status TelegramReader::Fail(std::string description) {
    m_description = std::move(description);
    m_headerCount = 0;
    return Status::FramingError;
}

TelegramReader::Status TelegramReader::Complete() {
    const std::string_view payload(m_buffer.data(), m_buffer.size());
    // The prefix is tested on the raw bytes, before sanitizing produces the text handed out.
    const bool xml = payload.substr(0, 5) == ":XML:";
    m_text = Unicode::Sanitize(payload);
    m_expectingHeader = true;
    return xml ? Status::Xml : Status::Data;
}

TelegramReader::Status TelegramReader::TakeHeader() {
    // Ten digits reach 9999999999, more than 32 bits hold; the limit check below makes the later
    // narrowing safe from overflow.
    int64_t length = 0;
    for (char c : m_header) {
        if (c < '0' || c > '9')
            return Fail("Expected didgits 0...9, but got Chr(" + std::to_string(static_cast<unsigned char>(c)) + ")");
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
    m_batchCounted = false;
    // The old buffer goes first, so that two big telegrams never hold memory together.
    std::vector<char>().swap(m_buffer);
    m_buffer.resize(static_cast<std::size_t>(length));
    return Status::Data;  // a payload follows
}

TelegramReader::Status TelegramReader::Consume() {
    while (m_intakeBegin < m_intakeEnd) {
        const std::size_t available = m_intakeEnd - m_intakeBegin;
        const char* from = m_intake.data() + m_intakeBegin;
        if (m_expectingHeader) {
            // Takes no more than the header still lacks: after 4 bytes in one read, at most 6 from
            // the next.
            const std::size_t take = std::min(available, sizeof m_header - static_cast<std::size_t>(m_headerCount));
            std::memcpy(m_header + m_headerCount, from, take);
            m_headerCount += static_cast<int>(take);
            m_intakeBegin += take;
            if (m_headerCount < static_cast<int>(sizeof m_header)) return Status::Pending;
            const Status status = TakeHeader();
            if (status != Status::Data) return status;  // a framing error, or an empty telegram
            continue;
        }
        const std::size_t take = std::min(available, static_cast<std::size_t>(m_announced - m_bytesReceived));
        std::memcpy(m_buffer.data() + m_bytesReceived, from, take);
        m_bytesReceived += static_cast<int32_t>(take);
        m_intakeBegin += take;
        if (!m_batchCounted) {
            // The bytes one read brought count as one read of the payload.
            ++m_readCount;
            m_batchCounted = true;
        }
        if (m_bytesReceived == m_announced) return Complete();
    }
    return Status::Pending;
}

TelegramReader::Status TelegramReader::ReadTelegram(const ReadFn& read) {
    // Bytes an earlier read brought first.
    if (HasBuffered()) {
        const Status status = Consume();
        // Pending with bytes left means an empty telegram was passed over. Returning here keeps
        // the unread intake from being overwritten by the read below; the caller calls again while
        // HasBuffered.
        if (status != Status::Pending || HasBuffered()) return status;
    }
    const std::size_t rest = m_expectingHeader ? 0 : static_cast<std::size_t>(m_announced - m_bytesReceived);
    // The intake is empty at this point, so reading past it keeps the byte order. For a payload of
    // 100000 bytes, a full first read of 16384 brings the header and 16374 bytes; the other 83626
    // then go directly into the buffer. A shorter rest goes through the intake, which may also
    // pick up the next telegram.
    if (rest >= kIntake) {
        // The rest of a long payload goes straight where it belongs.
        const ssize_t n = read(m_buffer.data() + m_bytesReceived, rest);
        if (n > 0) {
            ++m_readCount;
            m_bytesReceived += static_cast<int32_t>(n);
            return m_bytesReceived == m_announced ? Complete() : Status::Pending;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_error = errno;
            return Status::ReadFailed;
        }
        // A closed peer and a read that would block both end here, and the partial payload is
        // kept.
        return Status::Pending;
    }
    if (m_intake.empty()) m_intake.resize(kIntake);
    const ssize_t n = read(m_intake.data(), m_intake.size());
    if (n == 0) return Status::Pending;  // the peer has closed
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Status::Pending;
        m_error = errno;
        return Status::ReadFailed;
    }
    m_intakeBegin = 0;
    m_intakeEnd = static_cast<std::size_t>(n);
    // A new batch may count once more towards the read count, even when it continues the same
    // payload.
    m_batchCounted = false;
    return Consume();
}

}  // namespace qx::client
