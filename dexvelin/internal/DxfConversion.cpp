#include "dexvelin/internal/DxfConversion.h"

#include <algorithm>
#include <cmath>

#include "dexvelin/internal/DxfTextDecoder.h"
#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

[[noreturn]] void ThrowNothingToDraw() {
    throw RuntimeError(ErrorCode::InvalidCall, "The drawing holds nothing that can be drawn");
}

// Half the size given to a side of the measured box that has none, so that the page shows
// the drawing: the other side's half, or 0.5 drawing units around a single point; never so
// little that it vanishes in a float at that coordinate.
double WideningOf(double otherSide, float at) {
    const double half = otherSide > 0.0 ? otherSide / 2.0 : 0.5;
    return std::max(half, std::fabs(static_cast<double>(at)) * 1e-5);
}

}  // namespace

DxfConversion::DxfConversion(const ConversionOptions& options) : m_options(options) {
    m_svg.SetDisplaySize(options.displayWidthPx, options.displayHeightPx);
    if (options.outputFactory) m_svg.SetOutputFactory(options.outputFactory);
}

DxfConversion::~DxfConversion() { m_svg.AbandonSVG(); }

void DxfConversion::MeasureDrawing() {
    MaxX = MaxY = -1e9f;
    MinX = MinY = 1e9f;
    FloatMatrix identity(3, 3);
    cTvMath::MATidn(identity);
    m_pass = std::make_unique<Pass>();
    MeasureEntities(Entities, identity, "");
    if (MaxX < MinX || MaxY < MinY) ThrowNothingToDraw();

    const double width = static_cast<double>(MaxX) - MinX;
    const double height = static_cast<double>(MaxY) - MinY;
    if (width == 0.0) {
        const double d = WideningOf(height, MaxX);
        MinX = ToSingle(MinX - d);
        MaxX = ToSingle(MaxX + d);
    }
    if (height == 0.0) {
        const double d = WideningOf(width, MaxY);
        MinY = ToSingle(MinY - d);
        MaxY = ToSingle(MaxY + d);
    }
    // Margins: the low side gains 20 % of the size, the high side 20 % of the widened size.
    MinX = ToSingle(MinX - 0.2 * (static_cast<double>(MaxX) - MinX));
    MaxX = ToSingle(MaxX + 0.2 * (static_cast<double>(MaxX) - MinX));
    MinY = ToSingle(MinY - 0.2 * (static_cast<double>(MaxY) - MinY));
    MaxY = ToSingle(MaxY + 0.2 * (static_cast<double>(MaxY) - MinY));
    ExtentsKnown = true;
}

bool DxfConversion::WriteSVG(const std::string& sSVGFile, float WidthCm, float HeightCm) {
    if (!m_svg.OpenSVG(sSVGFile, WidthCm, HeightCm, MinX, MinY, MaxX, MaxY, "", "", "cm", true))
        return false;
    FloatMatrix identity(3, 3);
    cTvMath::MATidn(identity);
    m_pass = std::make_unique<Pass>();
    m_drawn = 0;
    DrawEntities(Entities, identity, "", -1);
    if (m_drawn == 0) ThrowNothingToDraw();
    return m_svg.CloseSVG();
}

std::string DxfConversion::DecodeDxfText(const std::string& text) {
    std::string decoded = text;
    ModGen::ReplaceAll(decoded, "%%%", "%");
    ModGen::ReplaceAll(decoded, "%%d", "\xC2\xB0");  // degree sign
    ModGen::ReplaceAll(decoded, "%%p", "\xC2\xB1");  // plus-minus sign
    return decoded;
}

std::u16string DxfConversion::DecodedText(const std::string& raw) {
    if (!m_decoder) m_decoder = std::make_unique<DxfTextDecoder>(AcadVersion, CodePage);
    return m_decoder->Utf8ToUtf16(DecodeDxfText(m_decoder->ToUtf8(raw)));
}

}  // namespace qx::dexvelin
