/*
 * Keeps one position and one readable end over three kinds of storage: a caller's writable buffer,
 * read-only data or an own string. Writes go through WriteBytes, which asks Reserve for room
 * before copying, so a refused write changes neither bytes nor position. Reads stop at the
 * readable end.
 */
#include "core/persist/CStrDevice.h"

#include <algorithm>
#include <cstring>

CStrDevice::CStrDevice(char* buffer, std::size_t size, int grow)
    : m_pBuffer(buffer), m_capacity(buffer ? size : 0), m_end(m_capacity), m_bGrow(grow != 0)
{
}

CStrDevice::CStrDevice(const char* data, std::size_t size)
    : m_pReadOnly(data), m_capacity(0), m_end(data ? size : 0)
{
}

CStrDevice::CStrDevice(std::size_t initialSize) : m_end(0), m_bOwn(true)
{
    m_own.reserve(initialSize);
}

CStrDevice::~CStrDevice() = default;

const char* CStrDevice::GetData() const
{
    if (m_bOwn)
        return m_own.data();
    return m_pReadOnly ? m_pReadOnly : m_pBuffer;
}

char* CStrDevice::GetPosition()
{
    if (m_bOwn)
        return m_own.data() + m_pos;
    if (m_pReadOnly)
        return const_cast<char*>(m_pReadOnly) + m_pos;  // read-only callers only look
    return m_pBuffer ? m_pBuffer + m_pos : nullptr;
}

// Room for `needed` bytes from the position on; false when the device is fixed.
bool CStrDevice::Reserve(std::size_t needed)
{
    // Catches a sum that wraps around size_t, which would otherwise pass as a small request.
    if (m_pos + needed < m_pos)
        return false;
    std::size_t want = m_pos + needed;
    if (m_bOwn) {
        if (want > m_own.size()) {
            // Doubling keeps many small writes from reallocating each time: at capacity 300, a
            // want of 301 reserves 600.
            if (want > m_own.capacity())
                m_own.reserve(std::max(want, m_own.capacity() * 2));
            m_own.resize(want);
        }
        return true;
    }
    if (m_pReadOnly)
        return false;
    if (want <= m_capacity)
        return true;
    // Growing example: size 8, position 6, 4 bytes to write. All 8 bytes are copied, the position
    // stays 6, and the repeated call enlarges the string to 10.
    if (!m_bGrow)
        return false;
    // Leave the caller's buffer behind: carry on in an own copy.
    m_own.assign(m_pBuffer ? m_pBuffer : "", m_end);
    m_bOwn = true;
    m_pBuffer = nullptr;
    return Reserve(needed);
}

std::size_t CStrDevice::WriteBytes(const char* data, std::size_t len)
{
    if (len == 0)
        return 0;
    if (!Reserve(len)) {
        m_bRefused = true;
        return 0;
    }
    std::memcpy(GetPosition(), data, len);
    m_pos += len;
    // Overwriting after a rewind must not shorten the readable part, so the end only moves forward
    // here.
    m_end = std::max(m_end, m_pos);
    return len;
}

int CStrDevice::PutByte(int byte, int value)
{
    char c = static_cast<char>(byte);
    return WriteBytes(&c, 1) == 1 ? 0 : -1;
}

int CStrDevice::ReadBlock(char* buffer, int length, int value)
{
    if (length <= 0 || m_pos >= m_end)
        return 0;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), m_end - m_pos);
    std::memcpy(buffer, GetData() + m_pos, n);
    m_pos += n;
    return static_cast<int>(n);
}

int CStrDevice::Reset(int mode)
{
    if (mode == 1 && m_bOwn) {
        m_own.clear();
        m_end = 0;
    }
    m_pos = 0;
    m_bRefused = false;
    return 0;
}
