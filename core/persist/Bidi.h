#pragma once
#include <cstddef>
#include <string>

// Right-to-left text for display, over GNU FriBidi.

// Reorders one line from logical to display order by the Unicode bidirectional
// algorithm: explicit embeddings and overrides U+202A..U+202E, right-to-left runs,
// numbers, mirrored brackets in right-to-left runs. direction: 0 left-to-right base,
// 1 right-to-left base, -1 (or anything else) the direction of the first strong
// letter, left-to-right when there is none. The length never changes: the
// formatting characters stay in the text (in display order) for the caller to skip.
void BidiReorder(std::u16string& text, int direction);

// Replaces Arabic letters by their contextual presentation forms (isolated, final,
// initial, medial) and lam + alef by the lam-alef ligatures, in logical order, so
// shape before reordering. Combining marks are transparent. Returns the new length,
// which is shorter by one for every ligature.
std::size_t ShapeArabic(std::u16string& text);

// True for the Arabic combining marks U+064B..U+0655, U+0670 and U+06E4.
bool IsArabicMark(char16_t code);
