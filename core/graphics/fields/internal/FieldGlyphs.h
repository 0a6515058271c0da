#pragma once

class PPath;
class PPolygroup;
class STLpIntVector;

namespace qx {

// Points record `index` of `records` at `glyph` (null: no glyph). Adds the change
// of aspect to `change` and returns true when the record changed; a missing
// record or one that owns its item stays as it is.
bool PointRecordAt(STLpIntVector* records, int index, PPolygroup* glyph, float& change);

}  // namespace qx
