#pragma once
#include <span>
#include <string>
#include <vector>

// The installed font families a text item may name: the scalable TrueType families
// FontLibrary opens, each once, sorted.

namespace qx {

// With no array: the number of families. With an array: fills it with that many names
// (at most its size) and returns the number of families.
int GetInstalledFontFamilies(std::span<std::u16string> names = {});

std::vector<std::u16string> ListInstalledFontFamilies();

}  // namespace qx
