#pragma once
#include <string_view>

namespace qx::model {

// The values of the first level of the parameter set "Paper" a controller and a new database
// are delivered with, as set attributes (names of PParameter::kValueNames, C-locale numbers).
// What they leave out keeps the parameter class's defaults. They are a plant's starting
// values, not the class's: fill lines spaced near the spot of the delivered fibre laser
// (50 µm instead of 10 µm, which filled a small label's codes with some million marking words
// and seconds of streaming), and the laser's default pulse frequency (docs/parameters.md).
struct DeliveredValue {
    std::string_view name;
    std::string_view value;
};

inline constexpr std::string_view kDeliveredParameterSetName = "Paper";

inline constexpr DeliveredValue kDeliveredPaperLevel[] = {
    {"LineWidth", "50"},
    {"LineOverlap", "1000"},
    {"LaserFrequency", "20000"},
};

}  // namespace qx::model
