#pragma once
#include "core/persist/STLpIntVector.h"

namespace qx {

// Cuts the crossings out of a closed outline (point list ending on its first
// point) until none is left. The crossing taken next is always the first edge a
// (in list order) that crosses ('S' of ClassifySegments) an edge b at least gap
// edges further on, with the last such b; at that crossing the smaller part is
// dropped. The list's first edge is not tested against the closing edge, which
// ends where it starts.
// Takes the list and returns the result (the same list when nothing crosses).
STLpIntVector* CutCrossings(STLpIntVector* list, int gap);

}  // namespace qx
