/*
 * Serves numbers, tokens and raw bytes from one range, [m_pCur, m_pEnd), which lies in the
 * caller's memory or in a window filled from a device. Available alone reads the device; it may
 * move the unread bytes, so a pointer copied from m_pCur is stale after it. The reads clear the
 * old state, refuse a bad stream, then ask Available for bytes and advance m_pCur over what they
 * take. TakeShared instead hands out a piece of the window itself, and the window's use count then
 * tells Available not to write there again.
 */
#include "core/persist/CIStream.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/IOInterfaces.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <cstring>

namespace {

// The most that ReadBytes asks of Available at a time, so a long read does not make the window
// grow to its whole length.
constexpr std::size_t kChunk = 64 * 1024;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// With m_bDeviceDone set from the start, Available returns what is left and never reaches for the
// null m_pDevice. A null data gives an empty range whatever len is.
CIStream::CIStream(const char* data, std::size_t len)
    : m_pCur(data), m_pEnd(data ? data + len : data), m_pBase(data), m_bDeviceDone(true)
{
}

// No window is allocated yet: both pointers are null, so the first read finds an empty range and
// goes through Available. A window of 0 becomes 1.
CIStream::CIStream(PInputInterface& device, std::size_t window)
    : m_pDevice(&device), m_windowSize(std::max<std::size_t>(window, 1))
{
}

CIStream::~CIStream() = default;

// Returns how many bytes are at hand, which may be more than n. Fewer than n means that the device
// has ended or failed, so callers treat 0 as the end of the data.
std::size_t CIStream::Available(std::size_t n)
{
    std::size_t have = static_cast<std::size_t>(m_pEnd - m_pCur);
    if (have >= n || m_bDeviceDone)
        return have;
    // Keep the unread rest, drop what was taken, and fill up from the device. A
    // window that texts share stays theirs: the rest moves to a new one.
    m_consumedBefore += static_cast<std::size_t>(m_pCur - m_pBase);
    // A request above the window size raises it for good: with 65536 and n = 100000, this window
    // and the later ones have 100000 bytes.
    const bool grow = n > m_windowSize;
    if (grow)
        m_windowSize = n;
    // A use count above 1 means a text from TakeShared still lives in this window, and moving the
    // rest to its front would overwrite that text.
    if (!m_pWindow || grow || m_pWindow.use_count() > 1) {
        auto window = std::make_shared_for_overwrite<char[]>(m_windowSize);
        if (have > 0)
            std::memcpy(window.get(), m_pCur, have);
        m_pWindow = std::move(window);
    } else {
        // The rest moves within the same window, where source and target can overlap, hence
        // memmove and not memcpy.
        std::memmove(m_pWindow.get(), m_pCur, have);
    }
    char* const data = m_pWindow.get();
    // A block may bring less than asked for, so the loop goes on until n bytes are there; it does
    // not insist on a full window. As have < n <= m_windowSize, room is at least 1.
    while (have < n && !m_bDeviceDone) {
        // The limit of 2^30 keeps the length within an int for the cast below.
        std::size_t room = std::min<std::size_t>(m_windowSize - have, 1u << 30);
        int got = m_pDevice->ReadBlock(data + have, static_cast<int>(room), 0);
        // An error marks the stream bad and, like a plain end, stops the device from being asked
        // again. Bytes that came before it stay in the range.
        if (got < 0)
            setstate(badbit);
        if (got <= 0)
            m_bDeviceDone = true;
        else
            have += static_cast<std::size_t>(got);
    }
    // Base and cursor meet at the window's start. The bytes taken before were added to
    // m_consumedBefore above, so GetOffset gives the same result before and after a refill.
    m_pBase = m_pCur = data;
    m_pEnd = m_pCur + have;
    return have;
}

std::shared_ptr<char[]> CIStream::TakeShared(std::size_t len, char delim)
{
    // The order of the tests matters: len is held below the window size before len + 1 is formed,
    // so the sum cannot wrap and Available has no reason to grow the window, and m_pCur[len] is
    // read only once that byte is there.
    if (!m_pDevice || bad() || len >= m_windowSize || Available(len + 1) < len + 1 || m_pCur[len] != delim)
        return nullptr;
    // Cleared only when the text is certain to be handed out, so a null result leaves fail and eof
    // as they were.
    ClearForRead();
    // The window is the stream's own: the delimiter, read now, makes room for the zero.
    char* const text = const_cast<char*>(m_pCur);
    text[len] = '\0';
    m_pCur += len + 1;
    // The result points at the text but shares ownership of the whole window. That raises the use
    // count which Available checks.
    return std::shared_ptr<char[]>(m_pWindow, text);
}

std::uint64_t CIStream::GetOffset() const
{
    // With 70 bytes dropped from earlier windows and the cursor 5 past the base, the offset is 75.
    // Over a memory buffer nothing is dropped and the difference alone counts.
    return m_consumedBefore + static_cast<std::uint64_t>(m_pCur - m_pBase);
}

bool CIStream::AtEnd()
{
    // Does not set eof, unlike PeekChar, but may refill the window.
    return Available(1) == 0;
}

int CIStream::PeekCharSlow()
{
    if (bad())
        return -1;
    if (Available(1) == 0) {
        setstate(eofbit);
        return -1;
    }
    // Going through unsigned char keeps byte 0xFF at 255, distinct from the -1 that means no byte.
    return static_cast<unsigned char>(*m_pCur);
}

int CIStream::ReadCharSlow()
{
    ClearForRead();
    if (bad()) {
        setstate(failbit);
        return -1;
    }
    if (Available(1) == 0) {
        setstate(eofbit | failbit);
        return -1;
    }
    return static_cast<unsigned char>(*m_pCur++);
}

CIStream& CIStream::ReadChar(char& c)
{
    int v = ReadChar();
    if (v >= 0)
        c = static_cast<char>(v);
    return *this;
}

CIStream& CIStream::ExpectSlow(char c)
{
    ClearForRead();
    if (bad()) {
        setstate(failbit);
    } else if (Available(1) == 0) {
        setstate(eofbit | failbit);
    } else if (*m_pCur != c) {
        // A mismatch sets fail without eof and leaves the byte unread, so the caller can try
        // another one.
        setstate(failbit);
    } else {
        ++m_pCur;
    }
    return *this;
}

// Works window by window: each round searches the bytes at hand for the delimiter and copies them
// if it is not there. With size 4 and ':', "abc:" gives "abc" and takes the colon; "abcd:" stores
// "abc", sets fail and leaves "d:" unread.
CIStream& CIStream::ReadToken(char* buffer, std::size_t size, char delim)
{
    ClearForRead();
    if (!buffer || size == 0) {
        setstate(failbit);
        return *this;
    }
    // Terminated before the first early return, so the buffer holds an empty string even when the
    // stream is bad.
    buffer[0] = '\0';
    if (bad()) {
        setstate(failbit);
        return *this;
    }
    std::size_t stored = 0;
    for (;;) {
        std::size_t avail = Available(1);
        if (avail == 0) {
            buffer[stored] = '\0';
            setstate(eofbit | failbit);
            return *this;
        }
        std::size_t room = size - 1 - stored;
        std::size_t look = std::min(avail, room + 1);  // sees a delimiter right after a full buffer
        if (const void* hit = std::memchr(m_pCur, delim, look)) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(hit) - m_pCur);
            std::memcpy(buffer + stored, m_pCur, n);
            buffer[stored + n] = '\0';
            m_pCur += n + 1;
            return *this;
        }
        std::size_t take = std::min(look, room);
        std::memcpy(buffer + stored, m_pCur, take);
        stored += take;
        m_pCur += take;
        // When the data at hand ends just as the buffer fills, look equals room and nothing is
        // decided yet. The next round then has room 0 and look 1 and tests that one byte for the
        // delimiter.
        if (look > room) {  // full, and the next byte is not the delimiter
            buffer[stored] = '\0';
            setstate(failbit);
            return *this;
        }
    }
}

