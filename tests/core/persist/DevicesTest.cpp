/*
 * Checks the in-memory devices and the interfaces beneath them: bytes go in through single puts,
 * block writes or a stream laid over the device, and come back as reads, views or a count.
 * CStrDevice is tried over a caller's buffer with and without growth, over storage of its own and
 * over constant data. Small local subclasses override just the virtuals a test needs, so that the
 * base class's own helpers are what is measured. The lock part comes last, first alone and then
 * inside an interface.
 */
#include "core/persist/CCountDevice.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CStrDevice.h"
#include "core/persist/DbStreams.h"
#include "core/persist/IOInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CStrDevice, FixedBufferRefusesAWriteAtTheEnd)
{
    // The array is three bytes longer than the size given to the device, so the '#' marks behind
    // it reveal a write past the end.
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    CStrDevice dev(buf, 5);
    EXPECT_EQ(dev.WriteBytes("abc", 3), 3u);
    EXPECT_EQ(dev.GetPosition(), buf + 3);
    EXPECT_EQ(dev.WriteBytes("def", 3), 0u);  // does not fit: refused whole
    EXPECT_TRUE(dev.IsRefused());
    EXPECT_EQ(dev.GetPosition(), buf + 3);
    // The refused block left 5 - 3 = 2 bytes free, and a refusal does not bar smaller writes, so
    // two single puts still succeed and the third gives -1.
    EXPECT_EQ(dev.PutByte('d', -1), 0);
    EXPECT_EQ(dev.PutByte('e', -1), 0);
    EXPECT_EQ(dev.PutByte('f', -1), -1);
    EXPECT_EQ(dev.GetPosition(), buf + 5);
    EXPECT_EQ(std::string(buf, 8), "abcde###");

    dev.Rewind();
    char in[8] = {};
    EXPECT_EQ(dev.ReadBlock(in, 8, 0), 5);  // the whole buffer is readable
    EXPECT_EQ(std::string(in, 5), "abcde");
    EXPECT_EQ(dev.ReadBlock(in, 8, 0), 0);
    dev.Reset(0);
    EXPECT_FALSE(dev.IsRefused());
    EXPECT_EQ(dev.GetOffset(), 0u);
}

