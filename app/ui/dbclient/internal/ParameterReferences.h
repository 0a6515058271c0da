#pragma once
#include <string>

// Parameter references in template texts: "Parameter(" with one index or two separated by
// ',' (blanks allowed around them) and a closing ')'. Anything else after "Parameter(" is
// no reference and is left as it is; a "Parameter(" without a ')' after it ends the scan.

namespace qx::dbclient {

// Every reference made "Parameter(1)".
std::string ResetParameterReferenceText(std::string text);
// Every index of a reference above offset moved by shift (CDatabaseClient::ShiftNumberAbove).
std::string ShiftParameterReferenceText(std::string text, int offset, int shift);

}  // namespace qx::dbclient
