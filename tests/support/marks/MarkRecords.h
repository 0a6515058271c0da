#pragma once
// What a template text marks, record by record, and the comparison of two such lists: the
// measure by which a text that went through the editor (or any other route) is the same
// template as before. Free of gtest, so that fuzz targets use it too.
//
//   Marks given = BuildMarks(db, text);
//   Marks after = BuildMarks(db, stored);
//   std::string report = CompareMarks(given, after);  // empty: they mark the same
//
// A record is one path record of CTemplate::Build. Two texts mark the same when their
// records match as multisets: each record of one has its own record of the other whose box
// lies within 1 micrometre (kBoxTolerance) each way and whose every other attribute is equal.
// A text that does not build is a result of its own (refused, with the reader's error); two
// refused texts are no match either.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CPerDatabase;

namespace qx::test {

// 0.0001 mm: 1 micrometre.
inline constexpr std::int32_t kBoxTolerance = 10;

// The moment every build reads (Monday 10 June 2024, 12:25:30 UTC, seconds since the epoch).
// A route that lays out fields itself (the editor measures a date's text) runs at it too,
// with qx::ScopedFixedClock, or its layout depends on the day it runs.
inline constexpr std::int64_t kMarksClock = 1718022330;

struct MarkRecord {
    // What the record draws alone on a measuring device (0.0001 mm: left, bottom, right,
    // top); `drawn` false when it draws nothing (a glyph behind a NUL byte): such a record
    // still counts.
    std::array<std::int32_t, 4> box{};
    bool drawn = false;
    // The graphic item's class ("CPolygroup", "CGraphObject", "CIDMatrix", ...; "none"
    // without an item).
    std::string kind;
    // "index 3", "none", or "object CNdYAGParameter(...)" with the object's values.
    std::string parameter;
    std::string secondParameter;
    std::int32_t zOffset = 0;
    std::int32_t repeatCount = 0;
    std::int32_t layerSequence = 0;
    // What the record stands for beyond its shape: a glyph's character and font (and the
    // definition of the dynamic field it belongs to), a code's kind and the data it
    // encodes (with its fields' definitions), a logo's name; empty for plain geometry.
    std::string data;
    // The fill and outline parameters in force (FILLPARAM, BMPPARAM) as they act on the item:
    // a shape's outline and fill values, a 2-D code's or bitmap's pixel values; empty for
    // items that take none. A shape without any has those of the defaults with the fill
    // switched off; the values of the fill lines are left out while the fill is off.
    std::string fill;
    // The record lies in a switched-off matrix cell: it is not marked.
    bool cellOff = false;
    // Where it comes from, for the report only (never compared): the text of its line or
    // field, the code it belongs to.
    std::string where;
};

struct Marks {
    bool built = false;
    // The reader's error when the text does not build ("error 8 at line 1, column 12").
    std::string error;
    std::vector<MarkRecord> records;
};

// Builds the text with CTemplate on the database (the clock stands still meanwhile, so
// that dates and times read the same in every build) and extracts each record; its box is
// what it draws alone, with its own fill parameters and projection. Layer
// definitions (records without an item outside every line and code) are left out: they
// mark nothing, and their values are every record's of that layer.
Marks BuildMarks(CPerDatabase& database, const std::string& text);

// The attributes a change may concern; the categories of a comparison.
inline constexpr const char* kChangeBox = "box";
inline constexpr const char* kChangeKind = "kind";
inline constexpr const char* kChangeParameter = "parameter";
inline constexpr const char* kChangeSecondParameter = "second parameter";
inline constexpr const char* kChangeZOffset = "z offset";
inline constexpr const char* kChangeRepeat = "repeat count";
inline constexpr const char* kChangeLayerSequence = "layer sequence";
inline constexpr const char* kChangeData = "data";
inline constexpr const char* kChangeFill = "fill";
inline constexpr const char* kChangeCell = "cell";
inline constexpr const char* kChangeLost = "lost";
inline constexpr const char* kChangeAdded = "added";
inline constexpr const char* kChangeRefused = "refused";

struct MarksDiff {
    // The categories above that occur; empty when both mark the same.
    std::set<std::string> categories;
    // One line per finding: records lost, added, changed (which attribute, old -> new),
    // at most maxLines of them and then a count of the rest; empty when the same.
    std::string report;
};

// `given` against `after`: refused on either side, then the records matched.
MarksDiff DiffMarks(const Marks& given, const Marks& after, int maxLines = 12);
// The report alone: empty when both mark the same.
std::string CompareMarks(const Marks& given, const Marks& after);

// One record in a line (for reports and tests).
std::string DescribeRecord(const MarkRecord& record);

}  // namespace qx::test
