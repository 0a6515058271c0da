/*
 * Swaps the glyph of one text record, calling SetItem only when the index is valid and the record
 * holds a different glyph so far.
 */
#include "core/graphics/fields/internal/FieldGlyphs.h"

#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

bool qx::PointRecordAt(STLpIntVector* records, int index, PPolygroup* glyph, float& change)
{
    if (records == nullptr || index < 0 || index >= records->Count())
        return false;
    PPath* record = records->GetPtrAt<PPath>(index);
    if (record == nullptr || record->GetItem() == glyph)
        return false;
    change += record->SetItem(glyph);
    return true;
}
