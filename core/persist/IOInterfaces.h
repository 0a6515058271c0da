#pragma once
#include <cstddef>
#include <memory>

class CDeadLockFreeMutex;

// Output side of a device. Bytes go in one at a time (PutByte) or as a block
// (WriteBytes); the value handed with a byte is the caller's and passes through.
// Convention for our devices: PutByte returns a negative number when it refuses
// the byte (a full fixed buffer); 0 or a positive number means taken.
class POutInterface {
public:
    POutInterface() = default;
    POutInterface(const POutInterface&) = delete;
    POutInterface& operator=(const POutInterface&) = delete;
    virtual ~POutInterface();

    virtual void Flush() {}
    virtual int PutByte(int byte, int value) { return 0; }
    virtual int PutWord(int word, int value) { return 0; }
    // Each value goes to PutByte with -1, all of them; the result is the first
    // non-zero one, else 0.
    virtual int PutBytes3(int a, int b, int c);
    virtual int PutBytes4(int a, int b, int c, int d);
    // Device-defined: reset (mode) and a device command.
    virtual int Reset(int mode) = 0;
    virtual int PutCommand(int value) = 0;

    // Block write used by the streams; returns how many bytes were taken
    // (fewer than len when the device refuses the rest). The default hands
    // each byte to PutByte with -1 and stops at the first refusal.
    virtual std::size_t WriteBytes(const char* data, std::size_t len);
};

// Input side of a device.
class PInputInterface {
public:
    PInputInterface() = default;
    PInputInterface(const PInputInterface&) = delete;
    PInputInterface& operator=(const PInputInterface&) = delete;
    virtual ~PInputInterface();

    // Reads up to length bytes; returns how many came (0 at the end, negative on error).
    virtual int ReadBlock(char* buffer, int length, int value) { return 0; }
    // One byte through ReadBlock: 0..255, or -1 when none came.
    virtual int ReadByte(int value);
    // Four bytes through ReadBlock, most significant first (the order PutWord
    // devices send); -1 unless all four came.
    virtual int ReadInt32(int value);
};

// The lock part of an interface: acts on its recursive mutex only while the
// locking flag is set; every call returns true.
class PIOInterfaceLock {
public:
    explicit PIOInterfaceLock(bool locking = true);
    PIOInterfaceLock(const PIOInterfaceLock&) = delete;
    PIOInterfaceLock& operator=(const PIOInterfaceLock&) = delete;
    virtual ~PIOInterfaceLock();

    bool Lock();
    bool Unlock();
    // Releases the lock whatever the nesting depth (owner only).
    bool Release();

    bool IsLocking() const { return m_bLocking; }
    void SetLocking(bool locking) { m_bLocking = locking; }
    CDeadLockFreeMutex& GetMutex() { return *m_pMutex; }

private:
    bool m_bLocking;
    std::unique_ptr<CDeadLockFreeMutex> m_pMutex;
};

// A device that reads and writes, with an optional lock part.
class PInterface : public POutInterface, public PInputInterface {
public:
    explicit PInterface(bool withLock = false);
    ~PInterface() override;

    // The lock part, null for an interface made without one.
    PIOInterfaceLock* GetLock() { return m_pLock.get(); }
    // Forward to the lock part; true without one.
    bool Lock();
    bool Unlock();
    bool Release();

private:
    std::unique_ptr<PIOInterfaceLock> m_pLock;
};
