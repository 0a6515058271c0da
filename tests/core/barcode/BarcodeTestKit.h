#pragma once
#include "core/barcode/CBarcode.h"
#include "core/barcode/CBarcodeStrokes.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/persist/STLpIntVector.h"
#include "tests/support/barcode/GreyImage.h"
#include "tests/support/barcode/RasterDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

// Segment records outlive a barcode unless their last holder deletes them;
// in tests the barcode is that holder.
template <class Barcode>
struct Owning : Barcode {
    using Barcode::Barcode;
    ~Owning() override { this->DestroySegments(); }
};

struct DestroySegmentsOf {
    CBarcode* barcode;
    ~DestroySegmentsOf() { barcode->DestroySegments(); }
};

// A set with one parameter at level 1.
inline std::unique_ptr<CParameterSet> MakeParameterSet(int lineWidth, int overlapPerMille = 0)
{
    auto set = std::make_unique<CParameterSet>();
    auto parameter = set->NewParameter();
    EXPECT_TRUE(parameter->SetAttribute("LineWidth", std::to_string(lineWidth).c_str()));
    EXPECT_TRUE(parameter->SetAttribute("LineOverlap", std::to_string(overlapPerMille).c_str()));
    EXPECT_TRUE(set->SetParameter(std::move(parameter), 1));
    return set;
}

inline std::vector<PPath*> Records(const CBarcode& barcode)
{
    std::vector<PPath*> records;
    if (const STLpIntVector* list = barcode.GetSegments())
        for (int i = 0; i < list->Count(); ++i)
            records.push_back(list->GetPtrAt<PPath>(i));
    return records;
}

inline const PPolygroup* ItemOf(const PPath* record)
{
    return record->GetItem();
}

// One stroke of a segment: its two points in the item's units.
struct StrokePoints {
    int x1, y1, x2, y2;
};
// The strokes of a segment item (a barcode's own, or a polygroup put in its
// place): its two-point contours.
inline std::vector<StrokePoints> StrokesOf(const PPolygroup* item)
{
    std::vector<StrokePoints> strokes;
    if (const auto* own = dynamic_cast<const CBarcodeStrokes*>(item)) {
        for (const CBarcodeStrokes::Stroke& s : own->GetStrokes())
            strokes.push_back({s.x1, s.y1, s.x2, s.y2});
        return strokes;
    }
    const auto* group = dynamic_cast<const CPolygroup*>(item);
    for (int i = 0; group != nullptr && i < group->GetContourCount(); ++i) {
        const auto c = group->GetContour(i);
        if (c->Count() != 2)
            continue;
        strokes.push_back({CPolygroup::UnpackX(*c->GetAt(0)), CPolygroup::UnpackY(*c->GetAt(0)),
                           CPolygroup::UnpackX(*c->GetAt(1)), CPolygroup::UnpackY(*c->GetAt(1))});
    }
    return strokes;
}

// Places the barcode at its real size (frame height -> H / 1000 mm) as the
// barcode path does, which generates it with the parameter, and renders its
// records at `umPerPixel`.
inline GreyImage PlaceAndRender(CBarcode& barcode, const CParameterSet* set, double umPerPixel = 10.0)
{
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    const float d = barcode.GetHeight() / 1000.0f / static_cast<float>(fh);
    CTransMatrix placement;
    placement.Scale(d, d);
    barcode.SetMatrix(placement);
    RasterDC dc(umPerPixel);
    dc.SetParameterSet(set);
    DrawRecords(dc, barcode.GetSegments());
    return dc.Render();
}

// The data of a test text, its length taken from the string.
inline void SetText(CBarcode& barcode, const std::string& data)
{
    barcode.SetData(data.data(), static_cast<int>(data.size()));
}

// Vertical extent (µm above the bottom) of the strokes, one entry per distinct
// band, bottom first.
struct Band {
    float low, high;
};
inline std::vector<Band> StrokeBands(const CBarcode& barcode)
{
    std::vector<Band> bands;
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    for (const PPath* record : Records(barcode)) {
        for (const auto& s : StrokesOf(ItemOf(record))) {
            const float a = (static_cast<float>(std::min(s.y1, s.y2)) - static_cast<float>(fy)) / barcode.GetScale();
            const float b = (static_cast<float>(std::max(s.y1, s.y2)) - static_cast<float>(fy)) / barcode.GetScale();
            if (std::none_of(bands.begin(), bands.end(),
                             [&](const Band& x) { return std::fabs(x.low - a) < 5 && std::fabs(x.high - b) < 5; }))
                bands.push_back({a, b});
        }
    }
    std::sort(bands.begin(), bands.end(), [](const Band& x, const Band& y) { return x.low < y.low; });
    return bands;
}

}  // namespace qx::test
