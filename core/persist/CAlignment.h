#pragma once
#include <string>

#include "core/persist/CIntPair.h"

// Horizontal and vertical alignment of a text or graphic: 1 left/bottom,
// 2 middle, 3 right/top; anything else unset.
struct CAlignment : CIntPair {
    // "HL", "HM" or "HR" for horizontal 1, 2, 3 (nothing otherwise), then ",VB,",
    // ",VM," or ",VT," for vertical 1, 2, 3 (nothing otherwise): (1, 3) → "HL,VT,".
    static std::string Format(int horizontal, int vertical);
    std::string Format() const { return Format(GetFirst(), GetSecond()); }
};
