/*
 * Converts between the members of a class and their attribute texts, driven by a table of name,
 * kind and address. The kind alone decides which type the untyped address is cast to, so it must
 * match the member's real type. A table owns nothing and is valid only as long as the object it
 * points into. Formatting, parsing and copying each switch over the kinds, so a new kind needs a
 * case in all three.
 */
#include "core/model/internal/FieldTable.h"

#include "core/model/internal/ModelText.h"

#include <cmath>
#include <cstdint>

namespace qx::product {

// Names are compared exactly, including case, and the first match wins if a name is listed twice.
int FindField(const Field* fields, std::size_t count, std::string_view name)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (name == fields[i].name)
            return static_cast<int>(i);
    }
    return -1;
}

// A value of 2.5 becomes "2.500000" as Double6 and "2.50" as Double2, so digits beyond those
// places are lost in the text.
std::string FormatField(const Field& field)
{
    switch (field.kind) {
    case FieldKind::Int:
    case FieldKind::IntRounded:
        return FormatInt(*static_cast<const int32_t*>(field.value));
    case FieldKind::UIntRounded:
        return FormatInt(*static_cast<const uint32_t*>(field.value));
    case FieldKind::Float6:
        return FormatFixed(*static_cast<const float*>(field.value));
    case FieldKind::Double6:
        return FormatFixed(*static_cast<const double*>(field.value));
    case FieldKind::Double2:
        return FormatFixed(*static_cast<const double*>(field.value), 2);
    case FieldKind::FloatShort:
        return FormatShortest(*static_cast<const float*>(field.value));
    case FieldKind::Text:
        return *static_cast<const std::string*>(field.value);
    case FieldKind::TrueFalse:
        return *static_cast<const bool*>(field.value) ? "true" : "false";
    }
    // Reached only when the kind holds none of the listed values.
    return {};
}

bool ParseField(const Field& field, std::string_view text)
{
    switch (field.kind) {
    case FieldKind::Int:
        return ParseInt(text, *static_cast<int32_t*>(field.value));
    case FieldKind::IntRounded:
        return ParseRoundedInt(text, *static_cast<int32_t*>(field.value));
    case FieldKind::UIntRounded: {
        double value = 0;
        if (!ParseDouble(text, value))
            return false;
        // Rounding comes before the range check, so "-0.4" is taken as 0 while "-0.5" rounds to -1
        // and is refused. A double holds every 32-bit integer exactly, so the limit itself is
        // still accepted.
        value = std::round(value);
        if (value < 0 || value > static_cast<double>(UINT32_MAX))
            return false;
        *static_cast<uint32_t*>(field.value) = static_cast<uint32_t>(value);
        return true;
    }
    case FieldKind::Float6:
    case FieldKind::FloatShort: {
        double value = 0;
        // The bound lies just under the largest float, about 3.4028e38, which keeps the conversion
        // below within the range of float.
        if (!ParseDouble(text, value) || std::fabs(value) > 3.4e38)
            return false;
        *static_cast<float*>(field.value) = static_cast<float>(value);
        return true;
    }
    case FieldKind::Double6:
    case FieldKind::Double2:
        return ParseDouble(text, *static_cast<double*>(field.value));
    case FieldKind::Text:
        *static_cast<std::string*>(field.value) = std::string(text);
        return true;
    // The comparison is exact, so "0", "False" and an empty text all store true.
    case FieldKind::TrueFalse:
        *static_cast<bool*>(field.value) = text != "false";
        return true;
    }
    return false;
}

// Only the kind of the source is looked at, so both tables must describe the same field with the
// same type. The value is copied directly and not through its text: a Double2 of 1.234 stays
// 1.234, although its text is "1.23".
void CopyField(const Field& from, const Field& to)
{
    switch (from.kind) {
    case FieldKind::Int:
    case FieldKind::IntRounded:
        *static_cast<int32_t*>(to.value) = *static_cast<const int32_t*>(from.value);
        break;
    case FieldKind::UIntRounded:
        *static_cast<uint32_t*>(to.value) = *static_cast<const uint32_t*>(from.value);
        break;
    case FieldKind::Float6:
    case FieldKind::FloatShort:
        *static_cast<float*>(to.value) = *static_cast<const float*>(from.value);
        break;
    case FieldKind::Double6:
    case FieldKind::Double2:
        *static_cast<double*>(to.value) = *static_cast<const double*>(from.value);
        break;
    case FieldKind::Text:
        *static_cast<std::string*>(to.value) = *static_cast<const std::string*>(from.value);
        break;
    case FieldKind::TrueFalse:
        *static_cast<bool*>(to.value) = *static_cast<const bool*>(from.value);
        break;
    }
}

}  // namespace qx::product
