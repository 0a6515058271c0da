#pragma once

// The program-wide elliptic-marking-field flag: the configuration dialogs set it from the
// marking head's "UseEllipticMarkingField" text (anything but "false" sets it), the layout
// editor reads it. False until set. User-interface thread only.

namespace qx {

void SetEllipticMarkingField(bool elliptic);
bool IsEllipticMarkingField();

}  // namespace qx
