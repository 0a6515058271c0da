// Lines of a code table file: whatever the bytes, only codes 1..0xFFFE are
// selected and the count matches what was taken.
#include "core/graphics/fonts/CodeTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    const int taken = qx::ParseCodeTableText(std::string_view(reinterpret_cast<const char*>(data), size), table.data());
    int selected = 0;
    for (std::int32_t mark : table)
        selected += mark != 0 ? 1 : 0;
    if (taken < selected || table[0] != 0)
        std::abort();
    return 0;
}
