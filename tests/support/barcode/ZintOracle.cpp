/*
 * Encodes data with libzint and unpacks its bit matrix into rows of 0 and 1, which can then be
 * reduced to run lengths for comparison with bar widths. Failures travel in the returned symbol's
 * error and text, with no rows filled in.
 */
#include "tests/support/barcode/ZintOracle.h"

#include <zint.h>

#include <memory>

namespace qx::test {

ZintSymbol ZintEncode(int symbology, std::string_view data, bool gs1, int option1, int option2, int option3,
                      std::string_view primary)
{
    ZintSymbol out;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        return out;
    }
    symbol->symbology = symbology;
    symbol->input_mode = gs1 ? GS1_MODE : DATA_MODE;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    symbol->option_3 = option3;
    // The field has a fixed size and needs one byte for the terminator, so a text of exactly that
    // size is refused too.
    if (primary.size() >= sizeof(symbol->primary)) {
        out.error = ZINT_ERROR_TOO_LONG;
        out.errorText = "primary too long";
        return out;
    }
    primary.copy(symbol->primary, primary.size());
    symbol->primary[primary.size()] = '\0';
    out.error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
    out.errorText = symbol->errtxt;
    // Codes below ZINT_ERROR are warnings: the symbol exists and its rows are still read.
    if (out.error >= ZINT_ERROR)
        return out;
    out.width = symbol->width;
    for (int r = 0; r < symbol->rows; ++r) {
        std::vector<int> row(static_cast<std::size_t>(symbol->width));
        // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        for (int c = 0; c < symbol->width; ++c)
            row[static_cast<std::size_t>(c)] = (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
        out.rows.push_back(std::move(row));
    }
    return out;
}

// The row 0 1 1 0 1 0 gives 2, 1, 1. Runs start and end dark, so their number is odd; a row number
// out of range or an all-light row gives none.
std::vector<int> ZintRowRuns(const ZintSymbol& symbol, int row)
{
    std::vector<int> runs;
    if (row < 0 || row >= static_cast<int>(symbol.rows.size()))
        return runs;
    const std::vector<int>& modules = symbol.rows[static_cast<std::size_t>(row)];
    int first = 0;
    int last = static_cast<int>(modules.size()) - 1;
    while (first <= last && modules[first] == 0)
        ++first;
    while (last >= first && modules[last] == 0)
        --last;
    for (int c = first; c <= last;) {
        const int v = modules[c];
        int n = 0;
        while (c <= last && modules[c] == v) {
            ++n;
            ++c;
        }
        runs.push_back(n);
    }
    return runs;
}

}  // namespace qx::test