TEST(CStrDevice, FixedBufferWithGrowFlagCarriesOnInItsOwnBuffer)
{
    char buf[4];
    CStrDevice dev(buf, sizeof buf, 1);
    EXPECT_EQ(dev.WriteBytes("abc", 3), 3u);
    // One byte is free and five are needed, so the device has to change to other storage and take
    // the first three along, or the view would lack them.
    EXPECT_EQ(dev.WriteBytes("defgh", 5), 5u);
    EXPECT_TRUE(dev.IsGrowing());
    EXPECT_EQ(dev.GetView(), "abcdefgh");
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(CStrDevice, GrowingDeviceHoldsWhatWasWritten)
{
    CStrDevice dev(std::size_t{2});
    // Far more than the start size of 2, with a NUL at index 5, so a length found by searching for
    // the terminator would come out as 5.
    std::string big(100000, 'z');
    big[5] = '\0';
    EXPECT_EQ(dev.WriteBytes(big.data(), big.size()), big.size());
    EXPECT_EQ(dev.PutByte('!', 0), 0);
    EXPECT_EQ(dev.GetLength(), big.size() + 1);
    EXPECT_EQ(dev.GetView(), big + "!");
    EXPECT_EQ(dev.GetPosition(), dev.GetData() + big.size() + 1);

    dev.Rewind();
    CIStream is(dev);  // the device as a stream's source
    std::string back;
    EXPECT_TRUE(is.ReadBytes(back, big.size() + 1).good());
    EXPECT_EQ(back, big + "!");

    dev.Reset(1);
    EXPECT_EQ(dev.GetLength(), 0u);
}

TEST(CStrDevice, ReadOnlyDataIsNeverWritten)
{
    const char data[] = "12:34:";
    // Length 6 leaves out the array's closing NUL.
    CStrDevice dev(data, 6);
    EXPECT_EQ(dev.PutByte('x', 0), -1);
    EXPECT_EQ(dev.WriteBytes("x", 1), 0u);
    EXPECT_STREQ(data, "12:34:");
    CIStream is(dev);
    std::int32_t a = 0, b = 0;
    is.ReadInt(a).Expect(':').ReadInt(b);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
}

TEST(CCountDevice, CountsEveryByteOnEveryPath)
{
    CCountDevice counter;
    DbOStream perByte(counter, -1);
    perByte.WriteString("V1.1:").WriteUInt(124).WriteChar(':');
    COStream block(counter);
    block.WriteBytes("\0\0\0", 3);
    // The two streams share one counter: "V1.1:" is 5 bytes, "124" is 3 and ':' is 1, which makes
    // 9, and the block adds three NULs.
    EXPECT_EQ(counter.GetCount(), 9u + 3u);
    EXPECT_EQ(perByte.GetCount() + block.GetCount(), counter.GetCount());
    counter.Reset(0);
    EXPECT_EQ(counter.GetCount(), 0u);
}

// Logs byte and value of each put and answers non-zero for 'b' and 'c' alone, so a test can tell
// which answer a combined put hands on.
class LoggingOut : public POutInterface {
public:
    int PutByte(int byte, int value) override
    {
        log.push_back(byte);
        log.push_back(value);
        return byte == 'b' || byte == 'c' ? byte : 0;
    }
    int Reset(int) override { return 0; }
    int PutCommand(int) override { return 0; }
    std::vector<int> log;
};

TEST(POutInterface, ConveniencePutsPassEveryValueAndGiveTheFirstNonZero)
{
    LoggingOut out;
    // Both 'b' and 'c' answer non-zero: the first one gives the result, yet 'c' is still sent.
    EXPECT_EQ(out.PutBytes3('a', 'b', 'c'), 'b');
    EXPECT_EQ(out.log, (std::vector<int>{'a', -1, 'b', -1, 'c', -1}));
    out.log.clear();
    EXPECT_EQ(out.PutBytes4('a', 'x', 'y', 'z'), 0);
    EXPECT_EQ(out.log.size(), 8u);
    EXPECT_EQ(out.PutWord(1, 2), 0);
}

class BytesIn : public PInputInterface {
public:
    explicit BytesIn(std::string d) : data(std::move(d)) {}
    int ReadBlock(char* buffer, int length, int value) override
    {
        lastValue = value;
        int n = std::min<int>(length, static_cast<int>(data.size() - pos));
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        return n;
    }
    std::string data;
    std::size_t pos = 0;
    int lastValue = 0;
};

TEST(PInputInterface, ByteAndWordReadsThroughTheBlockRead)
{
    BytesIn in(std::string("\xff\x00\x12\x34\x56\x78\x01\x02", 8));
    // The byte 0xff must come out as 255, because -1 means that nothing was left to read.
    EXPECT_EQ(in.ReadByte(5), 0xff);
    EXPECT_EQ(in.lastValue, 5);
    EXPECT_EQ(in.ReadByte(0), 0);
    EXPECT_EQ(in.ReadInt32(0), 0x12345678);
    // The failed word read uses up the two bytes it got, which is why the byte read after it also
    // finds the end.
    EXPECT_EQ(in.ReadInt32(0), -1);  // only two bytes left
    EXPECT_EQ(in.ReadByte(0), -1);

    struct Empty : PInputInterface {
    } empty;
    EXPECT_EQ(empty.ReadByte(0), -1);
    char c;
    EXPECT_EQ(empty.ReadBlock(&c, 1, 0), 0);
}

TEST(PIOInterfaceLock, ActsOnTheMutexOnlyWhenLocking)
{
    // Built with false, the lock reports success but leaves its mutex without an owner, shown as
    // -1.
    PIOInterfaceLock off(false);
    EXPECT_TRUE(off.Lock());
    EXPECT_EQ(off.GetMutex().GetLockingThread(), -1);
    EXPECT_TRUE(off.Unlock());

    PIOInterfaceLock on(true);
    EXPECT_TRUE(on.Lock());
    EXPECT_TRUE(on.Lock());
    EXPECT_EQ(on.GetMutex().GetLockingCount(), 2);
    EXPECT_TRUE(on.Unlock());
    EXPECT_TRUE(on.GetMutex().IsLockedByCurrentThread());
    EXPECT_TRUE(on.Lock());
    EXPECT_TRUE(on.Release());  // whatever the depth
    EXPECT_EQ(on.GetMutex().GetLockingThread(), -1);
}

TEST(PInterface, LockPartIsOptional)
{
    // Without a lock part Lock and Unlock still succeed, so a caller need not ask for one first.
    CStrDevice plain(std::size_t{4});
    EXPECT_EQ(plain.GetLock(), nullptr);
    EXPECT_TRUE(plain.Lock());
    EXPECT_TRUE(plain.Unlock());

    struct Locked : PInterface {
        Locked() : PInterface(true) {}
        int Reset(int) override { return 0; }
        int PutCommand(int) override { return 0; }
    } locked;
    ASSERT_NE(locked.GetLock(), nullptr);
    EXPECT_TRUE(locked.Lock());
    EXPECT_TRUE(locked.GetLock()->GetMutex().IsLockedByCurrentThread());
    EXPECT_TRUE(locked.Release());
    EXPECT_FALSE(locked.GetLock()->GetMutex().IsLockedByCurrentThread());
}

}  // namespace
