#pragma once
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

// The streams of single database objects and their own files.
//
// DbOStream is a COStream in all it does. Built over a device and a value it
// keeps no bytes back: each byte goes at once to the device's PutByte with
// that value, Flush flushes the device, and the device stays the caller's.
class DbOStream : public COStream {
public:
    DbOStream() = default;
    DbOStream(char* buffer, std::size_t size) : COStream(buffer, size) {}
    DbOStream(POutInterface& device, int value = -1);

protected:
    std::size_t Put(const char* data, std::size_t len) override;

private:
    bool m_bPerByte = false;
    int m_iValue = 0;
};

class DbIStream : public CIStream {
public:
    DbIStream(const char* data, std::size_t len) : CIStream(data, len) {}
    explicit DbIStream(std::string_view data) : CIStream(data) {}
    explicit DbIStream(std::string&&) = delete;
    explicit DbIStream(PInputInterface& device) : CIStream(device) {}
};
