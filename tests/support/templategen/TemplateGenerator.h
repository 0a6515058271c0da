#pragma once
// Random valid template texts: labels, nameplates, code labels and matrix sheets as a plant
// writes them, built of every statement of the template language (structure and transforms,
// text, geometry, dynamic fields, logos, codes and fills), with nested groups, transforms
// and their resets, matrices with cells, layers, projections, parameters and z offsets.
// Realistic labels dominate; every statement occurs.
//
// Deterministic: the same seed gives the same text on every machine and library (an own
// generator of numbers, integers only, numbers written in the C locale's form). Every
// text builds with CTemplate on the database of MarksDatabase() (tests/support/marks):
// fonts, the logos "lg" and "LOGO1" and parameter levels 1 to 8; a text that does not is a
// fault of the generator. Free of gtest.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qx::test {

// The template of a seed.
std::string GenerateTemplate(std::uint64_t seed);

// The template whose choices the bytes make, one after another (a fuzzer's input); when
// they run out the rest is chosen from a seed made of them.
std::string GenerateTemplate(const std::uint8_t* data, std::size_t size);

}  // namespace qx::test