// The same search as above, with maxLen in place of size - 1. The string is emptied first, also on
// a bad stream, and after a failure it keeps the bytes taken up to that point.
CIStream& CIStream::ReadToken(std::string& out, char delim, std::size_t maxLen)
{
    ClearForRead();
    out.clear();
    if (bad()) {
        setstate(failbit);
        return *this;
    }
    for (;;) {
        std::size_t avail = Available(1);
        if (avail == 0) {
            setstate(eofbit | failbit);
            return *this;
        }
        std::size_t room = maxLen - out.size();
        std::size_t look = std::min(avail, room + 1);
        if (const void* hit = std::memchr(m_pCur, delim, look)) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(hit) - m_pCur);
            out.append(m_pCur, n);
            m_pCur += n + 1;
            return *this;
        }
        std::size_t take = std::min(look, room);
        out.append(m_pCur, take);
        m_pCur += take;
        if (look > room) {
            setstate(failbit);
            return *this;
        }
    }
}

// Whether "inf" or "nan" (any case) comes next.
bool CIStream::StartsSpecial()
{
    if (Available(3) < 3)
        return false;
    char t[3];
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'I' (0x49) into 'i' (0x69).
    // The bytes are only looked at, not taken.
    for (int i = 0; i < 3; ++i)
        t[i] = static_cast<char>(m_pCur[i] | 0x20);
    return std::memcmp(t, "inf", 3) == 0 || std::memcmp(t, "nan", 3) == 0;
}

