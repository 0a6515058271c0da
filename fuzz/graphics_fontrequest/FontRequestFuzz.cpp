// The database object's "ttf" request text, which remote clients and the file manager
// compose: "<face or file>:<style>:<range>:<name>" (or the older numeric form). A read
// request has a face and a name without a colon; the style is one of the four or a weight.
// The rest of the input goes through the outline-to-glyph conversion of the import page.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/persist/CPerDatabase.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SystemFontRequest request;
    if (ParseSystemFontRequest(text, request)) {
        if (request.face.empty() || request.name.find(':') != std::string::npos || request.style.weight <= 0)
            __builtin_trap();
    }
    qx::FontStyle style;
    qx::ParseFontStyleName(text, style);

    static CPerDatabase registry;  // fills the class registry once
    CCFont font(&registry);
    const int code = size > 0 ? data[0] : 0;
    if (qx::AddNativeOutlineGlyph(font, code, std::span<const std::uint8_t>(data, size), 600, 10000) &&
        font.FindElement(code) == nullptr)
        __builtin_trap();
    return 0;
}
