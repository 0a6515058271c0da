/*
 * Encodes bytes as an ECC 200 Data Matrix through libzint and unpacks the symbol into one byte per
 * module. EncodeDataMatrix refuses unsupported levels, bad input and unknown sizes before it
 * creates a symbol, then checks what the library produced. DmEncode wraps it for callers that pass
 * a pointer, a length and a result record, and DmModule reads modules from that record.
 */
#include "platform/datamatrix/DmEncoder.h"

#include <zint.h>

#include <memory>

namespace qx {

namespace {

// libzint's option_2 numbers the ECC 200 sizes 1..30 in this order (rows x columns).
constexpr int kSizes[30][2] = {
    {10, 10},  {12, 12},  {14, 14},  {16, 16},  {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26},  {32, 32},  {36, 36},  {40, 40},  {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72},  {80, 80},  {88, 88},  {96, 96},  {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},   {8, 32},   {12, 26},  {12, 36},  {16, 36},   {16, 48},
};

// Rows and columns are not interchangeable: 8 x 18 is entry 24 and gives 25, while 18 x 8 is not
// found. 0 means no match.
int SizeOption(int rows, int columns)
{
    for (int i = 0; i < 30; ++i)
        if (kSizes[i][0] == rows && kSizes[i][1] == columns)
            return i + 1;
    return 0;
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

DmEncoding EncodeDataMatrix(int charsetCode, int eccCode, int rows, int columns, std::string_view data)
{
    DmEncoding result;
    // Tested ahead of the input, so these levels answer kDmNotEncodable even when the data are
    // empty.
    if (eccCode == kDmEcc000 || eccCode == kDmEcc050 || eccCode == kDmEcc080 || eccCode == kDmEcc100 ||
        eccCode == kDmEcc140) {
        result.error = kDmNotEncodable;
        return result;
    }
    if (eccCode != kDmEcc200 || charsetCode < 1 || charsetCode > 6 || data.empty() ||
        data.size() > static_cast<size_t>(kDmMaxInput)) {
        result.error = kDmBadInput;
        return result;
    }
    int sizeOption = 0;
    // A single zero does not ask for automatic sizing: 0 x 10 is looked up and ends as kDmBadSize.
    if (rows != 0 || columns != 0) {
        sizeOption = SizeOption(rows, columns);
        if (sizeOption == 0) {
            result.error = kDmBadSize;
            return result;
        }
    }
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    // The result still carries its initial kDmFailed here.
    if (!symbol)
        return result;
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->input_mode = DATA_MODE;
    symbol->option_2 = sizeOption;
    if (sizeOption == 0)
        symbol->option_3 = DM_SQUARE;  // the editor proposes square symbols
    const int code = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<int>(data.size()));
    if (code >= ZINT_ERROR) {
        result.error = code == ZINT_ERROR_TOO_LONG ? kDmDoesNotFit : kDmFailed;
        return result;
    }
    // A fixed size is a promise to the caller, so a symbol of any other size is reported as not
    // fitting.
    if (sizeOption != 0 && (symbol->rows != rows || symbol->width != columns)) {
        result.error = kDmDoesNotFit;
        return result;
    }
    DmSymbol& out = result.symbol;
    out.rows = symbol->rows;
    out.columns = symbol->width;
    out.modules.resize(static_cast<size_t>(out.rows) * static_cast<size_t>(out.columns));
    // Stored from index 0 row by row, whereas Dark counts from 1. Column 17 is read from bit 1 of
    // byte 2.
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.columns; ++c)
            out.modules[static_cast<size_t>(r * out.columns + c)] = (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    result.error = kDmOk;
    return result;
}

int DmInit()
{
    return kDmOk;  // libzint needs no set-up
}

int DmEncode(int charsetCode, int eccCode, int16_t rows, int16_t columns, int /*reserved1*/, int /*reserved2*/,
             const char* input, int length, DmResult* result)
{
    // A zero length passes here but is refused as empty by EncodeDataMatrix, with the same code.
    // Zero bytes inside the data are kept, since the length is explicit.
    if (result == nullptr || input == nullptr || length < 0)
        return kDmBadInput;
    DmEncoding encoding = EncodeDataMatrix(charsetCode, eccCode, rows, columns,
                                           std::string_view(input, static_cast<size_t>(length)));
    // On failure the record keeps whatever it held before.
    if (encoding.error != kDmOk)
        return encoding.error;
    // The narrowing loses nothing, as the largest side is 144.
    result->rows = static_cast<int16_t>(encoding.symbol.rows);
    result->columns = static_cast<int16_t>(encoding.symbol.columns);
    result->symbol = std::move(encoding.symbol);
    return kDmOk;
}

// Positions outside the symbol read as light.
int DmModule(const DmResult& result, int row, int column)
{
    return result.symbol.Dark(row, column) ? 1 : 0;
}

}  // namespace qx
