#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qx::test {

// What libzint makes of some data: module rows (1 = dark) or its error.
struct ZintSymbol {
    int error = 0;            // libzint's return code; >= 5 is an error
    std::string errorText;
    std::vector<std::vector<int>> rows;
    int width = 0;            // modules per row
};

// Encodes with libzint. `symbology` is a BARCODE_* number; `gs1` selects
// GS1 input mode ("[01]..." bracketed AIs); the options are zint's option_1..3
// (-1 / 0 for the defaults); `primary` is the linear part of a composite.
ZintSymbol ZintEncode(int symbology, std::string_view data, bool gs1 = false, int option1 = -1, int option2 = 0,
                      int option3 = 0, std::string_view primary = {});
// Dark and light runs of one row from the first dark module to the last.
std::vector<int> ZintRowRuns(const ZintSymbol& symbol, int row);

}  // namespace qx::test
