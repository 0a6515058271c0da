#include "core/persist/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

bool RandomBytes(unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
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

}  // namespace

bool NewGuidBytes(unsigned char (&bytes)[16])
{
    if (!RandomBytes(bytes, sizeof bytes))
        return false;
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return true;
}

std::string NewGuidId()
{
    unsigned char bytes[16];
    if (!NewGuidBytes(bytes))
        return {};

    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(37);
    id.push_back('a');
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id.push_back('-');
        id.push_back(kHex[bytes[i] >> 4]);
        id.push_back(kHex[bytes[i] & 0x0F]);
    }
    return id;
}
