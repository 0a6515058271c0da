#pragma once
#include <string>

class CQxConfig;

namespace qx::appui {

// The product's name (the edition's: Quorvantix, Drevka Draw, OlvendDraw), the caption of
// the program's message boxes and of the buttons that show it. Like the texts' language it
// is chosen once at start-up, from the program's configuration before any window (tests
// choose it the same way); the default edition's until then. Read from any thread.
void SelectProductName(const CQxConfig& config);
std::u16string ProductName();

}  // namespace qx::appui
