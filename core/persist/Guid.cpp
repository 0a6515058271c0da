/*
 * Makes random version-4 GUIDs and converts them between 16 bytes and their text. NewGuidId gets
 * its bytes from NewGuidBytes, which draws on a pool of the calling thread, and prints them with
 * PrintGuidId; ReadGuidId goes the other way. Threads share just the fork counter and the one-time
 * registration of its handler.
 */
#include "core/persist/Guid.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool RandomBytes(unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop goes on from where it stopped;
    // a call interrupted by a signal is repeated.
    while (done < size) {
        const ssize_t got = getrandom(buffer + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Random bytes come from the system 4 KiB at a time into a buffer of each thread: one system
// call serves 256 GUIDs. A forked child must not hand out the bytes its parent still holds,
// so a fork empties every buffer (the child's forking thread sees a new fork count).
std::atomic<unsigned> g_forks{0};

void CountFork() { g_forks.fetch_add(1, std::memory_order_relaxed); }

struct RandomPool {
    unsigned char bytes[4096];
    // Counts the bytes not yet handed out, which lie at the end of the array.
    std::size_t left = 0;
    unsigned forks = 0;
};

bool PooledRandomBytes(unsigned char* out, std::size_t size)
{
    static const bool registered = pthread_atfork(nullptr, nullptr, CountFork) == 0;
    thread_local RandomPool pool;
    // Without the fork handler a child could not tell that its pool is a copy, so the pool is then
    // bypassed.
    if (!registered || size > sizeof pool.bytes)
        return RandomBytes(out, size);
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (pool.forks != forks || pool.left < size) {
        // Emptied first, so that a failed refill leaves nothing to hand out.
        pool.left = 0;
        if (!RandomBytes(pool.bytes, sizeof pool.bytes))
            return false;
        pool.left = sizeof pool.bytes;
        pool.forks = forks;
    }
    // Taken from front to back: with 4096 left the copy starts at offset 0, and after one GUID
    // 4080 are left and it starts at 16.
    std::memcpy(out, pool.bytes + sizeof pool.bytes - pool.left, size);
    pool.left -= size;
    return true;
}

// A '-' goes before bytes 4, 6, 8 and 10.
bool IsGroupStart(std::size_t byte) { return byte == 4 || byte == 6 || byte == 8 || byte == 10; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

bool NewGuidBytes(unsigned char (&bytes)[16])
{
    if (!PooledRandomBytes(bytes, sizeof bytes))
        return false;
    // The upper four bits are replaced, so 0xB7 becomes 0x47; below, the upper two bits become 10,
    // so 0xE5 becomes 0xA5.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return true;
}

std::string NewGuidId()
{
    unsigned char bytes[16];
    if (!NewGuidBytes(bytes))
        return {};
    return GuidIdText(bytes);
}

std::string GuidIdText(const unsigned char (&bytes)[16])
{
    std::string id(kGuidIdLength, '\0');
    PrintGuidId(bytes, id.data());
    return id;
}

void PrintGuidId(const unsigned char (&bytes)[16], char* text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t at = 0;
    text[at++] = 'a';
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (IsGroupStart(i))
            text[at++] = '-';
        text[at++] = kHex[bytes[i] >> 4];
        text[at++] = kHex[bytes[i] & 0x0F];
    }
}

bool ReadGuidId(std::string_view text, unsigned char (&bytes)[16])
{
    if (text.size() != kGuidIdLength || text[0] != 'a')
        return false;
    unsigned char read[16];
    std::size_t at = 1;
    for (std::size_t i = 0; i < sizeof read; ++i) {
        // The index moves past the dash within the test, and just at a group start. The length
        // check above keeps the reads in range: the last pair is at 35 and 36.
        if (IsGroupStart(i) && text[at++] != '-')
            return false;
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        // Upper-case digits fail here too, so a text that is accepted prints back exactly the
        // same.
        if (high < 0 || low < 0)
            return false;
        read[i] = static_cast<unsigned char>(high << 4 | low);
        at += 2;
    }
    std::memcpy(bytes, read, sizeof read);
    return true;
}
