// The two passes over the records: the extents pass and the writing pass. Both walk the same
// records the same way and descend into a block for every INSERT and DIMENSION.
#include <algorithm>
#include <string>
#include <vector>

#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/DxfTextDecoder.h"
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

const char* KindName(const DxfEntity& e) {
    switch (e.kind) {
    case kDxfLine: return "LINE";
    case kDxfSolid: return "SOLID";
    case kDxfPolyline: return "POLYLINE";
    case kDxfText: return "TEXT";
    case kDxfCircle: return "CIRCLE";
    case kDxfArc: return "ARC";
    case kDxfInsert: return e.dimension ? "DIMENSION" : "INSERT";
    default: return "record";
    }
}

// A record holds only the points that were read, so a LINE with a single point ends here with an
// error instead of a read past the vector.
const DxfPoint& PointOf(const DxfEntity& e, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= e.points.size()) ThrowSubscriptOutOfRange();
    return e.points[static_cast<std::size_t>(index)];
}

// The order in which a record's points are drawn: a SOLID's corners 3 and 4 are stored the
// other way round (the outline is 1, 2, 4, 3).
int32_t DrawnPointIndex(const DxfEntity& e, int32_t i) {
    // 5 - i turns index 2 into 3 and 3 into 2. A SOLID with three points keeps its order.
    if (e.kind == kDxfSolid && e.points.size() == 4 && i >= 2) return 5 - i;
    return i;
}

// The determinant of the upper left 2 by 2 part is negative when the transform turns the plane
// over, as scaling by -1 and 1 does: -1 * 1 - 0 * 0 = -1.
bool Mirrors(const cTvMath::FloatMatrix& m) { return m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1) < 0.0f; }

}  // namespace

// Calls visit for each record of the list or, with a filter, only for those of the block of that
// name. The filter path takes its indexes from m_blockRecords, which StoreEntity fills for
// BlockEntities, so a filter goes only with that list. Nested walks share one Pass, so visited
// counts the expanded records of the whole pass.
template <class Visit>
void DxfConversion::WalkEntities(const std::deque<DxfEntity>& list, const std::string& filter,
                                 Pass& pass, Visit&& visit) {
    auto one = [&](const DxfEntity& e) {
        if (++pass.visited > m_options.maxVisitedRecords)
            throw RuntimeError(ErrorCode::InvalidCall,
                               "The drawing's blocks expand to more than " +
                                   std::to_string(m_options.maxVisitedRecords) + " elements");
        visit(e);
    };
    if (!filter.empty()) {
        const auto found = m_blockRecords.find(filter);
        if (found == m_blockRecords.end()) return;
        for (const std::size_t i : found->second) one(list[i]);
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            one(list[i]);
        } catch (const RuntimeError& e) {
            // Only the unfiltered walk adds the record, so an error deep in nested blocks is
            // extended once, with the outermost record that led to it.
            throw RuntimeError(e.Code(), e.Description() + " (" + KindName(list[i]) + ", record " +
                                             std::to_string(i + 1) + " of the drawing)");
        }
    }
}

