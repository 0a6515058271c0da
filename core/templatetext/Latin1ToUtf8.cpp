#include "core/templatetext/Latin1ToUtf8.h"

#include <climits>
#include <cstring>

#include <libxml/encoding.h>

std::unique_ptr<char[]> Latin1ToUtf8(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    // libxml2 counts in int; the doubled room must fit as well.
    if (length > (static_cast<std::size_t>(INT_MAX) - 1) / 2)
        return nullptr;
    auto out = std::make_unique<char[]>(2 * length + 1);
    int outLength = static_cast<int>(2 * length + 1);
    int inLength = static_cast<int>(length + 1);
    // A pure function of its arguments: no global libxml2 state, so no library lock.
    const int written = isolat1ToUTF8(reinterpret_cast<unsigned char*>(out.get()), &outLength,
                                      reinterpret_cast<const unsigned char*>(text), &inLength);
    if (written <= 0)
        return nullptr;
    return out;
}
