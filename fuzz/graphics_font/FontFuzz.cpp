// Font records and TrueType character maps as they arrive from files: the first
// byte chooses the reader. Reading must end with a result or the record
// readers' exception, never read beyond the input, and a font read must store.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void FuzzFontRecord(const std::uint8_t* data, std::size_t size, bool trailer)
{
    static CPerDatabase registry;  // fills the class registry once
    CCFont font;
    font.SetTrailerInStream(trailer);
    CIStream in(reinterpret_cast<const char*>(data), size);
    try {
        font.Restore(in);
    } catch (const PPersistent::Exception&) {
        return;
    }
    if (font.IsComplete()) {
        COStream out;
        font.Store(out);
        for (const auto& entry : font.GetGlyphs())
            font.GetGlyphOrDefault(entry.second.get(), entry.first);
    }
}

void FuzzCmap(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    GetFontCmapEncoding(bytes);
    std::vector<std::uint16_t> words;
    if (qx::ReadCmapFormat4(bytes, words) || SwapCmapSubtable(bytes, words)) {
        words.shrink_to_fit();
        // Codes at the segment bounds and from the input itself.
        for (std::uint16_t end : GetCmapSegmentEnds(words))
            for (std::uint32_t code : {end - 1u, static_cast<std::uint32_t>(end), end + 1u})
                GetCmapGlyphIndex(words, code);
        for (std::size_t k = 0; k + 1 < size && k < 64; k += 2)
            GetCmapGlyphIndex(words, (std::uint32_t{data[k]} << 8) | data[k + 1]);
    }
    ConvertNativeOutline(size, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        FuzzFontRecord(data + 1, size - 1, true);
        break;
    case 1:
        FuzzFontRecord(data + 1, size - 1, false);
        break;
    default:
        FuzzCmap(data + 1, size - 1);
        break;
    }
    return 0;
}
