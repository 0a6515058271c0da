#pragma once
#include <QIcon>
#include <QSize>
#include <cstdint>

// The tree's image list: six images of 24 × 23 pixels of our own drawing, their white
// background left out.

namespace arbolix {

inline constexpr int kImageCount = 6;
inline constexpr QSize kImageSize{24, 23};

// The image at index (0 … 5), drawn afresh; a null icon for any other index.
QIcon TreeImage(int index);

// The image at index as the trees show it: drawn at its first request and shared by every
// tree until the application object goes (GUI thread only); a null icon for any other
// index. A tree shown empty draws none, and its font (the font image's letter) is not
// loaded at start-up.
QIcon SharedTreeImage(int index);

// The image of an item of a type: 2 → 2, 3 → 3, 4 → 5, 5 → 4, 6 to 8 → 1, others 0.
int ImageOfItemType(uint16_t type);

}  // namespace arbolix
