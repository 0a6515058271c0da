// The DXF reader: cuts the text into groups (a code line and a value line) and turns them,
// by a small state machine, into the record tables of DxfConversion.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/DxfLineSource.h"
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

// Reader states besides the record kinds.
constexpr int16_t kAfterExtMin = 25;
constexpr int16_t kAfterExtMax = 26;
// The colour number of a record that takes the colour of its layer; store puts the layer's number
// in its place.
constexpr int16_t kByLayer = 256;
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

float NumberOf(std::string_view value) { return ToSingle(ReadNumber(value)); }

// Code-0 keywords of the ENTITIES and BLOCKS sections that this reader takes (or that only
// frame what it takes). Every other entity there is counted as not drawn, except the
// attribute definitions of blocks and paper-space viewports, which a CAD program does not
// show as geometry either.
bool IsDrawnOrFrame(std::string_view value) {
    static constexpr std::string_view kTaken[] = {
        "LINE",   "SOLID",  "TEXT",   "CIRCLE", "ARC",    "INSERT", "DIMENSION", "POLYLINE", "SPLINE",
        "VERTEX", "SEQEND", "BLOCK",  "ENDBLK", "ENDSEC", "EOF",    "ATTDEF",    "VIEWPORT"};
    for (std::string_view taken : kTaken)
        if (value == taken) return true;
    return false;
}

}  // namespace

// The reader's working state: the record under way and where the reader stands.
struct DxfConversion::Reader {
    // The kind of the record under way, or one of the two extents states. With kDxfNone no group
    // fills the record.
    int16_t state = kDxfNone;
    int32_t counter = -1;  // index of the last point read; -1: none yet
    std::vector<DxfPoint> points;
    DxfEntity record;
    bool has41 = false;
    bool has42 = false;
    int32_t dimensionPoint = -1;  // index of a DIMENSION's group 12 point
    std::string currentBlock;
    bool duplicateBlock = false;  // records of a second block of one name are dropped
    bool attributes = false;      // an INSERT's ATTRIB entities follow, up to SEQEND
    bool inAttribute = false;     // inside one of them: its groups are not the insert's
    std::string headerVariable;
    std::string section;           // the name of the section read now
    bool sectionNamePending = false;  // "0 SECTION" read, its "2 <name>" not yet

    // Leaves currentBlock and the attribute flags alone, as they outlive a single record.
    void ResetRecord(int16_t colour) {
        record = DxfEntity{};
        record.colour = colour;
        has41 = has42 = false;
        dimensionPoint = -1;
        counter = -1;
        points.clear();
    }
    // The last point is asked for with counter, so a y group without an x group before it raises
    // an error through the index -1.
    DxfPoint& Point(int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= points.size()) ThrowSubscriptOutOfRange();
        return points[static_cast<std::size_t>(index)];
    }
    DxfPoint& AppendPoint() {
        ++counter;
        if (static_cast<std::size_t>(counter) >= points.size()) points.resize(static_cast<std::size_t>(counter) + 1);
        return points[static_cast<std::size_t>(counter)];
    }
};

void DxfConversion::ReadDxfFile(const std::string& path) {
    DxfLineSource source = DxfLineSource::OpenFile(path);
    ReadDxf(source);
}

void DxfConversion::ReadDxfText(std::string_view text) {
    DxfLineSource source(text);
    ReadDxf(source);
}

bool DxfConversion::ReadGroupPair(DxfLineSource& source, int16_t& code, std::string_view& value) {
    std::string_view line;
    // The end of the text is normal only here, before a code line; a code without its value raises
    // an error.
    if (!source.NextLine(line)) return false;
    if (source.LineNumber() == 1 && line.substr(0, kBinarySentinel.size()) == kBinarySentinel)
        throw RuntimeError(ErrorCode::InvalidCall, "Binary DXF files are not supported");
    // The code is turned into a number before the value is read, as the next NextLine call ends
    // the validity of line.
    code = RoundToInt16(ReadNumber(line));
    if (!source.NextLine(value)) throw RuntimeError(ErrorCode::InputPastEnd);
    return true;
}

