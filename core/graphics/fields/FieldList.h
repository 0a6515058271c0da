#pragma once
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>

namespace qx {

// The dynamic fields of a code path, by index. A field knows its index in the
// list; a field whose index lies outside the list is appended, never written
// over another field's entry.

inline PDynamic* FieldAt(const STLpIntVector& fields, int i)
{
    if (i < 0 || i >= fields.Count())
        return nullptr;
    return fields.GetPtrAt<PDynamic>(i);
}

inline void AddField(STLpIntVector& fields, PDynamic* field)
{
    if (field == nullptr)
        return;
    const int index = fields.Count();
    if (fields.Add(field))
        field->SetIndex(index);
}

inline void ReplaceField(STLpIntVector& fields, PDynamic* oldField, PDynamic* newField)
{
    if (newField == nullptr)
        return;
    const int index = oldField != nullptr ? oldField->GetIndex() : -1;
    if (index < 0 || index >= fields.Count()) {
        AddField(fields, newField);
        return;
    }
    newField->SetIndex(index);
    *fields.GetAt(index) = reinterpret_cast<intptr_t>(newField);
}

}  // namespace qx
