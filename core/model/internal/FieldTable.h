#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Attribute tables of the product and head classes: each named attribute is one
// member of a plain type with one text form. Get and Set go through the table, so
// the attribute texts, the records and Assign agree by construction.

namespace qx::product {

enum class FieldKind {
    Int,          // int32_t, decimal
    IntRounded,   // int32_t, decimal out; any decimal number in, rounded
    UIntRounded,  // uint32_t, decimal out; any non-negative number in, rounded
    Float6,       // float, "%f"
    Double6,      // double, "%f"
    Double2,      // double, "%.2f"
    FloatShort,   // float, shortest text that reads back the same
    Text,         // std::string
    TrueFalse,    // bool, "true"/"false" out; "false" is false, any other text true
};

struct Field {
    const char* name;
    FieldKind kind;
    void* value;
};

// Index of the name in the table, or -1.
int FindField(const Field* fields, std::size_t count, std::string_view name);
std::string FormatField(const Field& field);
// False (value unchanged) when the text is not of the field's form.
bool ParseField(const Field& field, std::string_view text);
// Copies the value of one field into the same field of another table.
void CopyField(const Field& from, const Field& to);

template <std::size_t N>
using FieldTable = std::array<Field, N>;

template <std::size_t N>
bool GetTableAttribute(const FieldTable<N>& fields, std::string_view name, std::string& out)
{
    int i = FindField(fields.data(), N, name);
    if (i < 0)
        return false;
    out = FormatField(fields[i]);
    return true;
}

// 1 set, 0 refused (value unchanged), -1 not a name of the table.
template <std::size_t N>
int SetTableAttribute(const FieldTable<N>& fields, std::string_view name, const char* text)
{
    int i = FindField(fields.data(), N, name);
    if (i < 0)
        return -1;
    return text && ParseField(fields[i], text) ? 1 : 0;
}

template <std::size_t N>
void CopyTable(const FieldTable<N>& from, const FieldTable<N>& to)
{
    for (std::size_t i = 0; i < N; ++i)
        CopyField(from[i], to[i]);
}

// Name and text of every field, in table order, appended to out.
template <std::size_t N, class List>
void AppendTable(const FieldTable<N>& fields, List& out)
{
    for (const Field& field : fields)
        out.emplace_back(field.name, FormatField(field));
}

}  // namespace qx::product
