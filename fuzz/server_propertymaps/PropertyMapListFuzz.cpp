// List texts come from the controller. Reading one may fail but never crash,
// hold a key or value beyond its limit, or keep more maps than the text has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/lists/CPropertyMapList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CPropertyMapList list;
    list.Read(text);
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    if (static_cast<std::size_t>(list.GetCount()) > lines)
        std::abort();
    if (list.StepFirst()) {
        do {
            for (const auto& [key, value] : list.GetCurrent()->GetValues()) {
                if (key.empty() || value.empty() || key.size() > CPropertyMapList::kMaxKeyLength ||
                    value.size() > CPropertyMapList::kMaxValueLength)
                    std::abort();
            }
        } while (list.Next());
    }
    list.Read(text);  // a second read replaces the first
    return 0;
}
