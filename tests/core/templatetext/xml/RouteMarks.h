/*
 * Turns a template text into plain comparable values and words the first difference between two
 * such results. BuildRouteMarks builds the text, measures each path on a device of its own and
 * copies the values out, so the result no longer needs the template. CompareRouteMarks pairs the
 * records of both sides through SameMark and phrases a mismatch with Describe. The order of its
 * arguments matters for the messages: first the text given, then the text after the route.
 */
#pragma once
// What a template marks, as CTemplate::Build lays it out: each path record's
// box, item kind, parameter, second parameter, z offset, repeat count and
// layer sequence, and the data of every field and code. Two texts mark the
// same when their records match as multisets (boxes within 1 µm) and the data
// is the same. No test framework: the fuzz target shares it.
#include "core/devices/CInfoDC.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/PParameter.h"
#include "core/templatetext/CTemplate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qx::test {

struct RouteMark {
    int kind = 0;
    std::int32_t box[4] = {};  // 0.0001 mm; all 0 for a record that draws nothing
    std::string parameter, second;
    int z = 0, repeat = 0, sequence = 0;
};

struct RouteMarks {
    // Stays false when CTemplate refuses the text; records and data are then empty.
    bool built = false;
    std::vector<RouteMark> records;
    std::vector<std::string> data;  // each field's text with its path's kind, sorted
};

inline std::string ParameterText(const ParamRef& ref)
{
    // The dash keeps "no parameter" apart from index 0, which gives "0". What is neither none nor
    // an index becomes "object", so which object it is does not enter the comparison.
    if (ref.IsNone())
        return "-";
    if (ref.IsIndex())
        return std::to_string(ref.GetIndex());
    return "object";
}

inline RouteMarks BuildRouteMarks(CPerDatabase& db, const std::string& text)
{
    RouteMarks marks;
    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    if (!t.Build(true))
        return marks;
    marks.built = true;
    if (t.GetPathList() != nullptr) {
        const CTransMatrix identity;
        for (const auto& path : *t.GetPathList()) {
            if (!path || path->GetItem() == nullptr)
                continue;
            RouteMark mark;
            mark.kind = static_cast<int>(path->GetItem()->GetKind());
            // A new device for each path, so that the extent is that of this record alone.
            CInfoDC device(false);
            path->DrawOnce(&device, &identity, true, true);
            std::int32_t x0, y0, x1, y1;
            device.GetExtent(x0, y0, x1, y1);
            // An inverted extent means that nothing was drawn; the box then keeps its zeros.
            if (x0 <= x1 && y0 <= y1) {
                mark.box[0] = x0;
                mark.box[1] = y0;
                mark.box[2] = x1;
                mark.box[3] = y1;
            }
            mark.parameter = ParameterText(path->GetParameter());
            mark.second = ParameterText(path->GetSecondParameter());
            mark.z = path->GetZOffset();
            mark.repeat = path->GetRepeatCount();
            mark.sequence = path->GetLayerSequence();
            marks.records.push_back(mark);
        }
    }
    if (t.GetDynamicList() != nullptr)
        for (const auto& field : *t.GetDynamicList()) {
            if (!field)
                continue;
            const char* display = field->GetDisplayText();
            const PDrawingPath* path = field->GetDrawingPath();
            // The path kind in front keeps equal texts under paths of different kinds apart. A
            // field without a path gets -1, a null display text counts as empty.
            marks.data.push_back(std::to_string(path != nullptr ? static_cast<int>(path->GetPathKind()) : -1) + ":" +
                                 (display != nullptr ? display : ""));
        }
    // CompareRouteMarks compares data element by element, so both sides need the same order.
    std::sort(marks.data.begin(), marks.data.end());
    t.Release();
    return marks;
}

inline bool SameMark(const RouteMark& a, const RouteMark& b)
{
    // Each edge is compared by itself, limit included: 100000 and 100010 match, 100011 does not.
    for (int k = 0; k < 4; ++k)
        if (std::abs(a.box[k] - b.box[k]) > 10)
            return false;
    return std::tie(a.kind, a.parameter, a.second, a.z, a.repeat, a.sequence) ==
           std::tie(b.kind, b.parameter, b.second, b.z, b.repeat, b.sequence);
}

inline std::string Describe(const RouteMark& m)
{
    return "kind " + std::to_string(m.kind) + " box " + std::to_string(m.box[0] / 10000.0) + "," +
           std::to_string(m.box[1] / 10000.0) + ".." + std::to_string(m.box[2] / 10000.0) + "," +
           std::to_string(m.box[3] / 10000.0) + " p" + m.parameter + "/" + m.second + " z" + std::to_string(m.z) +
           " r" + std::to_string(m.repeat) + " s" + std::to_string(m.sequence);
}

// "" when b marks what a marks, else the first difference.
inline std::string CompareRouteMarks(const RouteMarks& a, const RouteMarks& b)
{
    if (a.built != b.built)
        return a.built ? "the text after the route does not build" : "the text given does not build";
    // A record of b answers for one record of a only. Two equal records in a against one in b
    // therefore fail at the second.
    std::vector<bool> taken(b.records.size(), false);
    for (const RouteMark& m : a.records) {
        std::size_t j = 0;
        while (j < b.records.size() && (taken[j] || !SameMark(m, b.records[j])))
            ++j;
        if (j == b.records.size()) {
            std::string near;
            for (std::size_t k = 0; k < b.records.size(); ++k)
                if (!taken[k] && b.records[k].kind == m.kind) {
                    // Takes the first free record of that kind in list order; no distance is
                    // measured.
                    near = " (nearest free of its kind: " + Describe(b.records[k]) + ")";
                    break;
                }
            return "record " + Describe(m) + " is marked nowhere after the route" + near;
        }
        taken[j] = true;
    }
    // Every record of a has found its partner here, so what is still free in b is surplus.
    for (std::size_t j = 0; j < b.records.size(); ++j)
        if (!taken[j])
            return "record " + Describe(b.records[j]) + " added by the route";
    if (a.data != b.data) {
        // When the shorter list is a mere beginning of the longer one, no pair differs and the
        // counts below are reported instead.
        for (std::size_t k = 0; k < std::min(a.data.size(), b.data.size()); ++k)
            if (a.data[k] != b.data[k])
                return "data \"" + a.data[k] + "\" became \"" + b.data[k] + "\"";
        return "data: " + std::to_string(a.data.size()) + " fields became " + std::to_string(b.data.size());
    }
    return {};
}

}  // namespace qx::test
