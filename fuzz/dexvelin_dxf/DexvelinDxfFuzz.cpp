// The DXF reader and both conversion passes on arbitrary text, from memory; the SVG writer
// writes into nothing. The converter's own error is the only accepted failure.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/SvgOutput.h"

namespace {

class NullOutput final : public qx::dexvelin::SvgOutput {
public:
    void Write(std::string_view bytes) override { m_size += bytes.size(); }
    void Commit() override {}
    void Discard() noexcept override {}

private:
    std::size_t m_size = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::dexvelin::ConversionOptions options;
    options.outputFactory = [](const std::string&) { return std::make_unique<NullOutput>(); };
    // Lower limits than a real conversion's, so that each input stays quick.
    options.maxBlockDescents = 20000;
    options.maxVisitedRecords = 200000;
    qx::dexvelin::DxfConversion conversion(options);
    try {
        conversion.ReadDxfText(std::string_view(reinterpret_cast<const char*>(data), size));
        if (!conversion.ExtentsKnown) conversion.MeasureDrawing();
        conversion.WriteSVG("fuzz.svg", 12.0f, 12.0f);
    } catch (const qx::dexvelin::RuntimeError&) {
        conversion.Abandon();
    }
    return 0;
}
