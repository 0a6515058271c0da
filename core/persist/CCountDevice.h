/*
 * Measures how much a writer would put out by standing in as its output device and keeping a
 * running total instead of the bytes.
 */
#pragma once
#include "core/persist/IOInterfaces.h"

#include <cstddef>
#include <cstdint>

// Output device that takes any bytes and only counts them (record sizes).
class CCountDevice : public POutInterface {
public:
    CCountDevice() = default;

    int PutByte(int byte, int value) override
    {
        ++m_count;
        return 0;
    }
    std::size_t WriteBytes(const char* data, std::size_t len) override
    {
        m_count += len;
        // Reports the full length as taken, so the write looks complete to the caller.
        return len;
    }
    int Reset(int mode) override
    {
        m_count = 0;
        return 0;
    }
    // Commands leave the count unchanged.
    int PutCommand(int value) override { return 0; }

    std::uint64_t GetCount() const { return m_count; }

private:
    std::uint64_t m_count = 0;
};
