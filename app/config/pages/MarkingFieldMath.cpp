/*
 * Computes the geometry behind the marking field drawing and chooses the picture for a mounting
 * angle. The rectangle functions keep the user's area within the field's two shapes, and
 * MakeFieldView turns field and rectangle into bounds and a scale. FieldView's Column and Row then
 * map field values to pixels with them. The mounting functions go from degrees to a picture
 * control and from there to its bitmap.
 */
#include "app/config/pages/MarkingFieldMath.h"

#include <algorithm>
#include <cmath>

namespace qx::config {

FieldRect MaximalRect(const FieldExtents& field)
{
    const double x = std::min(field.e, field.x);
    const double y = std::min(field.f, field.y);
    return {-x, x, -y, y};
}

void SetRectToMaximalField(FieldRect& rect, const FieldExtents& field, bool maximalField)
{
    if (maximalField)
        rect = MaximalRect(field);
}

namespace {

// std::clamp needs lo <= hi; a negative extent clamps to 0.
double ClampTo(double value, double half)
{
    // std::clamp is undefined when its lower bound exceeds the upper one, which a negative half
    // would cause.
    half = std::max(half, 0.0);
    return std::clamp(value, -half, half);
}

}  // namespace

void ClampRectToField(FieldRect& rect, const FieldExtents& field)
{
    // With e = 50 and x = 40, a side at -60 goes to -50 and then to -40.
    rect.x1 = ClampTo(ClampTo(rect.x1, field.e), field.x);
    rect.x2 = ClampTo(ClampTo(rect.x2, field.e), field.x);
    rect.y1 = ClampTo(ClampTo(rect.y1, field.f), field.y);
    rect.y2 = ClampTo(ClampTo(rect.y2, field.f), field.y);
    // Tested after clamping, because two sides beyond the same edge both land on it and leave no
    // width.
    if (rect.x2 <= rect.x1) {
        rect.x1 = -field.x;
        rect.x2 = field.x;
    }
    if (rect.y2 <= rect.y1) {
        rect.y1 = -field.y;
        rect.y2 = field.y;
    }
}

double FieldView::Column(double y) const
{
    return 1.0 + (y - minY) / scale;
}

double FieldView::Row(double x) const
{
    // Rows count downwards while X points up, so maxX falls on row 1, just inside the spare pixel.
    return 1.0 + (maxX - x) / scale;
}

FieldView MakeFieldView(const FieldExtents& field, const FieldRect& rect, bool maximalField, int width, int height)
{
    FieldView view;
    view.width = width;
    view.height = height;
    if (maximalField) {
        view.minX = -field.e;
        view.maxX = field.e;
        view.minY = -field.f;
        view.maxY = field.f;
    } else {
        view.minX = rect.x1;
        view.maxX = rect.x2;
        view.minY = rect.y1;
        view.maxY = rect.y2;
    }
    // Both shapes are always taken in, so the user rectangle widens the view only where it reaches
    // beyond them.
    view.minX = std::min({view.minX, -field.e, -field.x});
    view.maxX = std::max({view.maxX, field.e, field.x});
    view.minY = std::min({view.minY, -field.f, -field.y});
    view.maxY = std::max({view.maxY, field.f, field.y});
    // The spare pixel on each side takes 2 off the size, and the floor of 1 prevents a division by
    // zero in a tiny window.
    const double byHeight = (view.maxX - view.minX) / std::max(height - 2, 1);
    const double byWidth = (view.maxY - view.minY) / std::max(width - 2, 1);
    // The coarser scale wins so that both directions fit. For a field of 100 by 100 in 202 by 102
    // pixels, the height needs 1 unit per pixel and the width 0.5, so 1 is used.
    view.scale = std::max(byHeight, byWidth);
    if (!(view.scale > 0))
        view.scale = 1;
    // Centre the field in the other direction.
    const double spareY = (width - 2) * view.scale - (view.maxY - view.minY);
    const double spareX = (height - 2) * view.scale - (view.maxX - view.minX);
    // In that example 100 units are spare in Y, so minY goes from -50 to -100 and Y = 0 lands in
    // column 101.
    view.minY -= spareY / 2;
    view.maxY += spareY / 2;
    view.minX -= spareX / 2;
    view.maxX += spareX / 2;
    return view;
}

int MountingPictureId(int v)
{
    struct Band {
        int from, to, picture;
    };
    // The bands cover -336 to 336 without gap or overlap, so their order does not matter. A
    // negative angle shares the picture of its positive equivalent: -90 and 270 both give 5129.
    static constexpr Band kBands[] = {
        {-22, 22, 5154},     {23, 67, 5184},      {-336, -293, 5184}, {68, 112, 5149},   {-292, -248, 5149},
        {113, 167, 5186},    {-247, -203, 5186},  {168, 202, 5183},   {-202, -168, 5183}, {203, 247, 5187},
        {-167, -113, 5187},  {248, 292, 5129},    {-112, -68, 5129},  {293, 336, 5185},  {-67, -23, 5185},
    };
    for (const Band& band : kBands)
        if (v >= band.from && v <= band.to)
            return band.picture;
    return 5154;  // below -336 and above 336
}

int MountingBitmapId(int pictureId)
{
    switch (pictureId) {
    case 5154:
        return 5804;
    case 5184:
        return 5807;
    case 5149:
        return 5805;
    case 5186:
        return 5808;
    case 5183:
        return 5806;
    case 5187:
        return 5809;
    case 5129:
        return 5801;
    case 5185:
        return 5810;
    default:
        // 0 marks an id that is not one of the eight pictures.
        return 0;
    }
}

}  // namespace qx::config
