# Files that cannot share a unity batch with the other files of their target: each defines
# a name of its own (in an anonymous namespace or static) that a neighbour defines too, or
# calls one that a neighbour's using-directive makes ambiguous. By file name, sorted;
# found by compiling each target as one batch (docs/build.md). Replacements of the global
# operator new/delete stay alone too: gcc sees them meet inlined standard code otherwise
# (AllocationCounter.cpp, AllocationHook.cpp, DexvelinBench.cpp, ReaderAllocationTest.cpp:
# each counts its program's allocations).
# OutlineOffsetTest.cpp (Boost.Geometry's buffer) stays alone: beside the other Boost.Geometry
# test of its target gcc reports false uninitialised values inside Boost at -O1.
# No file under core/ is left here: each of its libraries compiles as one batch.
set(QX_UNITY_EXCLUDED
  AllocationCounter.cpp
  AllocationHook.cpp
  DexvelinBench.cpp
  OutlineOffsetTest.cpp
  ReaderAllocationTest.cpp
)
