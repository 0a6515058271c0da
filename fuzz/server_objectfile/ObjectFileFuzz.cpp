// Object files come from users and other installations. Importing one gives an
// object or false; never a crash, a leak or unbounded growth. The first byte
// picks the format, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/PathHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "server/dbobject/CDbObjectHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        qx::InstallMessageCatalogue();
        qx::SetDataRoot("/tmp/qx_fuzz_objectfile." + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    static const char* const kFormats[] = {"dbf", "adf", "fnt", "plt", "mcl"};
    static const std::string path = "/tmp/qx_fuzz_objectfile." + std::to_string(getpid()) + ".in";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    CDbObjectHolder holder;
    holder.Import(kFormats[data[0] % std::size(kFormats)], path);
    std::remove(path.c_str());
    return 0;
}
