#include "core/persist/DbStreams.h"

#include "core/persist/IOInterfaces.h"

DbOStream::DbOStream(POutInterface& device, int value) : COStream(device), m_bPerByte(true), m_iValue(value)
{
}

std::size_t DbOStream::Put(const char* data, std::size_t len)
{
    if (!m_bPerByte)
        return COStream::Put(data, len);
    // Nothing kept back: each byte reaches the device as it is written.
    for (std::size_t i = 0; i < len; ++i) {
        if (GetDevice().PutByte(static_cast<unsigned char>(data[i]), m_iValue) < 0)
            return i;
    }
    return len;
}
