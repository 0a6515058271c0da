#pragma once
#include <QRegion>
#include <vector>

#include "uikit/GdiTypes.h"

// An area of whole pixels, as the old interface's regions.

namespace qx::ui {

class Region {
public:
    Region() = default;
    static Region FromRect(const Rect& r);
    static Region FromEllipse(const Rect& r);
    static Region FromPolygon(const std::vector<Point>& points, int fillMode = ALTERNATE);

    // This becomes a combined with b (RGN_AND…); returns the kind of the result.
    int Combine(const Region& a, const Region& b, int mode);
    bool Contains(int x, int y) const { return m_region.contains(QPoint(x, y)); }
    Rect GetBox() const;
    int Kind() const;
    bool IsEmpty() const { return m_region.isEmpty(); }
    void Offset(int dx, int dy) { m_region.translate(dx, dy); }

    const QRegion& Qt() const { return m_region; }
    explicit Region(QRegion region) : m_region(std::move(region)) {}

private:
    QRegion m_region;
};

}  // namespace qx::ui
