#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Text pieces of the SVG writers, in the C locale's form whatever the process
// locale says.
namespace qx::devices {

// Decimal integer ("%d").
void AppendInt(std::string& out, int64_t value);
// Four decimals ("%.4f").
void AppendFixed4(std::string& out, double value);
// UTF-8 text as an attribute value: the characters XML reserves as entities,
// everything beyond ASCII (and tab, line feed, carriage return) as numeric
// references, so that the file is plain ASCII and true to any declared encoding.
// Characters XML cannot carry and broken UTF-8 become U+FFFD.
void AppendAttributeText(std::string& out, std::string_view utf8);

}  // namespace qx::devices
