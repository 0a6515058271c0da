#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dexvelin/internal/Array.h"
#include "dexvelin/internal/DxfRecords.h"
#include "dexvelin/internal/SvgOutput.h"
#include "dexvelin/internal/cSVG.h"
#include "dexvelin/internal/cTvMath.h"

namespace qx::dexvelin {

class DxfLineSource;
class DxfTextDecoder;

// Limits of the block descent, so that a drawing whose blocks insert themselves or multiply
// each other fails quickly instead of running out of time or memory.
inline constexpr int32_t kMaxBlockDepth = 32;           // blocks inside blocks
inline constexpr int64_t kMaxBlockDescents = 200000;    // inserts followed, per pass
inline constexpr int64_t kMaxVisitedRecords = 5000000;  // records visited, per pass

struct ConversionOptions {
    int32_t displayWidthPx = 0;
    int32_t displayHeightPx = 0;
    SvgOutputFactory outputFactory;  // empty: real files
    int32_t maxBlockDepth = kMaxBlockDepth;
    int64_t maxBlockDescents = kMaxBlockDescents;
    int64_t maxVisitedRecords = kMaxVisitedRecords;
};

// One conversion of one DXF drawing: the reader fills the record tables, the extents pass
// finds the drawing's box when the header gave none, the writing pass sends every record to
// the SVG writer. A new object per drawing, so nothing of an earlier file is seen. Every fault
// raises RuntimeError; Abandon then removes what was written.
class DxfConversion {
public:
    explicit DxfConversion(const ConversionOptions& options = {});
    ~DxfConversion();
    DxfConversion(const DxfConversion&) = delete;
    DxfConversion& operator=(const DxfConversion&) = delete;

    void ReadDxfFile(const std::string& path);
    void ReadDxfText(std::string_view text);
    // Measures the drawing, widens the box by the margins and sets ExtentsKnown; raises an
    // error when nothing in the drawing has a position.
    void MeasureDrawing();
    // Writes the SVG file; false (nothing written) when the writer refuses the name or size;
    // raises an error when nothing of the drawing could be drawn.
    bool WriteSVG(const std::string& sSVGFile, float WidthCm, float HeightCm);
    void Abandon() noexcept { m_svg.AbandonSVG(); }

    // DXF colour index to colour number (red + 256 x green + 65536 x blue).
    static int32_t GetDxfColor(int16_t index);
    // The text codes "%%%", "%%d", "%%p" of a UTF-8 text.
    static std::string DecodeDxfText(const std::string& text);

    const cSVG& Writer() const { return m_svg; }
    int64_t DrawnCount() const { return m_drawn; }

    // The drawing as read.
    // Deques: a large drawing's records are never moved as they are read.
    std::deque<DxfEntity> Entities;
    std::deque<DxfEntity> BlockEntities;
    std::vector<DxfBlock> Blocks;
    std::vector<DxfLayer> Layers;
    bool ExtentsKnown = false;
    float MaxX = 0.0f;
    float MaxY = 0.0f;
    float MinX = 0.0f;
    float MinY = 0.0f;
    std::string AcadVersion;  // header "$ACADVER"
    // Entities of the ENTITIES and BLOCKS sections this converter does not draw, by keyword
    // ("LWPOLYLINE", "HATCH", "ATTRIB", ...), with how many of each.
    std::map<std::string, int64_t> Skipped;
    std::string CodePage;     // header "$DWGCODEPAGE"

private:
    struct Reader;
    // Where a pass stands in its descent into blocks.
    struct Pass {
        std::vector<const std::string*> blocks;  // the blocks entered, outermost first
        int64_t descents = 0;
        int64_t visited = 0;
    };

    void ReadDxf(DxfLineSource& source);
    bool ReadGroupPair(DxfLineSource& source, int16_t& code, std::string_view& value);
    void StoreEntity(DxfEntity&& entity, const std::string& currentBlock);
    void AddDxfLayer(const std::string& name, int32_t colour);
    int32_t GetDxfLayerColor(const std::string& name) const;
    void GetBlockBase(const std::string& name, float& baseX, float& baseY, bool& found) const;

    void MeasureEntities(const std::deque<DxfEntity>& list, const FloatMatrix& transform,
                         const std::string& filter);
    void DrawEntities(const std::deque<DxfEntity>& list, const FloatMatrix& transform,
                      const std::string& filter, int16_t overrideColour);
    template <class Visit>
    void WalkEntities(const std::deque<DxfEntity>& list, const std::string& filter,
                      Pass& pass, Visit&& visit);
    bool BlockTransform(const DxfEntity& insert, const FloatMatrix& current, FloatMatrix& result);
    void MeasurePoint(float x, float y);
    std::u16string DecodedText(const std::string& raw);

    std::unordered_map<std::string, std::size_t> m_layerIndex;   // first layer of a name
    std::unordered_map<std::string, std::size_t> m_blockIndex;   // first block of a name
    std::unordered_map<std::string, std::vector<std::size_t>> m_blockRecords;  // BlockEntities by block

    ConversionOptions m_options;
    cTvMath m_math;
    cSVG m_svg;
    std::unique_ptr<DxfTextDecoder> m_decoder;
    std::unique_ptr<Pass> m_pass;
    int64_t m_drawn = 0;
};

}  // namespace qx::dexvelin
