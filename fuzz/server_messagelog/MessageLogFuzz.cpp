// Message-log replies come from the controller. Reading one may fail but never
// crash, read past the reply or make more maps than the reply announces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/lasercontrol/MessageLog.h"
#include "server/lists/CPropertyMapList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    CPropertyMapList list;
    qx::messagelog::Read(reply, list);
    // Each entry takes at least four characters ("0:0:").
    if (static_cast<std::size_t>(list.GetCount()) * 4 > size)
        std::abort();
    qx::messagelog::CodeText(reply);
    return 0;
}
