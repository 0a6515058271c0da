// SVG fonts as users hand them in. The first byte chooses: path data straight into
// a shape (every command, any baseline), or the bytes as an SVG font file through
// recognition, code marking and the import. Reading must end and never read
// beyond the input.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/geometry/CPointF.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "core/persist/MessageSink.h"
#include "fuzz/support/ScratchPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

void FuzzPathData(std::string_view text, float baseline)
{
    CGraphShape shape;
    ParseSvgPathData(text, shape, baseline);
    CPointF min, max;
    shape.GetBounds(min, max);
}

void FuzzFontFile(const std::uint8_t* data, std::size_t size)
{
    static const qx::fuzz::ScratchPath scratch(qx::fuzz::ScratchPath::Kind::File, "qx-fuzz-svgfont", ".svg");
    const std::string& path = scratch.path();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (!IsSvgFontFile(path))
        return;
    static std::vector<std::int32_t> table(qx::kCodeTableSize);
    static std::vector<std::int32_t> counts(qx::kCodeRangeCount);
    ReadSvgGlyphCodes(path, table.data());
    CountSvgGlyphsPerRange(path, counts.data());
    CCFont font;
    ImportSvgFont(path, &font, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::SetMessageSink([](std::string_view, unsigned) { return qx::kMsgIdOk; });
    std::int32_t* table = qx::GetCodeTable();
    for (int c = 0; c < qx::kCodeTableSize; ++c)
        table[c] = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        FuzzFontFile(data + 1, size - 1);
    else
        FuzzPathData(rest, static_cast<float>(static_cast<std::int8_t>(data[0])) * 4.0f);
    return 0;
}
