/*
 * Turns values into text and passes every write through WriteBytes, which hands it to the device
 * by way of Put, counts what was taken and blocks the stream after a short write. The device is
 * the stream's own CStrDevice or the caller's; m_pDevice points at it either way, and m_pOwnDevice
 * is null for a caller's device.
 */
#include "core/persist/COStream.h"

#include "core/persist/CStrDevice.h"
#include "core/persist/NumberText.h"

#include <charconv>
#include <cstring>

// m_pDevice is set from m_pOwnDevice, so the class must declare m_pOwnDevice first: members are
// initialised in declaration order.
COStream::COStream() : m_pOwnDevice(std::make_unique<CStrDevice>(std::size_t{4096})), m_pDevice(m_pOwnDevice.get())
{
}

COStream::COStream(char* buffer, std::size_t size)
    : m_pOwnDevice(std::make_unique<CStrDevice>(buffer, size)), m_pDevice(m_pOwnDevice.get())
{
}

COStream::COStream(POutInterface& device) : m_pDevice(&device)
{
}

COStream::~COStream() = default;

std::size_t COStream::Put(const char* data, std::size_t len)
{
    return m_pDevice->WriteBytes(data, len);
}

COStream& COStream::WriteBytes(const char* data, std::size_t len)
{
    if (bad()) {
        setstate(failbit);
        return *this;
    }
    if (len == 0)
        return *this;
    std::size_t taken = Put(data, len);
    // If 10 bytes are offered and 6 taken, the count grows by 6 and the stream turns bad, so later
    // writes stop at the check above.
    m_count += taken;
    if (taken != len)
        setstate(failbit | badbit);  // the record is incomplete from here on
    return *this;
}

COStream& COStream::WriteString(const char* text)
{
    return text ? WriteBytes(text, std::strlen(text)) : *this;
}

COStream& COStream::WriteString(std::string_view text)
{
    return WriteBytes(text.data(), text.size());
}

COStream& COStream::WriteChar(char c)
{
    return WriteBytes(&c, 1);
}

namespace {

template <class T>
std::string_view FormatInteger(char (&buf)[32], T value)
{
    // The longest 64-bit value takes 20 characters, sign included, so 32 always suffice. The view
    // returned points into buf, which must outlive it.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return {buf, static_cast<std::size_t>(r.ptr - buf)};
}

}  // namespace

COStream& COStream::WriteUInt(std::uint32_t value)
{
    char buf[32];
    return WriteString(FormatInteger(buf, value));
}

COStream& COStream::WriteInt(std::int32_t value)
{
    char buf[32];
    return WriteString(FormatInteger(buf, value));
}

COStream& COStream::WriteInt64(std::int64_t value)
{
    char buf[32];
    return WriteString(FormatInteger(buf, value));
}

COStream& COStream::WriteUInt64(std::uint64_t value)
{
    char buf[32];
    return WriteString(FormatInteger(buf, value));
}

COStream& COStream::WriteFloat(double value)
{
    const std::string text = qx::FormatG(value);
    return WriteBytes(text.data(), text.size());
}

void COStream::Flush()
{
    m_pDevice->Flush();
}

std::string_view COStream::GetText() const
{
    if (!m_pOwnDevice)
        return {};
    return {m_pOwnDevice->GetData(), m_pOwnDevice->GetOffset()};
}
