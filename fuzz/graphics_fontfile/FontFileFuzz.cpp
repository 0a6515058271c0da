// Font files are whatever a user or a peer names. Any bytes as a TrueType file: the face
// opens or not, its character map is read (BIG5 maps through iconv, every map only up to
// U+FFFF), glyphs by character come as outlines or not, and the import builds a font or
// none; nothing runs long or reads beyond what FreeType hands out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/persist/CPerDatabase.h"
#include "platform/fonts/FontLibrary.h"
#include "fuzz/support/ScratchPath.h"

namespace {

// One file of this process's own, rewritten for every input.
const std::string& FontPath()
{
    static const qx::fuzz::ScratchPath scratch(qx::fuzz::ScratchPath::Kind::File, "qx-fuzz-fontfile", ".ttf");
    return scratch.path();
}

bool Write(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(FontPath().c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!Write(data, size))
        return 0;
    static CPerDatabase registry;  // fills the class registry once
    qx::FontLibrary library;
    if (std::unique_ptr<qx::FontFace> face = library.OpenFile(FontPath())) {
        std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
        qx::GetFaceGlyphTable(face.get(), table.data());
        for (const std::uint32_t code : {0x20u, 0x41u, 0xE9u, 0x4E00u, 0x4E2Du, 0xF041u}) {
            face->GetGlyphIndex(code);
            qx::GlyphMetrics metrics;
            std::vector<std::uint8_t> outline;
            if (face->GetNativeOutline(code, false, metrics, outline))
                ConvertNativeOutline(outline.size(), outline.data());
        }
        CCFont font(&registry);
        qx::BuildFontFromFace(face.get(), table.data(), 255, font);
    }
    CountGlyphsInRange(FontPath(), 0);
    ImportFontFile(FontPath(), &registry);
    return 0;
}
