#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace qx::client {

// The receive side of the remote-control framing: a header of ten ASCII digits giving the
// payload length in bytes, then the payload. Each call completes at most one telegram and reads
// at most once: into a small intake, so that a header and a short payload come in one read, or,
// for the rest of a long payload, straight into the payload buffer and never beyond it. Bytes of
// later telegrams wait in the intake (HasBuffered) for the next calls, which take them before
// reading again; telegrams that arrive together are so taken one per call.
// The header is collected across reads; a header that is not ten digits, or that announces more
// than the limit, is a framing error and nothing of the announced size is allocated.
class TelegramReader {
public:
    enum class Status {
        Pending,       // nothing completed (no data yet, a partial header or payload, peer closed)
        Data,          // a data telegram completed
        Xml,           // a telegram whose payload begins with ":XML:" completed
        ReadFailed,    // the read failed; error() holds errno
        FramingError,  // the stream cannot be cut into telegrams; description() says why
    };
    // Reads at most `max` bytes into `to`; returns the count, 0 when the peer has closed,
    // -1 with errno set on failure (EAGAIN when nothing is there).
    using ReadFn = std::function<ssize_t(char* to, std::size_t max)>;

    static constexpr int32_t kDefaultLimit = 256 * 1024 * 1024;

    Status ReadTelegram(const ReadFn& read);
    // Back to expecting a header, for a new connection; the intake is emptied.
    void Reset();
    // Bytes were read beyond the last telegram and wait for the next call.
    bool HasBuffered() const { return m_intakeBegin < m_intakeEnd; }

    void SetLimit(int32_t bytes) { m_limit = bytes < 0 ? 0 : bytes; }
    int32_t Limit() const { return m_limit; }

    bool ExpectingHeader() const { return m_expectingHeader; }
    int32_t Announced() const { return m_announced; }
    int32_t BytesReceived() const { return m_bytesReceived; }
    int32_t ReadCount() const { return m_readCount; }
    // The payload buffer of the telegram in progress or of the last one, at its announced size.
    std::string_view Buffer() const { return std::string_view(m_buffer.data(), m_buffer.size()); }
    // The decoded payload of the last complete telegram.
    const std::string& Text() const { return m_text; }
    void ClearText() { m_text.clear(); }

    int error() const { return m_error; }
    const std::string& description() const { return m_description; }

private:
    static constexpr std::size_t kIntake = 16 * 1024;

    // Takes what the intake holds for the telegram in progress; Pending when it ran out.
    Status Consume();
    Status TakeHeader();
    Status Complete();
    Status Fail(std::string description);

    char m_header[10] = {};
    int m_headerCount = 0;
    bool m_expectingHeader = true;
    int32_t m_announced = 9;
    int32_t m_bytesReceived = 0;
    int32_t m_readCount = 0;
    int32_t m_limit = kDefaultLimit;
    std::vector<char> m_buffer;
    std::vector<char> m_intake;  // allocated on first use, never zero-filled again
    std::size_t m_intakeBegin = 0, m_intakeEnd = 0;
    bool m_batchCounted = false;  // the intake's bytes were counted as a payload read
    std::string m_text;
    int m_error = 0;
    std::string m_description;
};

}  // namespace qx::client
