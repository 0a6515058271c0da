#pragma once
#include <cstddef>

namespace qx {

// The reallocation STLpIntVector grows its block with (std::realloc by default).
// Tests swap it to simulate memory running out; returns the previous one.
using ReallocFunction = void* (*)(void* block, std::size_t bytes);
ReallocFunction SetVectorRealloc(ReallocFunction fn);
void* VectorRealloc(void* block, std::size_t bytes);

}  // namespace qx
