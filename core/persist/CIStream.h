#pragma once
#include "core/persist/StreamState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class PInputInterface;

// Input stream of the records: over a memory buffer (not copied; it must
// outlive the stream) or over an input device (read in blocks into a window
// of its own, which a large read may grow). A record reader may keep a text of
// the window without copying it (TakeShared); the window is then left to the
// texts that share it and the next bytes go into a new one.
//
// Every read first clears fail and eof (bad stays) and on failure leaves its
// target unchanged. Numbers: leading ASCII white space is skipped, then the
// C locale's form is read; no digits, a value out of range or a bad stream
// set fail. Reaching the end of the data sets eof.
class CIStream : public qx::StreamState {
public:
    CIStream(const char* data, std::size_t len);
    explicit CIStream(std::string_view data) : CIStream(data.data(), data.size()) {}
    explicit CIStream(std::string&&) = delete;  // would dangle
    static constexpr std::size_t kDefaultWindow = 64 * 1024;
    explicit CIStream(PInputInterface& device, std::size_t window = kDefaultWindow);
    CIStream(const CIStream&) = delete;
    CIStream& operator=(const CIStream&) = delete;
    virtual ~CIStream();

    // Next byte (0..255) without taking it; -1 at the end (sets eof) or when bad.
    int PeekChar()
    {
        if (m_pCur < m_pEnd && !bad())
            return static_cast<unsigned char>(*m_pCur);
        return PeekCharSlow();
    }
    // One raw byte: 0..255, or -1 (eof and fail) at the end.
    int ReadChar()
    {
        if (m_pCur < m_pEnd && !bad()) {
            ClearForRead();
            return static_cast<unsigned char>(*m_pCur++);
        }
        return ReadCharSlow();
    }
    CIStream& ReadChar(char& c);

    // Reads up to delim (taken, not stored) into buffer, always terminated.
    // Stops after size - 1 bytes and sets fail when the delimiter does not follow
    // then (it stays unread); the end of the data before the delimiter sets
    // eof and fail.
    CIStream& ReadToken(char* buffer, std::size_t size, char delim);
    // Same with a string: at most maxLen bytes before the delimiter.
    CIStream& ReadToken(std::string& out, char delim, std::size_t maxLen);

    CIStream& ReadInt(std::int32_t& value);
    CIStream& ReadUShort(std::uint16_t& value);
    CIStream& ReadUInt(std::uint32_t& value);
    CIStream& ReadInt64(std::int64_t& value);
    CIStream& ReadUInt64(std::uint64_t& value);
    CIStream& ReadFloat(float& value);
    CIStream& ReadFloat(double& value);

    // Exactly len raw bytes; fewer available sets eof and fail (the buffer
    // then holds what came, the string stays unchanged).
    CIStream& ReadBytes(char* buffer, std::size_t len);
    CIStream& ReadBytes(std::string& out, std::size_t len);
    // Takes the next byte when it equals c; otherwise sets fail and takes nothing.
    CIStream& Expect(char c)
    {
        if (m_pCur < m_pEnd && !bad() && *m_pCur == c) {
            ClearForRead();
            ++m_pCur;
            return *this;
        }
        return ExpectSlow(c);
    }

    // The unread bytes the stream holds at hand, without reading from the device:
    // all that is left over a memory buffer, the rest of the window over a device.
    std::string_view Buffered() const
    {
        return bad() ? std::string_view() : std::string_view(m_pCur, static_cast<std::size_t>(m_pEnd - m_pCur));
    }
    // Takes n bytes of those Buffered() showed, as a read of them would.
    void Skip(std::size_t n)
    {
        ClearForRead();
        m_pCur += n;
    }

    // The next len bytes, when the delimiter follows them, taken with it and handed
    // out zero-terminated (in place of the delimiter) as a part of the window, which
    // stays as long as any part of it is held. Null, with nothing taken, when the
    // stream reads no device, the bytes do not all fit one window or the delimiter
    // does not follow: the caller then reads them as a copy.
    std::shared_ptr<char[]> TakeShared(std::size_t len, char delim);

    // Bytes taken since the start.
    std::uint64_t GetOffset() const;
    // True when no byte is left (reads from the device if needed).
    bool AtEnd();

private:
    // The calls above where the window is empty, the stream bad or (Expect) the byte
    // another.
    int PeekCharSlow();
    int ReadCharSlow();
    CIStream& ExpectSlow(char c);
    // Makes at least n bytes available in [m_pCur, m_pEnd) when the data has them.
    std::size_t Available(std::size_t n);
    // Copies the characters of a number into text (at most cap); false if none.
    bool StartsSpecial();
    std::size_t ScanNumber(char* text, std::size_t cap, bool allowSign, bool isFloat);
    template <class T> CIStream& ReadNumber(T& value, bool allowMinus);

    const char* m_pCur = nullptr;
    const char* m_pEnd = nullptr;
    PInputInterface* m_pDevice = nullptr;
    std::shared_ptr<char[]> m_pWindow;  // of m_windowSize bytes
    std::size_t m_windowSize = 0;
    std::uint64_t m_consumedBefore = 0;  // bytes dropped from the windows
    const char* m_pBase = nullptr;        // start of the current window
    bool m_bDeviceDone = false;
};
