#pragma once
// Small texts and numbers of the mark control, all in the C locale's form.
#include <string>
#include <string_view>

struct CTransMatrix;
class PHead;

bool EqualsNoCase(std::string_view a, std::string_view b);
// A decimal integer, the whole text consumed.
bool ParseInt(std::string_view text, int& value);
// A number in the C locale's form, the whole text consumed.
bool ParseDouble(std::string_view text, double& value);
// "%g".
std::string FormatG(double value);
// The head's placement: scale, then rotation, then translation.
CTransMatrix HeadMatrix(const PHead& head);
