// The controller's answers to "GetUseingObj:" and "GetModificationTime:" on arbitrary input:
// the first byte picks the reader. They never read past the text, add no more maps than the
// text backs, and give a time only from six numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "server/databasecontrol/CDatabaseControl.h"
#include "server/lists/CPropertyMapList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        CPropertyMapList list;
        CDatabaseControl::ReadDependents(text, list);
        // Each map takes four ':' of the text.
        if (static_cast<std::size_t>(list.GetCount()) > text.size() / 4 + 1)
            std::abort();
        for (bool more = list.StepFirst(); more; more = list.Next()) {
            std::string category, name;
            if (!list.GetValue("category", category) || !list.GetValue("name", name) || category.empty() ||
                name.empty())
                std::abort();
        }
    } else {
        std::tm time{};
        const bool ok = CDatabaseControl::ReadModificationTime(text, time);
        if (ok && text.size() < 20 + 12)  // the echo and six "n:"
            std::abort();
    }
    return 0;
}
