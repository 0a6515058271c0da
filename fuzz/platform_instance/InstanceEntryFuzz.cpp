// Entry files of the instance registry are written by any process of the user: whatever
// their bytes, the reader returns a flag and accepts only a pid above 1.
#include "platform/instance/InstanceRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qx::platform::InstanceEntry entry;
    if (qx::platform::ParseInstanceEntry(std::string(reinterpret_cast<const char*>(data), size), entry) &&
        entry.pid <= 1)
        std::abort();
    return 0;
}
