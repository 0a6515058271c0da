#pragma once
#include "core/persist/STLpIntVector.h"

namespace qx {

// SplitLoops for a closed outline (its last point a copy of its first): the loops
// the plain search gives, in its order and bit for bit, without searching every
// loop afresh. Takes the list.
//
// The plain search takes, in the loop at hand, the first edge a (in list order)
// that crosses ('S' of ClassifySegments, a's ends first) an edge b that is not its
// neighbour, with the last such b, and splits the loop there into
// x, b + 1, ..., a, x and x, a + 1, ..., b, x (x the crossing point), the first of
// them searched next. Here every point keeps an order key, so that a loop's list
// order is the order of its keys counted round from its first point's, and the
// pairs of edges that cross in either direction are known per loop: a search
// only weighs those pairs, and a split finds the pairs of its four new edges
// among the box partners of the two edges it cut.
void SplitClosedLoops(STLpIntVector* list, STLpIntVector& result, bool keepPositive);

}  // namespace qx
