/*
 * Turns marking commands into word writes on a borrowed output device, and does nothing when there
 * is none. Calls that emit several words take the device's lock once for the whole group, so no
 * other writer that uses the lock can slip a word between a command and its operands. Of the
 * command writes only WriteWait also flushes; after the others the caller decides when to flush.
 */
#include "server/markchannel/CMarkDC.h"

#include "core/persist/IOInterfaces.h"

namespace {

// Holds the output device's lock for one write; nothing without a device.
class OutputLock {
public:
    explicit OutputLock(PInterface* output) : m_pOutput(output)
    {
        if (m_pOutput)
            m_pOutput->Lock();
    }
    ~OutputLock()
    {
        if (m_pOutput)
            m_pOutput->Unlock();
    }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    PInterface* m_pOutput;
};

int AsWord(uint32_t word) { return static_cast<int>(word); }

}  // namespace

CMarkDC::CMarkDC(PInterface* output) : m_pOutput(output)
{
    m_LockQueue.SetName("CMarkDC::m_LockQueue");
}

CMarkDC::~CMarkDC() = default;

void CMarkDC::Flush()
{
    if (!m_pOutput)
        return;
    OutputLock lock(m_pOutput);
    m_pOutput->Flush();
}

void CMarkDC::PushWord(uint32_t word)
{
    WriteWord(word);
}

void CMarkDC::PushCommand(uint32_t word, int32_t x, int32_t y)
{
    if (!m_pOutput)
        return;
    OutputLock lock(m_pOutput);
    m_pOutput->PutWord(AsWord(word), -1);
    m_pOutput->PutWord(x, -1);
    m_pOutput->PutWord(y, -1);
}

void CMarkDC::WriteFlagByte(uint32_t value)
{
    // The mask keeps a value above 255 out of the command bits: 0x1234 gives 0x510034.
    WriteWord(kFlagByte | (value & 0xFF));
}

void CMarkDC::WriteEndOfJob()
{
    WriteWord(kEndOfJob);
}

void CMarkDC::WriteWord(uint32_t word)
{
    if (!m_pOutput)
        return;
    OutputLock lock(m_pOutput);
    m_pOutput->PutWord(AsWord(word), -1);
}

void CMarkDC::WriteWait(int32_t count)
{
    // A zero or negative count also skips the flush, so words written earlier are not pushed out
    // by it.
    if (count <= 0 || !m_pOutput)
        return;
    OutputLock lock(m_pOutput);
    m_pOutput->PutWord(AsWord(kWait), -1);
    m_pOutput->PutWord(count, -1);
    m_pOutput->Flush();
}

void CMarkDC::WriteTriple(int a, int b, int c)
{
    if (!m_pOutput)
        return;
    OutputLock lock(m_pOutput);
    m_pOutput->PutBytes3(a, b, c);
}
