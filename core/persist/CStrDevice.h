#pragma once
#include "core/persist/IOInterfaces.h"

#include <cstddef>
#include <string>
#include <string_view>

// Memory device under the streams.
//
// Over a caller's buffer (start, size) the device is fixed: a write that does
// not fit is refused, the position stays where it was and IsRefused() turns
// true - a record longer than the buffer is never cut short silently. The
// whole buffer is readable from the start.
// With its own buffer (initial size) the device grows as written; what was
// written is readable.
//
// One position serves reads and writes, as in a file; Rewind() goes back.
class CStrDevice : public PInterface {
public:
    // Fixed device over buffer[0, size). With grow set, a write past the end
    // moves the contents into an own growing buffer instead of being refused
    // (the caller's buffer then keeps only what fitted).
    CStrDevice(char* buffer, std::size_t size, int grow = 0);
    // Read-only fixed device over data[0, size); writes are refused.
    CStrDevice(const char* data, std::size_t size);
    // Growing device with its own buffer.
    explicit CStrDevice(std::size_t initialSize = 256);
    ~CStrDevice() override;

    int PutByte(int byte, int value) override;
    std::size_t WriteBytes(const char* data, std::size_t len) override;
    int ReadBlock(char* buffer, int length, int value) override;
    // Mode 1 drops the contents of a growing device; every mode rewinds and
    // clears the refusal.
    int Reset(int mode) override;
    int PutCommand(int value) override { return 0; }

    // Current position as a pointer into the buffer.
    char* GetPosition();
    std::size_t GetOffset() const { return m_pos; }
    void Rewind() { m_pos = 0; }
    // Start of the buffer and the readable length (fixed: the buffer size;
    // growing: what was written).
    const char* GetData() const;
    std::size_t GetLength() const { return m_end; }
    std::string_view GetView() const { return {GetData(), m_end}; }
    // True once a write was refused (until Reset).
    bool IsRefused() const { return m_bRefused; }
    bool IsGrowing() const { return m_bOwn; }

private:
    bool Reserve(std::size_t needed);

    char* m_pBuffer = nullptr;        // caller's buffer (fixed form)
    const char* m_pReadOnly = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_bOwn = false;
    bool m_bGrow = false;
    bool m_bRefused = false;
    std::string m_own;
};
