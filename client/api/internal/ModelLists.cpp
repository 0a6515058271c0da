/*
 * Turns the colon-separated lists of a reply into 1-based vectors. The text is first split into
 * views, the announced count is compared with the number of parts, and only then are entries
 * built. The output vector is emptied at the start and filled only once nothing can fail any more,
 * whereas the count is already set when a later check fails.
 */
#include "client/api/internal/ModelLists.h"

#include <cmath>
#include <string_view>

#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/NewID.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/engine/CEngine.h"

namespace qx::client {

namespace {

// The parts are views into the list, which must outlive them. Empty parts are kept: "a::b" gives
// three, and an empty list gives one empty part.
std::vector<std::string_view> SplitParts(std::string_view list) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = list.find(':', from);
        if (colon == std::string_view::npos) {
            parts.push_back(list.substr(from));
            return parts;
        }
        parts.push_back(list.substr(from, colon - from));
        from = colon + 1;
    }
}

// A whole number within 16 bits, as the list counts and prompt lengths are.
bool ParseShort(std::string_view text, int16_t& value) {
    // On failure the value is left untouched. The last test refuses fractions such as 2.5, and
    // also NaN, which is unequal even to itself.
    const std::optional<double> number = ParseReplyNumber(text);
    // Range first: converting a double beyond the integer's range is undefined.
    if (!number || *number < -32768.0 || *number > 32767.0 || *number != std::trunc(*number)) return false;
    value = static_cast<int16_t>(*number);
    return true;
}

}  // namespace

int32_t ParseListCount(const std::string& text, int16_t& count) {
    return ParseShort(text, count) ? protOK : protNonNumericErrorCode;
}

int32_t ParseNameList(const std::string& countText, const std::string& list, std::vector<std::string>& names,
                      int16_t& count) {
    names.clear();
    if (ParseListCount(countText, count) != protOK) return protNonNumericErrorCode;
    // Zero and negative counts succeed with a fully empty vector, without even the unused element
    // 0.
    if (count <= 0) return protOK;
    const std::vector<std::string_view> parts = SplitParts(list);
    // Surplus parts are ignored: count 2 with "a:b:c" gives a and b, while count 2 with "a" fails.
    if (parts.size() < static_cast<std::size_t>(count)) return protMissingCharacters;
    names.reserve(static_cast<std::size_t>(count) + 1);
    names.emplace_back();
    for (int16_t j = 0; j < count; ++j) names.emplace_back(parts[static_cast<std::size_t>(j)]);
    return protOK;
}

int32_t ParseVarList(const std::string& countText, const std::string& list, std::vector<varType>& vars,
                     int16_t& count) {
    vars.clear();
    if (ParseListCount(countText, count) != protOK) return protNonNumericErrorCode;
    // Unlike in ParseNameList, a negative count is an error; it also must not reach the cast to
    // size_t below.
    if (count < 0) return qxcWrongValue;
    std::string_view text = list;
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    const std::vector<std::string_view> parts = SplitParts(text);
    // Every variable takes at least three parts: a count beyond that is not backed by the list.
    if (static_cast<std::size_t>(count) > parts.size() / 3) return protMissingCharacters;
    std::size_t at = 0;
    // Hands out the parts in order and returns false at the end. The check above only guarantees
    // three parts per variable, and some take more, so each call has to be tested.
    const auto next = [&](std::string_view& part) {
        if (at >= parts.size()) return false;
        part = parts[at++];
        return true;
    };
    // Filled separately so that a failure halfway leaves vars empty. With count 0 it still holds
    // the unused element 0.
    std::vector<varType> read(static_cast<std::size_t>(count) + 1);
    for (int16_t i = 1; i <= count; ++i) {
        varType& var = read[static_cast<std::size_t>(i)];
        std::string_view type, name, value;
        if (!next(type) || !next(name)) return protMissingCharacters;
        var.ID = NewID();
        var.iType = VarTypeIndex(std::string(type));
        var.strName = std::string(name);
        // A prompt's value may itself contain colons, which the split has cut apart. With length 5
        // and the parts a, b, c the value grows from "a" to "a:b" to "a:b:c" and stops at 5 bytes.
        // A length of zero or less takes exactly one part, and a value that overshoots the length
        // is not trimmed.
        if (var.iType == qxcPromptType) {
            std::string_view lengthText;
            int16_t length = 0;
            if (!next(lengthText)) return protMissingCharacters;
            if (!ParseShort(lengthText, length)) return protNonNumericErrorCode;
            if (!next(value)) return protMissingCharacters;
            var.strValue = std::string(value);
            // The length counts UTF-8 bytes, the unit the server reads prompt texts in.
            while (length > 0 && var.strValue.size() < static_cast<std::size_t>(length)) {
                if (!next(value)) return protMissingCharacters;
                var.strValue += ':';
                var.strValue += value;
            }
        } else {
            if (!next(value)) return protMissingCharacters;
            var.strValue = std::string(value);
            // A serial variable ends after its value; reading a unit for it would swallow the type
            // of the next variable.
            if (var.iType != qxcSerialType) {
                std::string_view unit;
                if (!next(unit)) return protMissingCharacters;
                // An unknown unit does not stop the reading: qxcTypeError is stored as the unit.
                var.iUnit = UnitIndex(std::string(unit));
            }
        }
    }
    vars = std::move(read);
    return protOK;
}

}  // namespace qx::client
