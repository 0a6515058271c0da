#pragma once
#include <string_view>

class QWidget;

namespace qx::appui {

// A control that draws its own caption is named by it for screen readers and the
// accessibility interface; a name the program gave it otherwise stays, a tip's gives way.
void NameByCaption(QWidget& control, std::u16string_view caption);

}  // namespace qx::appui
