#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Data Matrix encoder. ECC 200 symbols come from libzint; the older ECC 000-140
// levels are not built (see README.md) and answer kDmNotEncodable.
namespace qx {

// Result codes: 0 or one of these.
constexpr int kDmOk = 0;
constexpr int kDmDoesNotFit = 1032;    // the data are too long for the size asked for
constexpr int kDmNotEncodable = 1033;  // ECC 000-140
constexpr int kDmBadSize = 1034;       // rows x columns is none of the 30 ECC 200 sizes
constexpr int kDmBadInput = 1035;      // empty, longer than kDmMaxInput, or unknown codes
constexpr int kDmFailed = 1036;        // the library failed otherwise

// The largest input the encoder takes; longer data are refused, never cut.
constexpr int kDmMaxInput = 7785;

// Error-correction codes of the callers: ECC 000, 050, 080, 100, 140, 200.
constexpr int kDmEcc000 = 0, kDmEcc050 = 3, kDmEcc080 = 6, kDmEcc100 = 8, kDmEcc140 = 12,
              kDmEcc200 = 26;

// A module grid; row 1 is the top row, column 1 the left one.
struct DmSymbol {
    int rows = 0;
    int columns = 0;
    std::vector<uint8_t> modules;  // rows * columns, 1 = dark

    bool Dark(int row, int column) const
    {
        return row >= 1 && column >= 1 && row <= rows && column <= columns &&
               modules[static_cast<size_t>((row - 1) * columns + (column - 1))] != 0;
    }
};

struct DmEncoding {
    int error = kDmFailed;
    DmSymbol symbol;
};

// rows = columns = 0 picks the smallest square symbol that holds the data;
// otherwise rows x columns must be one of the 24 square or 6 rectangular
// sizes. charsetCode (1..6) only matters for ECC 000-140: ECC 200 takes any byte.
DmEncoding EncodeDataMatrix(int charsetCode, int eccCode, int rows, int columns, std::string_view data);

// The older call shape: init once, encode into a result record, then ask the
// record for modules. The record owns its modules; nothing is kept globally.
struct DmResult {
    int16_t rows = 0;
    int16_t columns = 0;
    DmSymbol symbol;
};
int DmInit();
int DmEncode(int charsetCode, int eccCode, int16_t rows, int16_t columns, int reserved1, int reserved2,
             const char* input, int length, DmResult* result);
// 1 for a dark module (row 1.., column 1..), 0 otherwise.
int DmModule(const DmResult& result, int row, int column);

}  // namespace qx
