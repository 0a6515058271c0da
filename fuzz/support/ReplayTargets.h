// The fuzz targets linked into a replay program, by name; the table is written by the build
// (qx_add_fuzz_replays in cmake/QxTargets.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx::fuzz {

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t* data, std::size_t size);
    // Only some targets have a start-up step: null for the others.
    int (*initialize)(int* argc, char*** argv);
};

// Ends with an entry whose name is null.
extern const ReplayTarget kReplayTargets[];

}  // namespace qx::fuzz
