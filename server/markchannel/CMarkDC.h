#pragma once
#include "core/devices/PMarkDC.h"

#include <cstdint>

class PInterface;

// The marking device of the automation server: the command words of PMarkDC go as
// 32-bit words into an output device (for direct marking the CWinSocketDevice of port
// 2230). Every write holds the output device's lock, so the words of one call stay
// together against the device's own sending. The queue lock is PMarkDC's m_LockQueue,
// renamed for diagnostics; there is no second one.
class CMarkDC : public PMarkDC {
public:
    // Command codes of the words below, in bits 16 to 23.
    static constexpr uint32_t kWait = 0x480000;
    static constexpr uint32_t kFlagByte = 0x510000;
    static constexpr uint32_t kEndOfJob = 0x520000;

    // output is not owned and may be null (then nothing is written).
    explicit CMarkDC(PInterface* output);
    ~CMarkDC() override;

    // --- PMarkDC's queue -----------------------------------------------------------------
    // Makes the words written so far go out (the output device's flush).
    void Flush() override;
    void PushWord(uint32_t word) override;
    // The command word, then x and y as words of their own.
    void PushCommand(uint32_t word, int32_t x, int32_t y) override;

    // --- command words ---------------------------------------------------------------------
    // 0x51 with the low byte of value.
    void WriteFlagByte(uint32_t value);
    // 0x520000.
    void WriteEndOfJob();
    void WriteWord(uint32_t word);
    // For count > 0: 0x480000, then count; then the output flushes. Nothing otherwise.
    void WriteWait(int32_t count);
    // The output device's three-value write.
    void WriteTriple(int a, int b, int c);
    // A constant the controller side expects: 10.
    int GetQueueConstant() const { return 10; }

    PInterface* GetOutput() const { return m_pOutput; }

private:
    PInterface* m_pOutput;
};
