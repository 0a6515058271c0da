/*
 * Gives devices default bodies that come down to two calls: the byte-wise writes here go through
 * PutByte and the small reads through ReadBlock, so a device that overrides those two gets the
 * rest. PInterface joins both sides and passes locking to an optional lock part, which reaches its
 * mutex only while its flag is set.
 */
#include "core/persist/IOInterfaces.h"

#include "core/persist/CDeadLockFreeMutex.h"

POutInterface::~POutInterface() = default;

int POutInterface::PutBytes3(int a, int b, int c)
{
    int result = 0;
    // A refusal does not end the loop, so bytes after a refused one are still offered; results 0,
    // -1, 3 give -1.
    for (int v : {a, b, c}) {
        int r = PutByte(v, -1);
        if (result == 0)
            result = r;
    }
    return result;
}

int POutInterface::PutBytes4(int a, int b, int c, int d)
{
    int result = 0;
    for (int v : {a, b, c, d}) {
        int r = PutByte(v, -1);
        if (result == 0)
            result = r;
    }
    return result;
}

std::size_t POutInterface::WriteBytes(const char* data, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i) {
        // The cast keeps bytes from 0x80 up as 128..255 where char is signed.
        if (PutByte(static_cast<unsigned char>(data[i]), -1) < 0)
            return i;
    }
    return len;
}

PInputInterface::~PInputInterface() = default;

int PInputInterface::ReadByte(int value)
{
    char c = 0;
    // The cast keeps a byte 0xFF at 255, apart from the -1 for no byte.
    return ReadBlock(&c, 1, value) == 1 ? static_cast<unsigned char>(c) : -1;
}

int PInputInterface::ReadInt32(int value)
{
    char bytes[4];
    int got = 0;
    while (got < 4) {
        // ReadBlock may bring fewer bytes than asked, so the rest is asked for again; bytes read
        // before a failure are not given back.
        int n = ReadBlock(bytes + got, 4 - got, value);
        if (n <= 0)
            return -1;
        got += n;
    }
    std::uint32_t v = 0;
    // Bytes 00 00 01 02 give 258.
    for (char b : bytes)
        v = (v << 8) | static_cast<unsigned char>(b);
    return static_cast<int>(v);
}

PIOInterfaceLock::PIOInterfaceLock(bool locking)
    : m_bLocking(locking), m_pMutex(std::make_unique<CDeadLockFreeMutex>())
{
}

PIOInterfaceLock::~PIOInterfaceLock() = default;

bool PIOInterfaceLock::Lock()
{
    // The flag is read at each call, so it must not change between a Lock and its Unlock, or the
    // mutex count goes out of step.
    if (m_bLocking)
        m_pMutex->Lock();
    return true;
}

bool PIOInterfaceLock::Unlock()
{
    if (m_bLocking)
        m_pMutex->Unlock();
    return true;
}

bool PIOInterfaceLock::Release()
{
    if (m_bLocking)
        m_pMutex->ForceUnlock();
    return true;
}

PInterface::PInterface(bool withLock)
{
    if (withLock)
        m_pLock = std::make_unique<PIOInterfaceLock>(true);
}

PInterface::~PInterface() = default;

bool PInterface::Lock()
{
    return m_pLock ? m_pLock->Lock() : true;
}

bool PInterface::Unlock()
{
    return m_pLock ? m_pLock->Unlock() : true;
}

bool PInterface::Release()
{
    return m_pLock ? m_pLock->Release() : true;
}
