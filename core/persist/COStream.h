#pragma once
#include "core/persist/StreamState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class POutInterface;
class CStrDevice;

// Output stream of the records. Bytes go out unchanged (records carry raw
// bytes); numbers are written in the C locale's form whatever the process
// locale is. A device that refuses bytes (a full fixed buffer) sets fail and
// bad: the record is incomplete and stays so.
class COStream : public qx::StreamState {
public:
    // Over an own growing memory device.
    COStream();
    // Over a caller's fixed buffer; never writes past buffer + size.
    COStream(char* buffer, std::size_t size);
    // Over any output device; the device stays the caller's.
    explicit COStream(POutInterface& device);
    COStream(const COStream&) = delete;
    COStream& operator=(const COStream&) = delete;
    virtual ~COStream();

    // Nothing for a null text.
    COStream& WriteString(const char* text);
    COStream& WriteString(std::string_view text);
    COStream& WriteString(const std::string& text) { return WriteString(std::string_view(text)); }
    // Raw bytes, NUL and line ends included.
    COStream& WriteBytes(const char* data, std::size_t len);
    COStream& WriteChar(char c);
    COStream& WriteUInt(std::uint32_t value);
    COStream& WriteInt(std::int32_t value);
    COStream& WriteInt64(std::int64_t value);
    COStream& WriteUInt64(std::uint64_t value);
    // "%g" form: 6 significant digits, '.' as decimal point.
    COStream& WriteFloat(double value);

    void Flush();

    // Bytes the device took so far.
    std::uint64_t GetCount() const { return m_count; }
    POutInterface& GetDevice() { return *m_pDevice; }
    // What was written, for the memory forms (empty over a caller's device).
    std::string_view GetText() const;
    std::string GetString() const { return std::string(GetText()); }

protected:
    // Hands bytes to the device; returns how many it took.
    virtual std::size_t Put(const char* data, std::size_t len);

private:
    std::unique_ptr<CStrDevice> m_pOwnDevice;
    POutInterface* m_pDevice = nullptr;
    std::uint64_t m_count = 0;
};
