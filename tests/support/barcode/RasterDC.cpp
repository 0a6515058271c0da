#include "tests/support/barcode/RasterDC.h"

#include "core/geometry/CTransMatrix.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/PParameter.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qx::test {

namespace {
constexpr double kUnitsPerMicrometre = 10.0;
constexpr double kUnitsPerMillimetre = 10000.0;

struct Interval {
    double a, b;
};

// Where the horizontal line at height y meets the stroke: the points within
// r of the segment form a convex set, so the meeting is one interval (the
// union of what the two end discs and the band between them give).
bool Meet(double y, double x0, double y0, double x1, double y1, double r, Interval& out)
{
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    auto take = [&](double a, double b) {
        if (a <= b) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    };
    for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        const double dy = y - cy;
        if (std::fabs(dy) <= r) {
            const double half = std::sqrt(r * r - dy * dy);
            take(cx - half, cx + half);
        }
    }
    const double dx = x1 - x0;
    const double dyS = y1 - y0;
    const double len = std::hypot(dx, dyS);
    if (len > 0.0) {
        // Band: |n . (p - p0)| <= r and 0 <= d . (p - p0) <= len^2, linear in x.
        double a = std::numeric_limits<double>::lowest();
        double b = std::numeric_limits<double>::max();
        auto bound = [&](double coef, double constant, double low, double high) {
            // low <= coef * x + constant <= high
            if (coef == 0.0) {
                if (constant < low || constant > high)
                    b = a - 1.0;
                return;
            }
            double u = (low - constant) / coef;
            double v = (high - constant) / coef;
            if (u > v)
                std::swap(u, v);
            a = std::max(a, u);
            b = std::min(b, v);
        };
        const double nx = -dyS / len;
        const double ny = dx / len;
        bound(nx, -nx * x0 + ny * (y - y0), -r, r);
        bound(dx, -dx * x0 + dyS * (y - y0), 0.0, len * len);
        take(a, b);
    }
    if (lo > hi)
        return false;
    out = {lo, hi};
    return true;
}
}  // namespace

void RasterDC::MoveTo(int32_t x, int32_t y, int32_t)
{
    m_x = x;
    m_y = y;
}

void RasterDC::LineTo(int32_t x, int32_t y)
{
    const PParameter* parameter = GetParameter();
    const double widthUm = parameter != nullptr ? parameter->GetLineWidth() : kDefaultLineWidth;
    m_strokes.push_back({m_x, m_y, static_cast<double>(x), static_cast<double>(y), widthUm * kUnitsPerMicrometre});
    m_x = x;
    m_y = y;
}

GreyImage RasterDC::Render(int margin) const
{
    if (m_strokes.empty())
        return GreyImage(2 * margin, 2 * margin);
    double left = std::numeric_limits<double>::max();
    double bottom = left;
    double right = std::numeric_limits<double>::lowest();
    double top = right;
    for (const Stroke& s : m_strokes) {
        const double r = s.width / 2.0;
        left = std::min({left, s.x0 - r, s.x1 - r});
        right = std::max({right, s.x0 + r, s.x1 + r});
        bottom = std::min({bottom, s.y0 - r, s.y1 - r});
        top = std::max({top, s.y0 + r, s.y1 + r});
    }
    const double pixel = m_umPerPixel * kUnitsPerMicrometre;
    const int w = static_cast<int>(std::ceil((right - left) / pixel)) + 2 * margin;
    const int h = static_cast<int>(std::ceil((top - bottom) / pixel)) + 2 * margin;
    GreyImage image(w, h);

    // Each row is sampled along its centre line; across the row the marked
    // share of every pixel is exact, as a camera would integrate it, so that a
    // hair-thin gap between neighbouring strokes does not show as a space. A
    // pixel at least half marked is black.
    std::vector<Interval> spans;
    std::vector<double> coverage(static_cast<std::size_t>(w));
    for (int j = margin; j < h - margin; ++j) {
        const double y = top - (j - margin + 0.5) * pixel;
        spans.clear();
        for (const Stroke& s : m_strokes) {
            const double r = s.width / 2.0;
            if (y < std::min(s.y0, s.y1) - r || y > std::max(s.y0, s.y1) + r)
                continue;
            Interval span;
            if (Meet(y, s.x0, s.y0, s.x1, s.y1, s.width / 2.0, span))
                spans.push_back(span);
        }
        if (spans.empty())
            continue;
        std::sort(spans.begin(), spans.end(), [](const Interval& p, const Interval& q) { return p.a < q.a; });
        std::fill(coverage.begin(), coverage.end(), 0.0);
        Interval run = spans[0];
        auto paint = [&](const Interval& span) {
            // In pixel units from the image's left edge.
            const double a = (span.a - left) / pixel + margin;
            const double b = (span.b - left) / pixel + margin;
            for (int i = std::max(0, static_cast<int>(std::floor(a))); i < w && i < b; ++i)
                coverage[static_cast<std::size_t>(i)] += std::min<double>(b, i + 1) - std::max<double>(a, i);
        };
        for (std::size_t k = 1; k < spans.size(); ++k) {
            if (spans[k].a <= run.b) {
                run.b = std::max(run.b, spans[k].b);
            } else {
                paint(run);
                run = spans[k];
            }
        }
        paint(run);
        for (int i = 0; i < w; ++i) {
            // Thresholded like a scanner's binarised image: grey edges inside a
            // bar make zbar's edge finder see elements that are not there.
            image.At(i, j) = coverage[static_cast<std::size_t>(i)] >= 0.5 ? 0 : 255;
        }
    }
    return image;
}

void DrawRecords(PDC& device, const STLpIntVector* records)
{
    if (records == nullptr)
        return;
    CTransMatrix toDevice;
    toDevice.Scale(static_cast<float>(kUnitsPerMillimetre), static_cast<float>(kUnitsPerMillimetre));
    device.Begin();
    for (int i = 0; i < records->Count(); ++i) {
        PPath* record = records->GetPtrAt<PPath>(i);
        if (record != nullptr && record->GetItem() != nullptr)
            record->Draw(&device, &toDevice, false, false);
    }
    device.End();
}

}  // namespace qx::test
