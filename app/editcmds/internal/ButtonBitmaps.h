#pragma once

// The pictures of the zoom page's and the format toolbar's buttons, drawn by the program
// and registered as resource bitmaps on first use (an image already registered under an
// id is kept).

namespace qx::editcmds {

enum class ButtonGlyph {
    MarkingField, ZoomIn, ZoomOut, ZoomSelection, Back, Forward,
    AlignLeft, AlignCenter, AlignRight, AlignBlock,
    Date, Time, ExternText, Shift, Serial, CharTable, Variable,
    BoundCentre, BoundOuter,
};
enum class ButtonState { Normal, Pressed, Focus, Disabled };

struct ButtonBitmapIds {
    ButtonGlyph glyph;
    int normal, pressed, focus, disabled;  // 0: none
};

// Registers the pictures of the table (sizes in pixels) once per id.
void EnsureButtonBitmaps(const ButtonBitmapIds* table, int count, int width, int height);

}  // namespace qx::editcmds