// The transform of a block's records: the insert's own placement L (base point to the
// origin, scaling, rotation, insertion point), then the enclosing transform. False when there
// is nothing to descend into.
bool DxfConversion::BlockTransform(const DxfEntity& insert, const FloatMatrix& current,
                                   FloatMatrix& result) {
    const std::string& name = insert.insertName;
    if (name.empty()) return false;
    float baseX = 0.0f, baseY = 0.0f;
    bool found = false;
    GetBlockBase(name, baseX, baseY, found);
    if (!found) return false;

    Pass& pass = *m_pass;
    // pass.blocks holds the names of the blocks being walked, from the outermost inwards. A name
    // met again would recurse without end; the same block inserted twice side by side passes, as
    // its name has been popped in between.
    if (std::any_of(pass.blocks.begin(), pass.blocks.end(),
                    [&](const std::string* b) { return *b == name; }))
        throw RuntimeError(ErrorCode::InvalidCall, "Block \"" + name + "\" inserts itself");
    if (static_cast<int64_t>(pass.blocks.size()) >= m_options.maxBlockDepth)
        throw RuntimeError(ErrorCode::InvalidCall, "Blocks nested more than " +
                                                       std::to_string(m_options.maxBlockDepth) + " deep");
    // The depth limit alone doesn't bound the work: ten levels with ten inserts each already make
    // more than 10 billion descents.
    if (++pass.descents > m_options.maxBlockDescents)
        throw RuntimeError(ErrorCode::InvalidCall, "The drawing's blocks are inserted more than " +
                                                       std::to_string(m_options.maxBlockDescents) + " times");

    FloatMatrix local(3, 3), step(3, 3);
    int16_t done = 1;
    cTvMath::MATidn(local);
    // Multiplies the next step on behind those gathered so far, so the order of the calls is the
    // order in which a point goes through them.
    auto apply = [&] {
        m_math.MATmul(local, step, done);
        m_math.MATputRes(local, done);
    };
    if (insert.dimension) {
        // A dimension's block is drawn where it was made, moved only by its group 12 point.
        if (insert.dimensionInsert && (insert.dimensionInsert->x != 0.0f || insert.dimensionInsert->y != 0.0f)) {
            cTvMath::Move2dMat(insert.dimensionInsert->x, insert.dimensionInsert->y, done, step);
            apply();
        }
    } else {
        // A scale of 0 would flatten the block, so it counts as 1.
        const float scaleX = insert.scaleX == 0.0f ? 1.0f : insert.scaleX;
        const float scaleY = insert.scaleY == 0.0f ? 1.0f : insert.scaleY;
        const DxfPoint& at = PointOf(insert, 0);
        // With base point (10, 0), scale 2 and insertion point (100, 50), the block point (13, 0)
        // goes to (3, 0), then (6, 0), then (106, 50). Scaling before the base point is at the
        // origin would shift the block.
        if (baseX != 0.0f || baseY != 0.0f) {
            cTvMath::Move2dMat(-baseX, -baseY, done, step);
            apply();
        }
        if (scaleX != 1.0f || scaleY != 1.0f) {
            cTvMath::Scale2dMat(scaleX, scaleY, 0.0f, 0.0f, done, step);
            apply();
        }
        if (insert.angle != 0.0f && name[0] != '*') {  // anonymous blocks are never rotated
            cTvMath::Rot2dMat(insert.angle, 0.0f, 0.0f, done, step);
            apply();
        }
        if (at.x != 0.0f || at.y != 0.0f) {
            cTvMath::Move2dMat(at.x, at.y, done, step);
            apply();
        }
    }
    result.ReDim(3, 3);
    // The insert's own placement stands on the left and the enclosing transform on the right:
    // points of a nested block go to the coordinates of the block around it first and then
    // outwards.
    m_math.MATmul(local, current, done);
    m_math.MATputRes(result, done);
    return true;
}

void DxfConversion::MeasurePoint(float x, float y) { cTvMath::FindMaxMinXY(x, y, MaxX, MinX, MaxY, MinY); }

void DxfConversion::MeasureEntities(const std::deque<DxfEntity>& list, const FloatMatrix& transform,
                                    const std::string& filter) {
    WalkEntities(list, filter, *m_pass, [&](const DxfEntity& e) {
        auto transformed = [&](int32_t i, float& x, float& y) {
            const DxfPoint& p = PointOf(e, i);
            x = p.x;
            y = p.y;
            m_math.Transform2xy(x, y, transform);
        };
        float x = 0.0f, y = 0.0f;
        switch (e.kind) {
        case kDxfLine:
            for (int32_t i = 0; i <= 1; ++i) {
                transformed(i, x, y);
                MeasurePoint(x, y);
            }
            break;
        case kDxfSolid:
        case kDxfPolyline:
            for (int32_t i = 0; i <= e.last; ++i) {
                transformed(i, x, y);
                MeasurePoint(x, y);
            }
            break;
        case kDxfText: {
            transformed(0, x, y);
            const float h = m_math.TransformR(e.size, transform);
            const auto n = static_cast<float>(CharacterCount(DecodedText(e.text)));
            MeasurePoint(x, y);
            // The text's box is an estimate, with each character as wide as it is high: 5
            // characters of height 2 at (10, 10) reach to (20, 12).
            MeasurePoint(ToSingle(x + h * n), ToSingle(y + h));
            break;
        }
        case kDxfCircle:
        case kDxfArc: {  // an arc counts as its whole circle
            transformed(0, x, y);
            const float r = m_math.TransformR(e.size, transform);
            MeasurePoint(ToSingle(x + r), ToSingle(y + r));
            MeasurePoint(ToSingle(x - r), ToSingle(y - r));
            break;
        }
        case kDxfInsert: {
            FloatMatrix inner;
            if (!BlockTransform(e, transform, inner)) break;
            // The name goes on the stack only after BlockTransform has searched it; pushed before,
            // each block would be reported as inserting itself. The pointer refers to a record in
            // a list that the walk leaves unchanged.
            m_pass->blocks.push_back(&e.insertName);
            MeasureEntities(BlockEntities, inner, e.insertName);
            m_pass->blocks.pop_back();
            break;
        }
        default:
            break;
        }
    });
}

