// Template records as they arrive from databases and remote clients: reading
// ends with a result, a failed stream or the reader's exception, never with
// memory taken for a length the input does not hold; a record read without
// failure stores and reads back to the same bytes.
#include "core/templatetext/CTemplate.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string StoreText(CTemplate& t)
{
    COStream os;
    t.Store(os);
    return os.GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CIStream in(reinterpret_cast<const char*>(data), size);
    CTemplate t(nullptr);
    try {
        t.Restore(in);
    } catch (const PPersistent::Exception& e) {
        if (e.code != PPersistent::Exception::kNoNameOrUnreadable)
            std::abort();
        return 0;
    }
    if (in.GetFailures() != 0)
        return 0;
    const std::string first = StoreText(t);
    CIStream back(first);
    CTemplate again(nullptr);
    again.Restore(back);
    if (back.GetFailures() != 0 || StoreText(again) != first)
        std::abort();
    return 0;
}