// Skips white space and copies the characters that can belong to a number.
// Returns their count; cap + 1 means too long.
std::size_t CIStream::ScanNumber(char* text, std::size_t cap, bool allowMinus, bool isFloat)
{
    while (Available(1) != 0 && qx::IsSpace(*m_pCur))
        ++m_pCur;
    std::size_t n = 0;
    // Counts past cap without storing, so an overlong number is still consumed to its end and the
    // caller sees it from the count.
    auto take = [&]() {
        char c = *m_pCur++;
        if (n < cap)
            text[n] = c;
        ++n;
    };
    if (Available(1) != 0 && (*m_pCur == '+' || (allowMinus && *m_pCur == '-')))
        take();
    bool digits = false;
    while (Available(1) != 0 && qx::IsDigit(*m_pCur)) {
        take();
        digits = true;
    }
    if (isFloat) {
        // Only a sign can have been taken by now, so "-infinity" makes 9 characters and stays
        // under the limit of 12. Other letters that follow, as in "infx", are taken too and make
        // the conversion fail, since it stops before them.
        if (!digits && StartsSpecial()) {
            // "inf", "infinity", "nan": what "%g" writes for such values.
            while (Available(1) != 0 && IsLetter(*m_pCur) && n < 12)
                take();
            if (Available(1) == 0)
                setstate(eofbit);
            return std::min(n, cap + 1);
        }
        if (Available(1) != 0 && *m_pCur == '.') {
            take();
            while (Available(1) != 0 && qx::IsDigit(*m_pCur)) {
                take();
                digits = true;
            }
        }
        // An exponent only when digits follow, so "1e:" leaves "e:" unread.
        std::size_t avail = Available(3);
        // At the end of the data "2e5" has just two bytes left after the 2, which is enough; a
        // signed exponent needs the third, so m_pCur[2] is read only when avail is 3 or more.
        if (digits && avail >= 2 && (m_pCur[0] == 'e' || m_pCur[0] == 'E')) {
            bool sign = m_pCur[1] == '+' || m_pCur[1] == '-';
            if (qx::IsDigit(m_pCur[1]) || (sign && avail >= 3 && qx::IsDigit(m_pCur[2]))) {
                take();
                if (sign)
                    take();
                while (Available(1) != 0 && qx::IsDigit(*m_pCur))
                    take();
            }
        }
    }
    // Looks one byte beyond the number, so "42" at the very end of the data gives 42 with eof set
    // and fail clear.
    if (Available(1) == 0)
        setstate(eofbit);
    return std::min(n, cap + 1);
}

