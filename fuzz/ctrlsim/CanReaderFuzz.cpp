// The simulator's reader of the CAN gateway's frames, the short SDO read included.
#include "ctrlsim/SimText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const auto cut = qx::sim::CutCanFrame(rest, 4096);
        if (cut.kind != qx::sim::FrameCut::Kind::Frame)
            break;
        if (cut.used == 0 || cut.used > rest.size() || cut.message.size() > 4096)
            std::abort();
        qx::sim::FieldReader f(cut.message);
        f.NextNumber();
        rest.remove_prefix(cut.used);
    }
    return 0;
}
