// Scaling a code never stretches it: a 2-D code changes its module pitch in whole
// laser line widths, a linear code its module width and bar height, keeping the side
// of the anchor where it was.
#include <algorithm>
#include <cmath>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "core/barcode/BarcodeOptions.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/paths/PPath.h"
#include "core/templatetext/CTemplate.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;

namespace {

// The same bits that name the module width and the height in the settings' field table.
// ChangeSymbology compares its mask with them to decide whether the anchored side must be
// restored.
constexpr std::uint32_t kModuleWidthMask = 2;
constexpr std::uint32_t kHeightMask = 4;

// Zero-sized and inverted rectangles count as empty; for m_rcAnchor, empty means that no anchor
// has been recorded.
bool IsEmptyRect(const IntRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Zero counts as negative, so the result is usable as a factor and is never 0.
double SignOf(double value) { return value > 0.0 ? 1.0 : -1.0; }

// Cuts towards zero after four decimals, so 1.23456 becomes about 1.2345 and not 1.2346.
float Truncate4(double value) { return static_cast<float>(std::trunc(value * 10000.0) / 10000.0); }

// Expects angles normalised to 0 to 359: -90 or 450 would not be recognised, and neither is 89.
bool IsQuarterTurn(int angle) { return angle == 90 || angle == 270; }

// The box of the outline in model coordinates (the points are local).
bool ModelBox(const CGraphBarcodeComponent& code, IntRect& box)
{
    // With fewer than four points there is no outline; the caller's box then keeps its old value
    // and must not be used.
    const std::vector<IntPoint> points = code.GetReferencePoints();
    if (points.size() < 4)
        return false;
    // Starts from the first point rather than from zeros, which would pull the origin into the
    // box.
    box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const IntPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return true;
}

}  // namespace

// Turns a handle number into anchor codes. Horizontally 1 is left, 2 right and 5 the centre;
// vertically 3 is top, 4 bottom and 5 the centre. Handle 4 gives 2 and 4, the bottom right corner;
// handle 8 gives 5 and 5. Being non-zero, the codes stop ScaleLinear from choosing its own, except
// in a direct scale.
void CGraphBarcodeComponent::SetAnchorsFromHandle(int handle)
{
    if (handle == 1 || handle == 5 || handle == 8)
        m_iAnchorX = 5;
    else if (handle == 2 || handle == 3 || handle == 4)
        m_iAnchorX = 2;
    else
        m_iAnchorX = 1;
    if (handle == 0 || handle == 1 || handle == 2)
        m_iAnchorY = 3;
    else if (handle == 3 || handle == 7 || handle == 8)
        m_iAnchorY = 5;
    else
        m_iAnchorY = 4;
}

// Takes the handle's position as the fixed point. The anchor codes are not set here; they come
// from SetAnchorsFromHandle or from the distances in ScaleLinear.
void CGraphBarcodeComponent::ScaleAtHandle(double sx, double sy, int handle)
{
    const IntPoint at = GetHandle(handle);
    ScaleAbout(sx, sy, {static_cast<double>(at.x), static_cast<double>(at.y)});
}

void CGraphBarcodeComponent::ScaleAbout(double sx, double sy, qx::diagram::PointF about)
{
    // Saved before anything is changed and put back after FitToRect, so the previous bounds still
    // describe the state before this scale.
    const IntRect previous = GetPreviousBounds();
    if (IsNotIDMatrix())
        ScaleLinear(sx, sy, about);
    else
        ScaleMatrix(sx, sy, about);
    // A direct scale stands alone: its factors and anchor rectangle are dropped so that they
    // cannot influence the next one. Without the flag they stay, and the following call of the
    // same series builds on them.
    if (m_bDirectScale != 0) {
        m_bDirectScale = 0;
        m_iAnchorX = 0;
        m_fScaleX = m_fScaleY = 0.0f;
        m_bClamp = 0;
        m_rcAnchor = IntRect{};
    }
    FitToRect();
    SetPreviousBounds(previous);
    // Both flags apply to a single scale, so they are cleared whichever branch ran.
    m_bStep = 0;
    m_bStop = 0;
}

void CGraphBarcodeComponent::ScaleMatrix(double sx, double sy, qx::diagram::PointF about)
{
    int n = 0, m = 0;
    if (GetTemplate() != nullptr) {
        // The symbol belongs to this temporary list, so its counts are copied out before the list
        // goes. Without a template or a matrix symbol both counts stay 0.
        const std::unique_ptr<qx::OwnedList<PPath>> paths = GetTemplate()->ClonePaths();
        if (paths && !paths->empty() && paths->front()) {
            if (const auto* symbol = dynamic_cast<const CIDMatrix*>(paths->front()->GetItem()))
                symbol->GetModuleCount(n, m);
        }
    }
    const CGraphBarcodeProperties* set = GetSymbology();
    const IntRect bounds = GetBounds();
    const double width = static_cast<double>(bounds.right) - bounds.left;
    const double gap = set != nullptr ? set->GetGap() : 0.0;
    // The width is n modules plus n - 1 gaps, with the gap multiplied by 10 to reach model units.
    // For n = 21, a gap of 2 and a width of 2500, the pitch is (2500 - 400) / 21 = 100.
    const double pitch = n > 0 ? (width - gap * 10.0 * (n - 1)) / n : 0.0;
    // No grid, or gaps that take all the room: no pitch to step, the kit scales.
    if ((n == 0 && m == 0) || pitch <= 0.0) {
        PointNode::ScaleAbout(sx, sy, about);
        return;
    }
    // Line width in model units, ten times the value returned. Both loops below depend on it being
    // positive, as k * line is what moves them on.
    const double line = CurrentLineWidth() * 10000.0 / 1000.0;
    const double ax = std::fabs(sx);
    const auto target = static_cast<long long>(pitch * ax);
    double q = pitch;
    if (ax > 1.0) {
        for (int k = 1; static_cast<long long>(pitch + k * line) <= target; ++k)
            q = pitch + k * line;
    } else if (ax < 1.0 && static_cast<long long>(pitch) > target) {
        int k = 1;
        while (static_cast<long long>(pitch - k * line) > target && pitch - k * line > line)
            ++k;
        q = pitch - k * line;
    }
    // In step mode a factor too small to reach the next pitch still moves by one line: pitch 500
    // at factor 1.1 goes to 600 when the line is 100.
    if (m_bStep != 0 && q == pitch) {
        if (ax > 1.0)
            q += line;
        else if (ax < 1.0)
            q -= line;
    }
    // The last shrinking step can land below one line, as 150 - 100 = 50 does, and is raised to
    // the line width here.
    q = std::max(q, line);
    const double f = q / pitch;
    // The same factor goes to both axes, which keeps the modules' proportions. Only the sign of sy
    // counts: with sx 1 and sy 2 the size does not change.
    PointNode::ScaleAbout(f * SignOf(sx), f * SignOf(sy), about);
}

void CGraphBarcodeComponent::ScaleLinear(double sx, double sy, qx::diagram::PointF about)
{
    IntRect box;
    if (!ModelBox(*this, box))
        return;
    const std::int32_t x0 = box.left, y0 = box.top, x2 = box.right, y2 = box.bottom;
    const bool direct = m_bDirectScale != 0;
    // During a series the first outline stays the reference, so target sizes do not drift with
    // intermediate results; a direct scale takes a new one each time.
    if (direct || IsEmptyRect(m_rcAnchor))
        m_rcAnchor = box;
    // Code 0 means not chosen yet; the side nearest the fixed point is then taken. In a box from 0
    // to 100, a point at 10 gives left, 40 gives the centre and 90 gives right.
    if (direct || (m_iAnchorX == 0 && sx != 1.0)) {
        const auto dl = static_cast<std::int64_t>(std::fabs(about.x - x0));
        const auto dr = static_cast<std::int64_t>(std::fabs(about.x - x2));
        const auto dm = static_cast<std::int64_t>(std::fabs(about.x - (x0 + (x2 - x0) / 2)));
        if (dr >= dl)
            m_iAnchorX = dm < dr && dm < dl ? 5 : 1;
        else
            m_iAnchorX = dr < dm ? 2 : (dm < dr && dm < dl ? 5 : 1);
    }
    if (direct || (m_iAnchorY == 0 && sy != 1.0)) {
        const auto d0 = static_cast<std::int64_t>(std::fabs(about.y - y0));
        const auto d2 = static_cast<std::int64_t>(std::fabs(about.y - y2));
        const auto dm = static_cast<std::int64_t>(std::fabs(about.y - (y0 + (y2 - y0) / 2)));
        if (d2 < d0 && d2 < dm)
            m_iAnchorY = 4;
        else if (dm >= d0 || dm >= d2)
            m_iAnchorY = 3;
        else
            m_iAnchorY = 5;
    }
    // Zero means nothing recorded. In a series each new factor is divided by the recorded one, so
    // 1.5 after 1.2 enlarges by 1.25 and not by 1.5 again.
    if (direct || m_fScaleX == 0.0f)
        m_fScaleX = static_cast<float>(sx);
    if (direct || m_fScaleY == 0.0f)
        m_fScaleY = static_cast<float>(sy);

    // Bars are never stretched, only mirrored.
    if (sx < 0.0 || sy < 0.0) {
        // The sign of a factor is handled entirely here through the transform; the size changes
        // below work with absolute values.
        qx::diagram::Xform t = GetLocalXform();
        t.ScaleAbout(sx < 0.0 ? -1.0 : 1.0, sy < 0.0 ? -1.0 : 1.0);
        SetTransform(t);
    }

    // Three angles with separate uses: the first picks the side of the box to measure, the second
    // pairs the factors with the target sizes, and the third decides which factor drives the
    // module width.
    const int world = GetScaledRotation(true, false);
    const int parents = GetScaledRotation(false, true);
    const int own = GetScaledRotation(false, false);
    const bool measureWidth = !IsQuarterTurn(world);
    const double w = static_cast<double>(m_rcAnchor.right) - m_rcAnchor.left;
    const double h = static_cast<double>(m_rcAnchor.bottom) - m_rcAnchor.top;
    if (IsQuarterTurn(parents)) {
        m_fTargetWidth = static_cast<float>(w * std::fabs(sy));
        m_fTargetHeight = static_cast<float>(h * std::fabs(sx));
    } else {
        m_fTargetWidth = static_cast<float>(w * std::fabs(sx));
        m_fTargetHeight = static_cast<float>(h * std::fabs(sy));
    }
    const bool upright = !IsQuarterTurn(own);
    if (upright) {
        // A factor of -1 passes neither test, so a pure mirror leaves module width and height
        // alone.
        if (std::fabs(sx) != 1.0)
            ChangeModuleWidth(static_cast<float>(sx), m_fScaleX, measureWidth, true);
        if (std::fabs(sy) != 1.0)
            ChangeHeight(static_cast<float>(sy), m_fScaleY);
    } else {
        // With the code itself on its side, vertical scaling acts across the bars, so sy drives
        // the module width and sx the bar height.
        if (std::fabs(sy) != 1.0)
            ChangeModuleWidth(static_cast<float>(sy), m_fScaleY, measureWidth, false);
        if (std::fabs(sx) != 1.0)
            ChangeHeight(static_cast<float>(sx), m_fScaleX);
    }

    // A direct mirror puts the outline back onto the anchor rectangle.
    if (direct && (sx == -1.0 || sy == -1.0)) {
        // The outline must reflect the new transform before it is measured.
        UpdateRegion();
        IntRect now;
        if (!ModelBox(*this, now))
            return;
        const IntRect& a = m_rcAnchor;
        double dx = 0.0, dy = 0.0;
        if (sx == -1.0) {
            // Shifts by the distance between the anchored side and where it is now: with the
            // anchor's left at 100 and the mirrored outline's left at -300, dx is 400. For the
            // centre, the sums of both sides are compared and halved.
            dx = m_iAnchorX == 2   ? static_cast<double>(a.right) - now.right
                 : m_iAnchorX == 5 ? (static_cast<double>(a.left) + a.right - now.left - now.right) / 2.0
                                   : static_cast<double>(a.left) - now.left;
        }
        if (sy == -1.0) {
            dy = m_iAnchorY == 4   ? static_cast<double>(a.bottom) - now.bottom
                 : m_iAnchorY == 5 ? (static_cast<double>(a.top) + a.bottom - now.top - now.bottom) / 2.0
                                   : static_cast<double>(a.top) - now.top;
        }
        if (dx != 0.0 || dy != 0.0) {
            qx::diagram::Xform t = GetLocalXform();
            t.Translate(dx, dy);
            SetTransform(t);
            UpdateRegion();
        }
    }
}

// Scales the whole extent but gives the entire difference to the bars. The recorded factor is both
// read as the reference and updated for the next call.
void CGraphBarcodeComponent::ChangeHeight(float s, float& recorded)
{
    float d = std::fabs(s);
    const CGraphBarcodeProperties* set = GetSymbology();
    if (d == 1.0f || set == nullptr || GetTemplate() == nullptr)
        return;
    const float e = recorded;
    const bool direct = m_bDirectScale != 0;
    if (!direct && recorded != 0.0f) {
        d = d / std::fabs(recorded);
        recorded = s;
    }
    CTemplate* tmpl = GetTemplate();
    if (!tmpl->IsExtentValid())
        tmpl->CalcExtent();
    std::int32_t ex0 = 0, ey0 = 0, ex2 = 0, ey2 = 0;
    tmpl->GetExtent(ex0, ey0, ex2, ey2);
    const double extent = std::fabs(static_cast<double>(ey2) - ey0);
    // The part of the extent that is not bar height stays constant. With an extent of 250000 and
    // height 20, rest is 50000; a factor of 1.2 gives 300000 - 50000 = 250000, so the bars grow to
    // 25.
    const double rest = extent - set->GetHeight() * 10000.0;
    double l = extent * d - rest;
    // The fixed part alone already fills the scaled extent, so the bars get 1000 model units, a
    // height of 0.1.
    if (l <= 0.0)
        l = 1000.0;
    double height = l / 10000.0;
    if (direct)
        height = Truncate4(height);
    // Below the minimum, the recorded factor is set to the one that would give exactly 0.1, so the
    // next call measures from the size really applied. With rest 50000, extent 250000 and e 1 that
    // is 0.204.
    if (!direct && height < 0.1 && extent > 0.0)
        recorded = static_cast<float>((rest + 1000.0) / extent * e * SignOf(s));
    CGraphBarcodeProperties values(*set);
    values.SetHeight(static_cast<float>(std::max(height, 0.1)));
    ChangeSymbology(values, kHeightMask);
}

void CGraphBarcodeComponent::ChangeModuleWidth(float s, float& recorded, bool measureWidth, bool upright)
{
    // Each round shrinks by a tenth more until the outline fits the target; a round
    // that changes nothing (the clamp, or a stop from the page) ends the loop.
    for (int round = 0; round < 1000; ++round) {
        const float d = std::fabs(s);
        const CGraphBarcodeProperties* set = GetSymbology();
        if (d == 1.0f || set == nullptr)
            return;
        // One laser line expressed in the unit of the module width; it is the narrowest module
        // allowed.
        const float g = static_cast<float>(CurrentLineWidth() / 1000.0);
        // Read again each round, so it already includes the previous change and a round multiplies
        // by 0.9, not by the full factor again.
        const float m0 = set->GetModuleWidth();
        float m = 0.0f;
        if (m_bDirectScale != 0) {
            m = Truncate4(static_cast<double>(m0) * d);
        } else {
            const float r = recorded != 0.0f ? std::fabs(recorded) : 1.0f;
            m = m0 * d / r;
            recorded = d * static_cast<float>(SignOf(s));
            // When the result falls under the limit, the factor that leads exactly to that limit
            // is recorded: with g 0.2, r 1 and m0 0.5 it is 0.4. The limit is the line width for
            // an upright code and 0.1 otherwise.
            if (upright && m < g && m0 > 0.0f)
                recorded = static_cast<float>(g * r / m0 * SignOf(s));
            else if (!upright && m < 0.1f && m0 > 0.0f)
                recorded = static_cast<float>(r * 0.1f / m0 * SignOf(s));
        }
        CGraphBarcodeProperties values(*set);
        if (m < g) {
            values.SetModuleWidth(g);
            m_bClamp = 1;
        } else if (m > qx::kMaxModuleWidth) {
            // Wider is refused when the template text is read back.
            values.SetModuleWidth(qx::kMaxModuleWidth);
            m_bClamp = 1;
        } else {
            values.SetModuleWidth(m);
            m_bClamp = 0;
        }
        ChangeSymbology(values, kModuleWidthMask);
        // At a limit another round would give the same width, so the loop ends even if the outline
        // is still larger than the target.
        if (m_bClamp != 0 || m_bStop != 0)
            return;
        IntRect box;
        if (!ModelBox(*this, box))
            return;
        const double side = measureWidth ? static_cast<double>(box.right) - box.left
                                         : static_cast<double>(box.bottom) - box.top;
        const double target = measureWidth ? m_fTargetWidth : m_fTargetHeight;
        if (!(target < side))
            return;
        // A direct scale ignores the recorded factor and needs plain 0.9. A series divides by the
        // factor just recorded, so s itself must shrink for the quotient to be 0.9.
        s = m_bDirectScale != 0 ? 0.9f : s * 0.9f;
    }
}

// Copies the whole set whatever the mask says; the mask only decides whether the outline is moved
// back to its anchor. Callers pass a modified copy of the current set, so the other fields keep
// their values.
void CGraphBarcodeComponent::ChangeSymbology(const CGraphBarcodeProperties& values, std::uint32_t mask)
{
    CGraphBarcodeProperties* set = GetSymbology();
    if (set == nullptr)
        return;
    // A code inside a group is updated in place and no anchoring is done for it.
    if (IsInGroup()) {
        set->CopyValues(&values, 0xffff);
        OnPropertyChanged(kSymbologyProperty);
        UpdateRegion();
        return;
    }
    IntRect box;
    // Without a recorded anchor, the outline before the change stands in for one. It has to be
    // taken before the values are copied, or the old position would be lost.
    const bool filled = IsEmptyRect(m_rcAnchor) && ModelBox(*this, box);
    if (filled)
        m_rcAnchor = box;
    set->CopyValues(&values, 0xffff);
    OnPropertyChanged(kSymbologyProperty);
    UpdateRegion();
    // Runs after UpdateRegion, because it compares the anchor with the new outline.
    if ((mask == kModuleWidthMask || mask == kHeightMask) && !IsEmptyRect(m_rcAnchor))
        KeepAnchoredSide();
    if (filled)
        m_rcAnchor = IntRect{};
}

// Moves the changed outline so that its anchored side or centre matches m_rcAnchor. The
// differences are taken in 64 bits, since those of two 32-bit coordinates may not fit in 32.
void CGraphBarcodeComponent::KeepAnchoredSide()
{
    IntRect box;
    if (!ModelBox(*this, box))
        return;
    // Model coordinates: a mirrored code's smaller x is still its left side.
    const std::int64_t x0 = box.left, y0 = box.top, x2 = box.right, y2 = box.bottom;
    const IntRect& a = m_rcAnchor;
    std::int64_t dx = 0, dy = 0;
    // Code 0 is treated as left, and below as top. For an anchor from 100 to 500 and a new outline
    // from 100 to 600, left gives 0, right gives -100 and the centre gives 200 - 250 = -50.
    switch (m_iAnchorX) {
    case 0:
    case 1: dx = a.left - x0; break;
    case 2: dx = a.right - x2; break;
    case 5: dx = a.left - x0 + (static_cast<std::int64_t>(a.right) - a.left) / 2 - (x2 - x0) / 2; break;
    default: break;
    }
    switch (m_iAnchorY) {
    case 0:
    case 3: dy = a.top - y0; break;
    case 4: dy = a.bottom - y2; break;
    case 5: dy = a.top - y0 + (static_cast<std::int64_t>(a.bottom) - a.top) / 2 - (y2 - y0) / 2; break;
    default: break;
    }
    qx::diagram::Xform t = GetLocalXform();
    if (dx != 0 || dy != 0)
        t.Translate(static_cast<double>(dx), static_cast<double>(dy));
    SetTransform(t);
    UpdateRegion();
}
