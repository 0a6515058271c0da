#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "server/cancontrol/CANFraming.h"

namespace qx::can {

// Bytes in memory as a gateway's stream, handed out at most `step` at a time.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes, std::size_t step = 1 << 20) : m_bytes(std::move(bytes)), m_step(step) {}
    // Readable while bytes are left; at the end the stream reads as closed once.
    bool WaitReadable(int) override { return m_pos < m_bytes.size() || !m_bEnded; }
    long Receive(char* data, std::size_t n) override
    {
        if (m_pos >= m_bytes.size()) {
            m_bEnded = true;
            return 0;
        }
        const std::size_t count = std::min({n, m_step, m_bytes.size() - m_pos});
        std::memcpy(data, m_bytes.data() + m_pos, count);
        m_pos += count;
        return static_cast<long>(count);
    }

private:
    std::string m_bytes;
    std::size_t m_step;
    std::size_t m_pos = 0;
    bool m_bEnded = false;
};

}  // namespace qx::can
