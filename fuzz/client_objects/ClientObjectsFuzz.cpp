// The readers of the layer and parameter-set texts on arbitrary input: a complete result or
// none (the output empty on every failure, a raise included), and no more records than the
// text backs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/api/internal/ObjectTexts.h"
#include "client/engine/AutomationError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<qx::client::LayerType> layers(3);
    int16_t layerCount = 2;
    try {
        const int32_t result = qx::client::ParseLayerText(text, layers, layerCount, "fuzz");
        if (result == 1 && (layerCount < 1 || layers.size() != static_cast<std::size_t>(layerCount) + 1)) std::abort();
        if (result != 1 && (!layers.empty() || layerCount != 0)) std::abort();
    } catch (const qx::client::AutomationError&) {
        if (!layers.empty() || layerCount != 0) std::abort();
    }
    if (layers.size() > text.size() / 28 + 2) std::abort();

    std::vector<qx::client::IndexType> levels(3);
    int16_t levelCount = 2;
    try {
        const int32_t result = qx::client::ParseParameterSetText(text, levels, levelCount, "fuzz");
        if (result == 1 && levels.size() != static_cast<std::size_t>(levelCount) + 1) std::abort();
        if (result != 1 && (!levels.empty() || levelCount != 0)) std::abort();
    } catch (const qx::client::AutomationError&) {
        if (!levels.empty() || levelCount != 0) std::abort();
    }
    if (levels.size() > text.size() / 36 + 2) std::abort();
    return 0;
}
