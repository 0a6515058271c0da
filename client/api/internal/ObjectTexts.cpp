/*
 * Turns the colon-separated texts for layers and parameter sets into records. Both parsers split
 * the text into views, read them through Parts, which turns a missing or malformed part into an
 * AutomationError, and walk forward with one running index. They clear the outputs first, build
 * into a local vector and move it out only at the end, so an early return or an exception leaves
 * no half-filled result. Record 0 is a placeholder in both results; real records start at 1 and
 * the count excludes it.
 */
#include "client/api/internal/ObjectTexts.h"

#include <cmath>
#include <string>

#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/NewID.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/engine/AutomationError.h"

namespace qx::client {

namespace {

constexpr int32_t kTextErrTypeMismatch = 13;
constexpr int32_t kTextErrSubscript = 9;

// Bounds-checked access to the parts, raising what the reader would meet past the end.
class Parts {
public:
    Parts(std::vector<std::string_view> parts, const char* source) : m_parts(std::move(parts)), m_source(source) {}
    std::size_t Size() const { return m_parts.size(); }
    std::string_view At(std::size_t index) const {
        if (index >= m_parts.size()) throw AutomationError(kTextErrSubscript, m_source, "Subscript out of range");
        return m_parts[index];
    }
    // Two failures stay distinct here: an index past the end raises 9 from At, while a part that
    // exists but is no number raises 13. Int32 and Int16 add 6 for a number outside their width.
    double Number(std::size_t index) const {
        const auto value = ParseReplyNumber(At(index));
        if (!value) throw AutomationError(kTextErrTypeMismatch, m_source, "Type mismatch");
        return *value;
    }
    int32_t Int32(std::size_t index) const { return ToInt32(Number(index), m_source); }
    int16_t Int16(std::size_t index) const { return ToInt16(Number(index), m_source); }

private:
    std::vector<std::string_view> m_parts;
    const char* m_source;
};

LayerType FreshLayer() {
    LayerType layer;
    layer.ID = NewID();
    layer.iMarkIndex = -1;
    return layer;
}

LayerType DefaultLayer() {
    LayerType layer = FreshLayer();
    layer.strName = "Default Layer";
    layer.lRepeat = 1;
    layer.iVSeq = 1;
    layer.iMSeq = 1;
    layer.bVisible = true;
    layer.bPrint = true;
    layer.iTransparency = 100;
    layer.bActive = true;
    layer.iDefaultIndex = 1;
    return layer;
}

// Parts one layer needs at least: fourteen keywords and values, the colour two more.
constexpr std::size_t kMinPartsPerLayer = 30;

}  // namespace

// Always returns at least one part, and a trailing colon adds an empty one: "a:b:" gives "a", "b"
// and "".
std::vector<std::string_view> SplitAtColons(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        if (colon == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
}

int32_t ParseLayerText(std::string_view text, std::vector<LayerType>& layers, int16_t& count, const char* source) {
    layers.clear();
    count = 0;
    const Parts parts(SplitAtColons(text), source);
    const int32_t n = parts.Int32(0);
    // Whatever follows a zero count is ignored. The resize supplies placeholder record 0, so the
    // default layer lands at index 1 like a parsed one.
    if (n == 0) {
        layers.resize(1);
        layers.push_back(DefaultLayer());
        count = 1;
        return qxcOK;
    }
    const int16_t n16 = ToInt16(n, source);
    if (n16 < 0) throw AutomationError(kErrOverflow, source, "Overflow");
    // Checked before the allocation, so a large count in a short text cannot reserve memory for
    // it. With 61 parts, (61 - 1) / 30 admits at most 2 layers.
    if (static_cast<std::size_t>(n16) > (parts.Size() - 1) / kMinPartsPerLayer)
        throw AutomationError(kTextErrSubscript, source, "Subscript out of range");
    std::vector<LayerType> fresh(static_cast<std::size_t>(n16) + 1);
    std::size_t p = 1;
    for (int16_t i = 1; i <= n16; ++i) {
        LayerType& layer = fresh[static_cast<std::size_t>(i)];
        layer = LayerType{};
        layer.ID = NewID();
        layer.iMarkIndex = -1;
        // The groups may come in any order because each keyword selects its own field. Every case
        // must leave p just past its last value, or the next keyword lookup reads the wrong part.
        for (int group = 0; group < 14; ++group) {
            const int16_t k = LayerSettingIndex(std::string(parts.At(p)));
            if (k < 1) return qxcUnknownPropertyError;
            ++p;
            switch (k) {
                case 1: layer.strName = std::string(parts.At(p)); ++p; break;
                case 2: layer.lRepeat = parts.Int32(p); ++p; break;
                case 3: layer.lDelay = parts.Int32(p); ++p; break;
                case 4:
                case 5: {
                    const int32_t length = parts.Int32(p);
                    ++p;
                    std::string script(parts.At(p));
                    ++p;
                    // A script may itself contain colons, which the split removed, so parts are
                    // joined again until the stated length is reached. Length 5 with "a", "b", "c"
                    // grows from "a" (1) to "a:b" (3) to "a:b:c" (5). A zero or negative length
                    // takes exactly one part.
                    while (script.size() < static_cast<std::size_t>(length < 0 ? 0 : length)) {
                        script += ':';
                        script += parts.At(p);
                        ++p;
                    }
                    (k == 4 ? layer.strStartScript : layer.strEndScript) = std::move(script);
                    break;
                }
                case 6: layer.iVSeq = parts.Int16(p); ++p; break;
                case 7: layer.iMSeq = parts.Int16(p); ++p; break;
                case 8: layer.bVisible = parts.Int16(p) == 1; ++p; break;
                case 9: layer.bPrint = parts.Int16(p) == 1; ++p; break;
                case 10: {
                    // Three components; the sum is kept in 64 bits until it is known to fit.
                    int64_t color = 0;
                    // The first component ends up highest: 1, 2, 3 gives (1 * 256 + 2) * 256 + 3 =
                    // 66051. Checking after each step keeps the next multiplication within 64
                    // bits.
                    for (int c = 0; c < 3; ++c) {
                        color = color * 256 + parts.Int32(p);
                        ++p;
                        if (color > INT32_MAX || color < INT32_MIN) throw AutomationError(kErrOverflow, source, "Overflow");
                    }
                    layer.lColor = static_cast<int32_t>(color);
                    break;
                }
                case 11: layer.iTransparency = parts.Int16(p); ++p; break;
                case 12: layer.bActive = parts.Int16(p) == 1; ++p; break;
                case 13: layer.bLocked = parts.Int16(p) == 1; ++p; break;
                default: layer.iDefaultIndex = parts.Int16(p); ++p; break;
            }
        }
    }
    layers = std::move(fresh);
    count = n16;
    return qxcOK;
}

int32_t ParseParameterSetText(std::string_view text, std::vector<IndexType>& levels, int16_t& count,
                              const char* source) {
    levels.clear();
    count = 0;
    const Parts parts(text.empty() ? std::vector<std::string_view>{} : SplitAtColons(text), source);
    // Halves to even: 18 fields are no level, 54 fields two (and then too few).
    const double n = std::nearbyint(static_cast<double>(parts.Size()) / 36.0);
    const int16_t n16 = ToInt16(n, source);
    if (static_cast<std::size_t>(n16) * 36 > parts.Size() + 36)
        throw AutomationError(kTextErrSubscript, source, "Subscript out of range");
    std::vector<IndexType> fresh(static_cast<std::size_t>(n16) + 1);
    std::size_t k = 0;
    for (int16_t i = 1; i <= n16; ++i) {
        IndexType& level = fresh[static_cast<std::size_t>(i)];
        level.ID = NewID();
        // Steps over the level's first field without checking its text. Within a level, offset 0
        // is that label, 1 the number and 2 to 35 the pairs, so k ends at the next level's label.
        ++k;
        (void)parts.Int16(k);  // the level number must be one; its value is not used
        ++k;
        for (int pair = 0; pair < 17; ++pair) {
            const int16_t property = ParameterSetPropertyIndex(std::string(parts.At(k)));
            if (property < 1) return qxcUnknownPropertyError;
            ++k;
            // The operating mode arrives as a keyword and is translated to its index; the other
            // properties are plain numbers. If a property appears twice, the later value wins.
            level.lParameter[static_cast<std::size_t>(property)] =
                property == qxcOperatingMode ? OperatingModeIndex(std::string(parts.At(k))) : parts.Int32(k);
            ++k;
        }
    }
    levels = std::move(fresh);
    count = n16;
    return qxcOK;
}

}  // namespace qx::client
