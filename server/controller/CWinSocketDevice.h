#pragma once
#include "core/persist/IOInterfaces.h"

#include <cstddef>
#include <string>

class CBlockedSocket;

// A marking device's byte stream through a connected CBlockedSocket (port 2230): 32-bit
// words as four bytes, a zero byte first. Buffered; a send that makes no progress breaks
// the device, which then drops what it is given.
class CWinSocketDevice : public PInterface {
public:
    CWinSocketDevice(std::size_t inputSize, std::size_t outputSize, bool withLock);
    ~CWinSocketDevice() override;

    void Attach(CBlockedSocket* socket);
    int PutByte(int byte, int value) override;
    // Bytes 0, bits 23-16, 15-8, 7-0.
    int PutWord(int word, int value) override;
    int PutBytes3(int a, int b, int c) override;
    // The wait word 0x480000, then the value.
    int PutCommand(int value) override;
    void Flush() override;
    // Mode 1 drops unsent output; mode 0 reads and drops pending input.
    int Reset(int mode) override;
    // The next byte as 256 + the byte read as signed 8 bits; 0 when none came. timeoutMs
    // is in milliseconds (negative: wait without limit).
    int ReadByte(int timeoutMs) override;
    bool IsBroken() const { return m_bBroken; }

private:
    std::string m_output;
    std::size_t m_outputSize;
    std::string m_input;
    std::size_t m_inputSize;
    std::size_t m_readPosition = 0;
    CBlockedSocket* m_pSocket = nullptr;
    bool m_bBroken = false;
};
