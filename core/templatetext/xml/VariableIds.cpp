/*
 * Turns what a field says into text and hashes that text into a variable ID, so equal common IDs
 * and equal field content give equal IDs. FieldDefinition writes the text, DerivedVariableId joins
 * it to the common ID and hashes both, and MayDeriveVariable tells which fields qualify. Nothing
 * is kept between calls.
 */
#include "core/templatetext/xml/VariableIds.h"

#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/PDynamic.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <typeinfo>

namespace qx {

// The text is hashed, so adding a value, dropping one or changing the order changes the IDs
// derived from it.
std::string FieldDefinition(const PDynamic& field)
{
    // A prompt is one kind whether it keeps its UUID in place or not.
    std::string text = dynamic_cast<const CPrompt*>(&field) != nullptr ? typeid(CPrompt).name() : typeid(field).name();
    // The separator keeps neighbours apart: 1 then 23 gives "|1|23", 12 then 3 gives "|12|3". A
    // null text reads the same as an empty one.
    auto add = [&text](const auto& value) {
        text += '|';
        if constexpr (std::is_convertible_v<decltype(value), const char*>)
            text += value != nullptr ? value : "";
        else
            text += std::to_string(value);
    };
    add(field.GetType());
    add(field.GetMaxLength());
    add(field.GetDefault());
    add(field.GetRepeat());
    if (const auto* serial = dynamic_cast<const CSerial*>(&field)) {
        add(serial->GetStartValue());
        add(serial->GetEndValue());
        add(serial->GetIncrement());
        add(serial->GetLeading());
        add(serial->GetRangeStart());
        add(serial->GetRangeEnd());
        add(serial->GetStopOnEnd());
    } else if (const auto* prompt = dynamic_cast<const CPrompt*>(&field)) {
        add(prompt->GetPromptOnceMode());
        add(prompt->IsBinary());
    } else if (const auto* date = dynamic_cast<const CDate*>(&field)) {
        add(date->GetValue());  // the offsets
        for (int i = 0; i < date->GetItemCount(); ++i)
            add(date->GetItems()[i]);
        // GetNames may return null; such a kind adds only its width.
        for (int kind = 0; kind < 4; ++kind) {
            add(date->GetNameWidth(kind));
            if (const std::vector<std::string>* names = date->GetNames(kind))
                for (const std::string& name : *names)
                    add(name.c_str());
        }
    } else if (const auto* shift = dynamic_cast<const CShift*>(&field)) {
        for (const CShiftCode& code : shift->GetShiftCodes()) {
            add(code.GetWeekday());
            add(code.GetHour());
            add(code.GetMinute());
            add(code.GetText().c_str());
        }
    }
    return text;
}

std::string DerivedVariableId(const std::string& commonId, const PDynamic& field)
{
    // Two 64-bit FNV-1a sums over the ID and the definition, shaped like the
    // tree's other IDs ("a" and a GUID): unique for what the field says.
    const std::string key = commonId + '\n' + FieldDefinition(field);
    auto fnv = [&key](std::uint64_t hash) {
        for (const unsigned char c : key) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
        return hash;
    };
    const std::uint64_t a = fnv(14695981039346656037ULL);
    // The first sum is mixed into the start value of the second, which runs over the same key;
    // together they fill 128 bits.
    const std::uint64_t b = fnv(a ^ 0x9e3779b97f4a7c15ULL);
    char id[40];
    // With a = 1122334455667788 and b = 99aabbccddeeff00 (hex) this gives
    // "a11223344-5566-7788-99aa-bbccddeeff00": 37 characters and the closing zero, which fit the
    // 40 bytes.
    std::snprintf(id, sizeof id, "a%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xffff),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return id;
}

bool MayDeriveVariable(const PDynamic& field) { return dynamic_cast<const CDate*>(&field) != nullptr; }

}  // namespace qx
