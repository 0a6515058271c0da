#pragma once
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/shapes/PointList.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Lists of the hatch output. They are STLpIntVectors like every other list of
// the graph object:
// - intersection list: x, y (float entries) per crossing, followed by the
//   ContourRecord* of the crossing when contours are followed;
// - group list: one STLpIntVector* per scan line; a group holds CGraphVector*
//   (sorted order) or triples CGraphVector*, start record, end record (contour
//   following). Groups own their segments.
namespace qx {

inline int StopStride(bool contourFollowing) { return contourFollowing ? 3 : 2; }

inline CPointF StopPoint(const STLpIntVector& stops, int stride, int i)
{
    return {EntryFloat(*stops.GetAt(i * stride)), EntryFloat(*stops.GetAt(i * stride + 1))};
}

inline CGraphObject::ContourRecord* StopRecord(const STLpIntVector& stops, int stride, int i)
{
    if (stride < 3)
        return nullptr;
    return reinterpret_cast<CGraphObject::ContourRecord*>(*stops.GetAt(i * stride + 2));
}

// Appends a point; false (and nothing added) when the list cannot grow.
inline bool AddStop(STLpIntVector& stops, const CPointF& p, CGraphObject::ContourRecord* record,
                    bool contourFollowing)
{
    const int before = stops.Count();
    if (!AddPoint(stops, p.x, p.y))
        return false;
    if (contourFollowing && !stops.Add(record)) {
        while (stops.Count() > before)
            stops.RemoveLast();
        return false;
    }
    return true;
}

// Inserts count items at position (0 <= position <= Count()); false when the
// list cannot grow (then it is unchanged).
inline bool InsertItems(STLpIntVector& list, int position, const intptr_t* items, int count)
{
    const int before = list.Count();
    for (int k = 0; k < count; ++k) {
        if (!list.Add(items[k])) {
            while (list.Count() > before)
                list.RemoveLast();
            return false;
        }
    }
    intptr_t* base = list.GetAt(0);
    std::memmove(base + position + count, base + position,
                 static_cast<size_t>(before - position) * sizeof(intptr_t));
    std::memcpy(base + position, items, static_cast<size_t>(count) * sizeof(intptr_t));
    return true;
}

inline void RemoveItems(STLpIntVector& list, int position, int count)
{
    const int n = list.Count();
    intptr_t* base = list.GetAt(0);
    std::memmove(base + position, base + position + count,
                 static_cast<size_t>(n - position - count) * sizeof(intptr_t));
    for (int k = 0; k < count; ++k)
        list.RemoveLast();
}

// Deletes every group with the segments it still holds, and empties the list.
inline void DeleteGroups(STLpIntVector& groups, bool triples)
{
    const int stride = triples ? 3 : 1;
    for (int g = 0; g < groups.Count(); ++g) {
        auto* group = groups.GetPtrAt<STLpIntVector>(g);
        for (int k = 0; k < group->Count(); k += stride)
            delete group->GetPtrAt<CGraphVector>(k);
        delete group;
    }
    groups.RemoveAll();
}

// Whether the polygon's hatch point list (fill offset, else outline offset,
// else points) is a list of polygons.
inline bool PointListHoldsPolygons(const CGraphPolygon& p)
{
    if (p.GetFillOffset())
        return p.FillIsPolygons();
    if (p.GetOutlineOffset())
        return p.OutlineIsPolygons();
    return false;
}

// The contour of a record as a list of CPointF* (point objects); null when it
// cannot be had.
inline STLpIntVector* RecordContour(const CGraphObject::ContourRecord& r)
{
    if (!r.polygon)
        return nullptr;
    STLpIntVector* list = r.polygon->GetPointList(true);
    if (!list || r.contour < 0)
        return list;
    if (!PointListHoldsPolygons(*r.polygon) || r.contour >= list->Count())
        return nullptr;
    return list->GetPtrAt<CGraphPolygon>(r.contour)->GetPointList(true);
}

}  // namespace qx

// Bounds of the contours of the shapes from a first one on, made once per fill
// pass (or outline call) so that a scan line tests each polygon's box only.
struct CGraphObject::HatchIndex {
    struct Box {
        CPointF min;
        CPointF max;
        bool valid = false;
    };
    struct Entry {
        Box all;
        std::vector<Box> loops;  // per polygon of a list of polygons
    };
    int firstShape = 0;
    std::vector<std::vector<Entry>> shapes;

    const Entry* Find(int shape, int polygon) const
    {
        const int k = shape - firstShape;
        if (k < 0 || k >= static_cast<int>(shapes.size()) || polygon < 0 ||
            polygon >= static_cast<int>(shapes[static_cast<size_t>(k)].size()))
            return nullptr;
        return &shapes[static_cast<size_t>(k)][static_cast<size_t>(polygon)];
    }
};

namespace qx {

// The float-pair list a hatch intersects: fill offset, else outline offset, else
// points (the list may hold polygons).
inline const STLpIntVector* HatchPairs(const CGraphPolygon& p)
{
    if (p.GetFillOffset())
        return p.GetFillOffset();
    if (p.GetOutlineOffset())
        return p.GetOutlineOffset();
    return p.GetPoints();
}

inline CGraphObject::HatchIndex::Box PairsBox(const STLpIntVector* pairs)
{
    CGraphObject::HatchIndex::Box box;
    if (pairs)
        box.valid = PointListBounds(*pairs, box.min, box.max);
    return box;
}

inline CGraphObject::HatchIndex::Entry MeasurePolygon(const CGraphPolygon& p)
{
    CGraphObject::HatchIndex::Entry e;
    const STLpIntVector* list = HatchPairs(p);
    if (!list)
        return e;
    if (!PointListHoldsPolygons(p)) {
        e.all = PairsBox(list);
        return e;
    }
    for (int c = 0; c < list->Count(); ++c) {
        const CGraphPolygon* loop = list->GetPtrAt<CGraphPolygon>(c);
        CGraphObject::HatchIndex::Box box;
        if (!PointListHoldsPolygons(*loop))
            box = PairsBox(HatchPairs(*loop));
        e.loops.push_back(box);
        if (!box.valid)
            continue;
        if (!e.all.valid) {
            e.all = box;
            continue;
        }
        e.all.min.x = std::min(e.all.min.x, box.min.x);
        e.all.min.y = std::min(e.all.min.y, box.min.y);
        e.all.max.x = std::max(e.all.max.x, box.max.x);
        e.all.max.y = std::max(e.all.max.y, box.max.y);
    }
    return e;
}

inline void BuildHatchIndex(const CGraphObject& object, int firstShape, CGraphObject::HatchIndex& index)
{
    index.firstShape = firstShape;
    index.shapes.clear();
    for (int k = firstShape; k < object.GetShapeCount(); ++k) {
        const CGraphShape* shape = object.GetShape(k);
        std::vector<CGraphObject::HatchIndex::Entry> entries;
        for (int j = 0; j < shape->GetPolygonCount(); ++j)
            entries.push_back(MeasurePolygon(*shape->GetPolygon(j)));
        index.shapes.push_back(std::move(entries));
    }
}

}  // namespace qx
