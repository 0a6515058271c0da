#pragma once
// Random valid template texts for the routes through the data tree: the forms a plant writes
// (free lines, blocks with anchors and field widths, ring texts, dynamic fields in texts and
// codes, shapes, logos, codes, fills, parameters, z offsets, layers, transforms, matrices)
// mixed at random, and now and then a form the data tree has no element for. Every text
// builds with CTemplate on a database holding the objects of AddMarksObjects
// (tests/support/marks). Deterministic: one seed, one text on every machine (integers
// only, numbers in the C locale's form). Free of gtest, so that fuzz targets use it too.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qx::test {

std::string GenerateRouteTemplate(std::uint64_t seed);

// The template whose choices the bytes make, one after another; when they run out the rest
// comes from a seed made of them.
std::string GenerateRouteTemplate(const std::uint8_t* data, std::size_t size);

}  // namespace qx::test
