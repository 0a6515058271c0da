// Archive bytes from anywhere (the clipboard) read as objects: whatever the bytes,
// reading ends in objects or an ArchiveError, reads nothing outside the data, creates
// only registered classes and leaks nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/sys/BinArchive.h"
#include "tests/platform/sys/ArchiveTestClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::test::RegisterArchiveTestClasses(f);
        return f;
    }();
    {
        std::vector<std::unique_ptr<qx::platform::ArchiveObject>> objects;
        qx::platform::BinArchive in(std::span<const std::uint8_t>(data, size), factory);
        try {
            while (in.GetRemaining() > 0)
                objects.push_back(in.Adopt(in.ReadObject()));
            (void)in.ReadCount(4);
        } catch (const qx::platform::ArchiveError&) {
        }
    }
    if (qx::test::g_liveArchiveObjects != 0)
        std::abort();
    return 0;
}
