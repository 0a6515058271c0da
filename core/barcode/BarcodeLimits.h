#pragma once
#include <string_view>

#include "core/barcode/BarcodeOptions.h"

namespace qx {

// The narrowest module the barcode statement takes, in mm, and the lowest bearer thickness
// (the widest is the widest module, kMaxModuleWidth).
inline constexpr float kMinModuleWidth = 0.01f;
inline constexpr float kMinBearerThickness = -10000.0f;

// Whether the barcode statement takes this value of the "Barcode" element's child of that
// name: a module width from 0.01 to 30 mm, a bearer thickness up to 30 mm. Every path that
// sets one checks it here, so that no code is kept that its template cannot build. Other
// children are not judged here (true).
inline bool BarcodeValueTaken(std::string_view element, float value)
{
    if (element == "ModuleWidth")
        return value >= kMinModuleWidth && value <= kMaxModuleWidth;
    if (element == "BearerThick")
        return value >= kMinBearerThickness && value <= kMaxModuleWidth;
    return true;
}

}  // namespace qx
