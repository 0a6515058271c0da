// Logo bodies as they arrive in database and own files (current form, MCL
// records, HP-GL text): reading ends with a result or the reader's exception,
// and a body read without failure stores and reads back to the same record.
#include "core/graphics/logos/CLogo.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string StoreText(CLogo& logo)
{
    COStream os;
    logo.Store(os);
    return os.GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;  // "Logo fomrat error"
    (void)quiet;
    CIStream in(reinterpret_cast<const char*>(data), size);
    CLogo logo;
    try {
        logo.Restore(in);
    } catch (const PPersistent::Exception&) {
        return 0;
    }
    if (in.GetFailures() != 0)
        return 0;
    const std::string first = StoreText(logo);
    CIStream back(first);
    CLogo again;
    again.Restore(back);
    if (back.GetFailures() != 0 || StoreText(again) != first)
        std::abort();
    return 0;
}
