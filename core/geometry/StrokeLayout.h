#pragma once

namespace qx {

// How an element of some width is filled: `count` strokes whose neighbouring
// centres lie pitch + `gap` apart (a negative gap is an overlap beyond the
// pitch); for a single stroke, pitch + gap is the element's width.
struct StrokeLayout {
    int count = 0;
    float gap = 0.0f;
};

// The one stroke-layout rule of every linear symbology and of 2-D code modules
// drawn as lines: an element (a bar, a space of an inverse symbol, a module
// row) `width` wide drawn with lines `lineWidth` wide is covered exactly. The
// outer strokes' edges lie on the element's edges and the strokes are spread
// evenly, their centres at most `pitch` apart, so that they overlap rather than
// leave a gap. An element no wider than a line gets one stroke on its centre
// line; one without width gets none. All three values in one unit.
StrokeLayout LayoutStrokes(float width, float lineWidth, float pitch);

}  // namespace qx
