#pragma once

// The marking field of the head page without its window: the maximal rectangle, the
// user rectangle kept inside the field, the drawing's scale, and the mounting picture.
// Values in the unit the page shows (mm or inch).

namespace qx::config {

// Half-axes e (X) and f (Y) of the elliptic field, half-sizes x, y of the rectangle.
struct FieldExtents {
    double e = 0, f = 0, x = 0, y = 0;
};

struct FieldRect {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool operator==(const FieldRect&) const = default;
};

// The largest rectangle both shapes allow: ±min(e, x), ±min(f, y).
FieldRect MaximalRect(const FieldExtents& field);
// Only while the option is on: the rectangle becomes the maximal one.
void SetRectToMaximalField(FieldRect& rect, const FieldExtents& field, bool maximalField);
// Clamps into the ellipse's bounds, then into the rectangle's; an inverted or empty side
// becomes the full width (or height) of the rectangular field.
void ClampRectToField(FieldRect& rect, const FieldExtents& field);

// Where the drawing maps the field: the field's X axis runs vertically, its Y axis
// horizontally, one scale for both, one pixel to spare on each side.
struct FieldView {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;  // the bounds drawn
    double scale = 1;                               // field units per pixel
    int width = 0, height = 0;                      // the area in pixels
    // Pixel column of a field Y value and pixel row of a field X value (X up).
    double Column(double y) const;
    double Row(double x) const;
};
// The bounds start from the ellipse (option on) or the user rectangle (off) and take in
// both shapes; null extents give a unit scale.
FieldView MakeFieldView(const FieldExtents& field, const FieldRect& rect, bool maximalField, int width, int height);

// The picture (control id) of the mounting rotation in whole degrees, and its bitmap.
int MountingPictureId(int degrees);
int MountingBitmapId(int pictureId);
// The eight picture controls.
inline constexpr int kMountingPictures[] = {5129, 5154, 5149, 5183, 5184, 5185, 5186, 5187};

}  // namespace qx::config
