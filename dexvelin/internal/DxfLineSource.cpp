/*
 * Splits text into lines that are handed out as views into m_data. NextLine searches from m_pos
 * for a line end; when it finds none, Refill drops the consumed front of m_buffer, reads a block
 * behind the unread rest and points m_data at the buffer again. Text in memory runs through the
 * same loop with m_atEnd set from the start, so Refill reads nothing. Because Refill moves the
 * bytes, a line handed out earlier must be used or copied before the next call.
 */
#include "dexvelin/internal/DxfLineSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 18;

[[noreturn]] void ThrowLineTooLong() {
    throw RuntimeError(ErrorCode::InvalidCall,
                       "Line longer than " + std::to_string(DxfLineSource::kMaxLineBytes) +
                           " bytes: this is no DXF text");
}

}  // namespace

DxfLineSource::DxfLineSource(std::string_view text) : m_data(text), m_atEnd(true) {}

DxfLineSource::DxfLineSource(int fd, std::string path)
    : m_fd(fd), m_path(std::move(path)), m_atEnd(false) {}

DxfLineSource::DxfLineSource(DxfLineSource&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_buffer(std::move(other.m_buffer)),
      m_pos(other.m_pos),
      m_atEnd(other.m_atEnd),
      m_lineNumber(other.m_lineNumber) {
    // A view into a moved buffer would point into the old object's storage.
    m_data = m_fd >= 0 || !m_buffer.empty() ? std::string_view(m_buffer) : other.m_data;
}

DxfLineSource::~DxfLineSource() {
    // The descriptor has one owner: the move constructor leaves -1 behind, so the moved-from
    // object closes nothing.
    if (m_fd >= 0) ::close(m_fd);
}

DxfLineSource DxfLineSource::OpenFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved first, since building the message strings may change it.
        const int error = errno;
        if (error == ENOENT) throw RuntimeError(ErrorCode::FileNotFound, "File not found: \"" + path + "\"");
        throw RuntimeError(ErrorCode::PathFileAccess,
                           "Cannot read \"" + path + "\": " + std::generic_category().message(error));
    }
    return DxfLineSource(fd, path);
}

// Keeps the unread rest and appends the next block; false when the file has ended.
bool DxfLineSource::Refill() {
    if (m_atEnd) return false;
    m_buffer.erase(0, m_pos);
    m_pos = 0;
    const std::size_t kept = m_buffer.size();
    m_buffer.resize(kept + kBlockBytes);
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data() + kept, kBlockBytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int error = errno;
        // Cuts off the unfilled room; m_data is set again because the resize above may have moved
        // the storage.
        m_buffer.resize(kept);
        m_data = m_buffer;
        throw RuntimeError(ErrorCode::PathFileAccess,
                           "Cannot read \"" + m_path + "\": " + std::generic_category().message(error));
    }
    m_buffer.resize(kept + static_cast<std::size_t>(n));
    m_data = m_buffer;
    if (n == 0) {
        m_atEnd = true;
        return false;
    }
    return true;
}

bool DxfLineSource::NextLine(std::string_view& line) {
    std::size_t scanned = m_pos;  // everything before holds no line end
    for (;;) {
        const std::size_t end = m_data.find_first_of("\r\n", scanned);
        if (end != std::string_view::npos) {
            if (end - m_pos > kMaxLineBytes) ThrowLineTooLong();
            // A CR at the end of the data may be the first half of CR LF.
            if (m_data[end] == '\r' && end + 1 == m_data.size() && !m_atEnd) {
                // Refill moves the unread rest to the front, so the position is kept relative to
                // m_pos. Taking the CR at once would turn an LF that starts the next block into an
                // extra empty line.
                scanned = end - m_pos;
                Refill();
                scanned += m_pos;
                continue;
            }
            std::size_t next = end + 1;
            if (m_data[end] == '\r' && next < m_data.size() && m_data[next] == '\n') ++next;
            line = m_data.substr(m_pos, end - m_pos);
            m_pos = next;
            ++m_lineNumber;
            return true;
        }
        // An unfinished line is checked too, so input without line ends can't make the buffer grow
        // without bound.
        if (m_data.size() - m_pos > kMaxLineBytes) ThrowLineTooLong();
        const std::size_t offset = m_data.size() - m_pos;
        if (Refill()) {
            scanned = m_pos + offset;
            continue;
        }
        if (m_pos >= m_data.size()) return false;
        line = m_data.substr(m_pos);  // the last line has no end
        m_pos = m_data.size();
        ++m_lineNumber;
        return true;
    }
}

}  // namespace qx::dexvelin
