#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/pages/MarkingFieldMath.h"

// The marking head page's rules without its window: the edits' clamps, the texts of the
// head's attributes, and which component files the catalogues accept.

namespace qx::config {

// A placement edit's text after leaving it: letters become the neutral value, a number
// outside the range its bound, each written "%.1f"; none when the text stands.
std::optional<std::string> ClampedEditText(std::string_view text, double minimum, double maximum, double neutral);

// A number as an edit shows it, "%.<decimals>f", without the sign of a value that rounds
// to zero: "0.00", never "-0.00".
std::string ShownNumber(double value, int decimals);

// The actual working distance as shown: "%.0f" within 0.01 of a whole number, else five
// decimals.
std::string WorkingDistanceText(double distance);

// "x=%f,y=%f" and back (both numbers must parse).
std::string FormatXY(double x, double y);
bool ParseXY(std::string_view text, double& x, double& y);
// "x1=%f,x2=%f,y1=%f,y2=%f" and back (all four must parse).
std::string FormatRect(const FieldRect& rect);
bool ParseRect(std::string_view text, FieldRect& rect);

// An edit's whole text as a number in the C locale's form (blanks around it and a '+'
// allowed); false for anything else.
bool ParseEditNumber(std::string_view text, double& value);

// The file name between the last '/' or '\' and the last '.'.
std::string ComponentBaseName(std::string_view path);

// A head-type file is accepted when the allowed text is empty, the file has no product
// number, or its product number occurs in the allowed text.
bool IsHeadTypeAllowed(std::string_view allowedHeads, const std::optional<std::string>& productNumber);

// The names of the controller's answer to "dir:": its first field the count, then the
// names. An answer beginning with "0" names none; the count never makes more names than
// the answer holds.
std::vector<std::string> ParseDirAnswer(std::string_view answer);

// The lens request for one name of the "comps" folder.
std::string ReadLensFileCommand(std::string_view name);
inline constexpr const char* kDirLensesCommand = "dir:./comps:*.obj:";

}  // namespace qx::config
