// Texts from language files used as formats: whatever the text, formatting reads
// only the arguments given, each as its own type, and writes a bounded result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sys/TextCatalog.h"
#include "platform/sys/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view format(reinterpret_cast<const char*>(data), size);
    const char16_t wide[] = {u'w', 0xD800, u'ü', 0};
    std::string result = qx::platform::FormatText(format, {42, -1.5, "text", wide, std::uint64_t{1} << 63, 'c'});
    // Each character of the format gives at most one field of bounded width.
    if (result.size() > size * (512 + 400 + 64) + 64)
        std::abort();
    // The same text as a language file.
    qx::platform::TextCatalog catalog;
    if (catalog.LoadLanguageText(format))
        (void)catalog.Format(7429, 1, "x", 2);
    return 0;
}
