#pragma once
#include <string>

namespace qx::client::LaserXML {

// The fixed sample description of a laser shown in the root view: one line of text with an
// XML declaration and a comment. Its values are placeholders, its password obviously not one.
const std::string& SampleLaserDocument();

}  // namespace qx::client::LaserXML