void DxfConversion::DrawEntities(const std::deque<DxfEntity>& list, const FloatMatrix& transform,
                                 const std::string& filter, int16_t overrideColour) {
    WalkEntities(list, filter, *m_pass, [&](const DxfEntity& e) {
        int32_t colour = GetDxfColor(e.colour);
        // Records of an anonymous block, whose name starts with '*', take the colour of the insert
        // that brought them in; -1 stands for no such colour. Records of named blocks keep their
        // own.
        if (!filter.empty() && filter[0] == '*' && overrideColour != -1) colour = GetDxfColor(overrideColour);
        auto transformed = [&](int32_t i, float& x, float& y) {
            const DxfPoint& p = PointOf(e, i);
            x = p.x;
            y = p.y;
            m_math.Transform2xy(x, y, transform);
        };
        float x = 0.0f, y = 0.0f, x2 = 0.0f, y2 = 0.0f;
        bool drawn = false;
        switch (e.kind) {
        case kDxfLine:
            transformed(0, x, y);
            transformed(1, x2, y2);
            drawn = m_svg.AddLine(x, y, x2, y2, colour, 0, "", "");
            break;
        case kDxfSolid:
        case kDxfPolyline: {
            const bool closed = e.kind == kDxfPolyline && (e.flags & 1) != 0;
            const int32_t n = e.last + 1;
            FloatArray xs, ys;
            // Points take the slots 1 to n, and a closed polyline repeats the first in slot n + 1.
            // A closed triangle has last = 2 and n = 3, so slot 4 gets the point of slot 1.
            xs.ReDim(0, closed ? n + 1 : n);
            ys.ReDim(0, closed ? n + 1 : n);
            for (int32_t i = 0; i < n; ++i) transformed(DrawnPointIndex(e, i), xs[i + 1], ys[i + 1]);
            if (closed) {
                xs[n + 1] = xs[1];
                ys[n + 1] = ys[1];
            }
            if (e.kind == kDxfSolid) {
                drawn = m_svg.AddPolygon(xs, ys, colour, colour, 0, "", "");
            } else {
                // A width counts only if both ends have one, and then as their mean: 2 and 4 give
                // 3, while 0 and 4 give 0.
                const float width = e.startWidth != 0.0f && e.endWidth != 0.0f
                                        ? ToSingle((static_cast<double>(e.startWidth) + e.endWidth) / 2.0)
                                        : 0.0f;
                drawn = m_svg.AddPolyLine(xs, ys, colour, RoundToInt16(width), "", "");
            }
            break;
        }
        case kDxfText: {
            transformed(0, x, y);
            float size = m_math.TransformR(e.size, transform);
            const float angle = m_math.TransformAngle(e.angle, transform);
            drawn = m_svg.AddText(DecodedText(e.text), x, y, size, angle, colour, 0, "", "");
            break;
        }
        case kDxfCircle:
            transformed(0, x, y);
            drawn = m_svg.AddCircle(x, y, m_math.TransformR(e.size, transform), -1, colour, 0, "", "");
            break;
        case kDxfArc: {
            transformed(0, x, y);
            float start = m_math.TransformAngle(e.angle, transform);
            float end = m_math.TransformAngle(e.endAngle, transform);
            // An arc from 0 to 90 degrees mirrored left to right has its ends at 180 and 90;
            // swapped, they span the quarter from 90 to 180 instead of the other three quarters.
            if (Mirrors(transform)) std::swap(start, end);  // a mirror turns the arc's sense
            drawn = m_svg.AddArc(x, y, m_math.TransformR(e.size, transform), start, end, colour, 0, "", "");
            break;
        }
        case kDxfInsert: {
            FloatMatrix inner;
            if (!BlockTransform(e, transform, inner)) break;
            m_pass->blocks.push_back(&e.insertName);
            DrawEntities(BlockEntities, inner, e.insertName, e.colour);
            m_pass->blocks.pop_back();
            break;
        }
        default:
            break;
        }
        // Counts what m_svg reported as added; an insert itself leaves drawn false, and its
        // records count in their own walk.
        if (drawn) ++m_drawn;
    });
}

}  // namespace qx::dexvelin