void DxfConversion::ReadDxf(DxfLineSource& source) {
    Reader r;
    r.points.reserve(51);
    int16_t code = 0;
    std::string_view value;
    std::optional<std::pair<int16_t, std::string>> pending;  // a group handed back
    std::string pendingValue;
    auto next = [&]() -> bool {
        if (pending) {
            code = pending->first;
            pendingValue = std::move(pending->second);
            value = pendingValue;
            pending.reset();
            return true;
        }
        return ReadGroupPair(source, code, value);
    };

    auto store = [&](bool atEnd) {
        // Files a record only if it has a point. An INSERT with attributes waits until SEQEND has
        // cleared the flag; at the end of the text it is stored anyway. If nothing can be stored,
        // the record and the state stay as they are.
        const bool storable = r.state != kDxfNone && r.state != kDxfBlock && r.state != kDxfLayer &&
                              r.counter >= 0 && (atEnd || !r.attributes);
        if (!storable) return;
        if (r.state != kAfterExtMin && r.state != kAfterExtMax) {  // a lone "$EXTMIN" stores nothing
            DxfEntity entity = std::move(r.record);
            entity.kind = r.state;
            // Resolved now, from the layers read so far; a layer not in the table gives 0.
            if (entity.colour == kByLayer) entity.colour = static_cast<int16_t>(GetDxfLayerColor(entity.layer));
            // counter is the index of the last point, so 3 means four points. They are copied,
            // which lets r.points keep its storage for the next record.
            entity.points.assign(r.points.begin(), r.points.begin() + r.counter + 1);
            entity.last = r.counter;
            if (entity.kind == kDxfInsert && !entity.dimension) {
                if (!r.has41) entity.scaleX = 1.0f;
                if (!r.has42) entity.scaleY = 1.0f;
            }
            if (entity.dimension && r.dimensionPoint >= 0) entity.dimensionInsert = r.Point(r.dimensionPoint);
            if (!r.duplicateBlock) StoreEntity(std::move(entity), r.currentBlock);
        }
        r.ResetRecord(kByLayer);
        r.state = kDxfNone;
    };

    auto begin = [&](int16_t state) {
        r.ResetRecord(kByLayer);
        r.state = state;
    };

    try {
        while (next()) {
            if (code == 0 && value == "EOF") {
                store(true);
                return;
            }
            if (code == 9) {
                r.headerVariable.assign(value);
                if (value == "$EXTMIN") {
                    // The two header variables share r.points: the corner of $EXTMIN becomes point
                    // 0 and that of $EXTMAX point 1, which is why $EXTMAX clears nothing.
                    r.counter = -1;
                    r.points.clear();
                    r.state = kAfterExtMin;
                    continue;
                }
                if (value == "$EXTMAX") {
                    r.state = kAfterExtMax;
                    continue;
                }
            } else if (code == 1 && r.headerVariable == "$ACADVER") {
                AcadVersion.assign(value);
            } else if (code == 3 && r.headerVariable == "$DWGCODEPAGE") {
                CodePage.assign(value);
            }

            if (r.sectionNamePending) {
                // The flag lasts for one group, so a later code 2 can't be taken for the section's
                // name.
                r.sectionNamePending = false;
                if (code == 2) r.section.assign(value);
            }
            if (code == 0) {
                if (value == "SECTION") {
                    r.sectionNamePending = true;
                    r.section.clear();
                } else if ((r.section == "ENTITIES" || r.section == "BLOCKS") && !IsDrawnOrFrame(value)) {
                    // Also an insert's ATTRIB texts: they are not drawn.
                    ++Skipped[std::string(value)];
                }
                // Ends the header variable, so that a code 1 or 3 of a later record doesn't
                // overwrite AcadVersion or CodePage.
                r.headerVariable.clear();
                r.inAttribute = false;
                const bool seqend = value == "SEQEND";
                // Must come before store, which holds an INSERT back as long as the flag is set.
                if (seqend) r.attributes = false;
                if (r.state == kDxfLayer) {
                    // A layer is complete only when the next code 0 arrives. It goes into the
                    // layer table and not through store, which takes records with points.
                    AddDxfLayer(r.record.layer, r.record.colour);
                    r.record.colour = 0;
                    r.record.layer.clear();
                } else if (value != "VERTEX") {
                    store(false);
                }

                if (value == "LINE") begin(kDxfLine);
                else if (value == "SOLID") begin(kDxfSolid);
                else if (value == "TEXT") begin(kDxfText);
                else if (value == "CIRCLE") begin(kDxfCircle);
                else if (value == "ARC") begin(kDxfArc);
                else if (value == "INSERT" || value == "DIMENSION") {
                    begin(kDxfInsert);
                    r.record.dimension = value == "DIMENSION";
                } else if (value == "LAYER") {
                    begin(kDxfLayer);
                    r.record.colour = 0;
                } else if (value == "BLOCK") {
                    begin(kDxfBlock);
                } else if (value == "ENDBLK") {
                    // store has already run above with the block's name still set, so the last
                    // record lands in the block.
                    r.currentBlock.clear();
                    r.duplicateBlock = false;
                    r.state = kDxfNone;
                } else if (value == "POLYLINE" || value == "SPLINE") {
                    const bool spline = value == "SPLINE";
                    begin(kDxfPolyline);
                    // A SPLINE holds its own points: control points (10/20) and fit points
                    // (11/21, on the curve); its 40 and 41 are knots and weights.
                    std::vector<DxfPoint> control, fit;
                    // Header groups up to the next entity; only a VERTEX is taken here, so
                    // that its point groups follow. Any other entity goes back to the loop.
                    while (next()) {
                        if (code == 0) {
                            // Copied, since value is only a view. The outer loop then treats the
                            // group as newly read, and so stores the spline just gathered.
                            if (value != "VERTEX") pending.emplace(code, std::string(value));
                            break;
                        }
                        // The point groups of a POLYLINE header match none of the branches here,
                        // so they don't become a first vertex.
                        if (spline && (code == 10 || code == 11)) {
                            (code == 10 ? control : fit).push_back(DxfPoint{NumberOf(value), 0.0f, 0.0f});
                        } else if (spline && (code == 20 || code == 21)) {
                            std::vector<DxfPoint>& list = code == 20 ? control : fit;
                            // As in the main loop, a y without an x raises an error, while a z
                            // without one is ignored.
                            if (list.empty()) ThrowSubscriptOutOfRange();
                            list.back().y = NumberOf(value);
                        } else if (spline && (code == 30 || code == 31)) {
                            std::vector<DxfPoint>& list = code == 30 ? control : fit;
                            if (!list.empty()) list.back().z = NumberOf(value);
                        } else if (code == 40 && !spline) {
                            r.record.startWidth = NumberOf(value);
                        } else if (code == 41 && !spline) {
                            r.record.endWidth = NumberOf(value);
                        } else if (code == 70) {
                            r.record.flags = RoundToInt16(ReadNumber(value));
                        } else if (code == 8) {
                            r.record.layer.assign(value);
                        } else if (code == 62) {
                            r.record.colour = RoundToInt16(ReadNumber(value));
                        }
                    }
                    r.state = kDxfPolyline;
                    r.counter = -1;
                    // Drawn as lines through its fit points, or else through its control points.
                    const std::vector<DxfPoint>& through = fit.size() >= 2 ? fit : control;
                    // With 4 control points and 2 fit points the line goes through the 2 fit
                    // points; with 1 fit point it goes through the 4 control points. For a
                    // POLYLINE both lists are empty, and its points come from the VERTEX entities
                    // that follow.
                    for (const DxfPoint& point : through) r.AppendPoint() = point;
                } else if (r.attributes && value == "ATTRIB") {
                    r.inAttribute = true;
                } else if (r.state == kDxfBlock) {
                    // Otherwise its 10 and 20 groups would overwrite the block's base point, and a
                    // code 2 would start another block.
                    r.state = kDxfNone;  // an entity this reader skips ends the block header
                }
                continue;
            }
            // Groups of an ATTRIB must not reach the waiting INSERT, whose block name and layer
            // they would overwrite.
            if (r.inAttribute || r.state == kDxfNone || code < 1 || code > 80) continue;

            DxfEntity& rec = r.record;
            if (code == 1) {
                rec.text.assign(value);
            } else if (code == 2) {
                if (r.state == kDxfBlock) {
                    r.currentBlock.assign(value);
                    // Looked up before the name is entered. A repeated block is still appended to
                    // Blocks, so that its base point goes to its own entry through Blocks.back(),
                    // while m_blockIndex keeps pointing to the first one.
                    r.duplicateBlock = m_blockIndex.count(r.currentBlock) != 0;
                    Blocks.push_back(DxfBlock{r.currentBlock, 0.0f, 0.0f});
                    if (!r.duplicateBlock) m_blockIndex.emplace(r.currentBlock, Blocks.size() - 1);
                } else if (r.state == kDxfInsert) {
                    rec.insertName.assign(value);
                } else if (r.state == kDxfLayer) {
                    rec.layer.assign(value);
                }
            } else if (code == 8) {
                rec.layer.assign(value);
            } else if (code >= 10 && code <= 19) {
                if (r.state == kDxfBlock && !Blocks.empty()) {
                    Blocks.back().baseX = NumberOf(value);
                } else {
                    // Each x group opens a new point, whatever its code: 10 and 11 of a LINE
                    // become points 0 and 1, 10 to 13 of a SOLID points 0 to 3. The y and z groups
                    // that follow fill the last one opened.
                    r.AppendPoint().x = NumberOf(value);
                    // Points don't keep their group code, so the index is noted here to find group
                    // 12 again; store copies that point to dimensionInsert.
                    if (code == 12 && rec.dimension) r.dimensionPoint = r.counter;
                }
            } else if (code >= 20 && code <= 29) {
                if (r.state == kDxfBlock && !Blocks.empty()) {
                    Blocks.back().baseY = NumberOf(value);
                } else {
                    r.Point(r.counter).y = NumberOf(value);
                    if (r.state == kAfterExtMax) {
                        // Both corners must have been read; with $EXTMAX alone two zero points are
                        // compared, and the box is rejected.
                        const DxfPoint low = r.counter >= 1 ? r.points[0] : DxfPoint{};
                        const DxfPoint high = r.counter >= 1 ? r.points[1] : DxfPoint{};
                        // Unset header extents (1E+20 / -1E+20, or 0,0 - 0,0) would give an
                        // empty page: only a real box counts, otherwise the drawing is measured.
                        if (high.x > low.x && high.y > low.y) {
                            MinX = low.x;
                            MinY = low.y;
                            MaxX = high.x;
                            MaxY = high.y;
                            ExtentsKnown = true;
                        }
                        r.state = kDxfNone;
                        r.counter = -1;
                    }
                }
            } else if (code >= 30 && code <= 39) {
                if (r.counter != -1) r.Point(r.counter).z = NumberOf(value);
            } else if (code == 40) {
                rec.size = NumberOf(value);
            } else if (code == 41) {
                rec.scaleX = NumberOf(value);
                r.has41 = true;
            } else if (code == 42) {
                rec.scaleY = NumberOf(value);
                r.has42 = true;
            } else if (code == 50) {
                rec.angle = NumberOf(value);
            } else if (code == 51) {
                rec.endAngle = NumberOf(value);
            } else if (code == 62) {
                rec.colour = RoundToInt16(ReadNumber(value));
            } else if (code == 66) {
                // The 66 group of a POLYLINE ends in its header loop above and doesn't set this.
                r.attributes = ReadNumber(value) == 1.0;
            }
        }
        store(true);  // the file ended without "EOF"
    } catch (const RuntimeError& e) {
        // The number is that of the last line read, so for a bad number in a value it names the
        // value line, not the code line.
        throw RuntimeError(e.Code(), e.Description() + " (line " +
                                         std::to_string(source.LineNumber()) + " of the drawing)");
    }
}