// Integers take a short path when they end inside the window; the rest, and all reals, go through
// ScanNumber and from_chars. The value is assigned only on success, but the characters of a failed
// number stay taken.
template <class T>
CIStream& CIStream::ReadNumber(T& value, bool allowMinus)
{
    constexpr bool kReal = std::is_floating_point_v<T>;
    ClearForRead();
    if (bad()) {
        setstate(failbit);
        return *this;
    }
    // The longest number text accepted, sign included. A longer one fails even if the extra digits
    // are leading zeros.
    constexpr std::size_t kTextSize = kReal ? 128 : 40;
    if constexpr (!kReal) {
        // An integer that ends inside the window is read in place, with the results
        // of the scan below: the same characters taken, the same failures.
        const char* p = m_pCur;
        while (p < m_pEnd && qx::IsSpace(*p))
            ++p;
        const char* start = p;
        bool negative = false;
        if (p < m_pEnd && (*p == '+' || (allowMinus && *p == '-')))
            negative = *p++ == '-';
        const char* digits = p;
        std::uint64_t magnitude = 0;
        while (p < m_pEnd && qx::IsDigit(*p)) {
            // Eighteen digits reach at most 10^18 - 1, which fits 64 bits. Further digits are only
            // stepped over, and their number decides below which conversion is used.
            if (p - digits < 18)
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
        }
        // A byte after the digits proves that the number is complete. Without one it may go on in
        // the next block or eof may be due; m_pCur has not moved, so the scan below starts again
        // from the same place.
        if (p < m_pEnd) {
            m_pCur = p;
            const std::size_t n = static_cast<std::size_t>(p - start);
            if (n == 0 || n > kTextSize || p == digits) {
                setstate(failbit);
                return *this;
            }
            if (p - digits <= 18) {
                // As from_chars: the value or, out of the type's range, a failure.
                using Limits = std::numeric_limits<T>;
                const auto max = static_cast<std::uint64_t>(Limits::max());
                // The negative side reaches one further: for 32 bits, 2147483648 fails as it
                // stands but passes after a minus.
                if (magnitude > max + (negative ? 1 : 0)) {
                    setstate(failbit);
                } else if (negative) {
                    // The lowest value is assigned directly because its magnitude does not fit T:
                    // 2147483648 has no positive int32 form to negate.
                    value = magnitude == max + 1 ? Limits::min() : static_cast<T>(-static_cast<T>(magnitude));
                } else {
                    value = static_cast<T>(magnitude);
                }
                return *this;
            }
            // More than 18 digits can still be in range, as with twenty zeros before 42, so
            // from_chars decides. It does not accept a leading '+', which is skipped here.
            const char* first = *start == '+' ? start + 1 : start;
            T parsed{};
            const std::from_chars_result r = std::from_chars(first, p, parsed);
            if (r.ec != std::errc{} || r.ptr != p)
                setstate(failbit);
            else
                value = parsed;
            return *this;
        }
    }
    char text[kTextSize];
    std::size_t n = ScanNumber(text, sizeof text, allowMinus, kReal);
    if (n == 0 || n > sizeof text) {
        setstate(failbit);
        return *this;
    }
    const char* first = text;
    if (*first == '+')
        ++first;
    T parsed{};
    std::from_chars_result r;
    if constexpr (kReal)
        r = std::from_chars(first, text + n, parsed, std::chars_format::general);
    else
        r = std::from_chars(first, text + n, parsed);
    // The whole text must be used up; a conversion that stops early counts as a failure.
    if (r.ec != std::errc{} || r.ptr != text + n)
        setstate(failbit);
    else
        value = parsed;
    return *this;
}

CIStream& CIStream::ReadInt(std::int32_t& value) { return ReadNumber(value, true); }
// Without allowMinus the '-' is not part of the number: "-5" fails with the minus still unread.
CIStream& CIStream::ReadUShort(std::uint16_t& value) { return ReadNumber(value, false); }
CIStream& CIStream::ReadUInt(std::uint32_t& value) { return ReadNumber(value, false); }
CIStream& CIStream::ReadInt64(std::int64_t& value) { return ReadNumber(value, true); }
CIStream& CIStream::ReadUInt64(std::uint64_t& value) { return ReadNumber(value, false); }
CIStream& CIStream::ReadFloat(float& value) { return ReadNumber(value, true); }
CIStream& CIStream::ReadFloat(double& value) { return ReadNumber(value, true); }

CIStream& CIStream::ReadBytes(char* buffer, std::size_t len)
{
    ClearForRead();
    if (bad()) {
        setstate(failbit);
        return *this;
    }
    std::size_t done = 0;
    while (done < len) {
        // With the default window, 150000 bytes come as 65536, 65536 and 18928. A window smaller
        // than kChunk grows to at most that size here.
        std::size_t avail = Available(std::min(len - done, kChunk));
        if (avail == 0) {
            setstate(eofbit | failbit);
            return *this;
        }
        std::size_t n = std::min(avail, len - done);
        std::memcpy(buffer + done, m_pCur, n);
        m_pCur += n;
        done += n;
    }
    return *this;
}

CIStream& CIStream::ReadBytes(std::string& out, std::size_t len)
{
    ClearForRead();
    if (bad()) {
        setstate(failbit);
        return *this;
    }
    // Grows with what really arrives, so a huge length in a damaged record
    // costs no more memory than the data behind it.
    std::string bytes;
    while (bytes.size() < len) {
        std::size_t avail = Available(std::min(len - bytes.size(), kChunk));
        if (avail == 0) {
            setstate(eofbit | failbit);
            return *this;
        }
        std::size_t n = std::min(avail, len - bytes.size());
        bytes.append(m_pCur, n);
        m_pCur += n;
    }
    // The target is replaced only now, so a short read leaves it as it was, although the bytes
    // read are taken from the stream.
    out = std::move(bytes);
    return *this;
}