// Appends only, so the indexes kept in m_blockRecords stay right. WalkEntities uses them to reach
// the records of one block without searching the whole list.
void DxfConversion::StoreEntity(DxfEntity&& entity, const std::string& currentBlock) {
    if (currentBlock.empty()) {
        Entities.push_back(std::move(entity));
        return;
    }
    entity.block = currentBlock;
    BlockEntities.push_back(std::move(entity));
    m_blockRecords[currentBlock].push_back(BlockEntities.size() - 1);
}

void DxfConversion::AddDxfLayer(const std::string& name, int32_t colour) {
    // The first definition of a name wins; later ones are dropped without an error.
    if (m_layerIndex.count(name) != 0) return;
    Layers.push_back(DxfLayer{name, -1, colour});
    m_layerIndex.emplace(name, Layers.size() - 1);
}

int32_t DxfConversion::GetDxfLayerColor(const std::string& name) const {
    const auto found = m_layerIndex.find(name);
    return found == m_layerIndex.end() ? 0 : Layers[found->second].colour;
}

void DxfConversion::GetBlockBase(const std::string& name, float& baseX, float& baseY,
                                 bool& found) const {
    const auto it = m_blockIndex.find(name);
    found = it != m_blockIndex.end();
    // For an unknown name baseX and baseY keep the caller's values, so found must be looked at
    // first.
    if (!found) return;
    baseX = Blocks[it->second].baseX;
    baseY = Blocks[it->second].baseY;
}

}  // namespace qx::dexvelin
