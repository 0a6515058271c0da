/*
 * Drives libzint to make Aztec and PDF417 symbols and unpacks its bit rows into one byte per
 * module. EncodeAztec and EncodePdf417 set up a symbol and leave the encoding and unpacking to
 * Run, which reports failure through the result's reason and message. The global functions call
 * these, turn a failure into an Exception and rearrange the row-wise grid into columns. The object
 * they return belongs to the caller until it goes to the matching free function.
 */
#include "platform/aztecpdf417/AztecPdf417.h"

#include <zint.h>

#include <cstring>
#include <memory>

namespace qx {

namespace {

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

// rowHeight module rows for each of libzint's rows.
CodeEncoding Run(zint_symbol* symbol, std::string_view bytes, int rowHeight)
{
    CodeEncoding result;
    if (bytes.empty()) {
        result.message = "no data";
        return result;
    }
    const int code = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
    // Codes below ZINT_ERROR are warnings that still come with a symbol, so they count as success.
    if (code >= ZINT_ERROR) {
        result.reason = code == ZINT_ERROR_TOO_LONG ? kCodeDoesNotFit : kCodeFailed;
        // Copied into a string here because errtxt goes away with the symbol.
        result.message = symbol->errtxt;
        return result;
    }
    CodeGrid& grid = result.grid;
    grid.width = symbol->width;
    grid.height = symbol->rows * rowHeight;
    const auto width = static_cast<size_t>(grid.width);
    grid.modules.resize(width * static_cast<size_t>(grid.height));
    // One row of modules per libzint row, repeated rowHeight times.
    for (int zr = 0; zr < symbol->rows; ++zr) {
        uint8_t* row = grid.modules.data() + static_cast<size_t>(zr) * static_cast<size_t>(rowHeight) * width;
        // libzint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        for (size_t c = 0; c < width; ++c)
            row[c] = (symbol->encoded_data[zr][c >> 3] >> (c & 7)) & 1;
        for (int k = 1; k < rowHeight; ++k)
            std::memcpy(row + static_cast<size_t>(k) * width, row, width);
    }
    result.reason = kCodeOk;
    return result;
}

// Levels are picked by upper bound: 23 gives 2, 24 gives 3 and 37 gives 4.
int AztecLevel(int eccPercent)
{
    if (eccPercent <= 0)
        return -1;
    if (eccPercent <= 10)
        return 1;
    if (eccPercent <= 23)
        return 2;
    if (eccPercent <= 36)
        return 3;
    return 4;
}

}  // namespace

CodeEncoding EncodeAztec(std::string_view bytes, int layers, int eccPercent)
{
    if (layers > 32 || layers < -4) {
        CodeEncoding result;
        result.message = "no Aztec symbol has that many layers";
        return result;
    }
    ZintPtr symbol(ZBarcode_Create());
    // An empty result already means failure, as its reason starts as kCodeFailed.
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_AZTEC;
    symbol->input_mode = DATA_MODE;
    // option_2 takes 1..4 for compact symbols and 5..36 for full-range ones, so 1 layer becomes 5,
    // 32 become 36 and -4 becomes 4. With layers given, eccPercent is not used.
    if (layers > 0)
        symbol->option_2 = layers + 4;
    else if (layers < 0)
        symbol->option_2 = -layers;
    else
        symbol->option_1 = AztecLevel(eccPercent);
    return Run(symbol.get(), bytes, 1);
}

CodeEncoding EncodePdf417(std::string_view bytes, int /*compaction*/, int eccLevel)
{
    ZintPtr symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_PDF417;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = eccLevel >= 0 && eccLevel <= 8 ? eccLevel : -1;
    return Run(symbol.get(), bytes, 3);
}

}  // namespace qx

namespace {

// Transposes the grid: the outer index is the column, the inner one the row.
std::vector<std::vector<uint8_t>> Columns(const qx::CodeGrid& grid)
{
    std::vector<std::vector<uint8_t>> columns(static_cast<size_t>(grid.width),
                                              std::vector<uint8_t>(static_cast<size_t>(grid.height)));
    for (int c = 0; c < grid.width; ++c)
        for (int r = 0; r < grid.height; ++r)
            columns[static_cast<size_t>(c)][static_cast<size_t>(r)] = grid.Dark(c, r) ? 1 : 0;
    return columns;
}

// A null pointer becomes empty text, which Run refuses with "no data"; other text ends at its
// first zero byte.
std::string_view Text(const char* bytes)
{
    return bytes ? std::string_view(bytes) : std::string_view();
}

}  // namespace

AztecCode* AztecCode_encode(const char* bytes, int layers, int eccPercent)
{
    qx::CodeEncoding encoding = qx::EncodeAztec(Text(bytes), layers, eccPercent);
    if (encoding.reason != qx::kCodeOk)
        throw Exception(encoding.reason, encoding.message);
    // Held by unique_ptr until the end because Columns allocates and may throw.
    auto code = std::make_unique<AztecCode>();
    code->size = encoding.grid.width;
    code->columns = Columns(encoding.grid);
    return code.release();
}

void AztecCode_free(AztecCode* code)
{
    delete code;
}

PDF417Code* PDF417Code_encode(const char* bytes, int compaction, int eccLevel, int /*reserved*/)
{
    qx::CodeEncoding encoding = qx::EncodePdf417(Text(bytes), compaction, eccLevel);
    if (encoding.reason != qx::kCodeOk)
        throw Exception(encoding.reason, encoding.message);
    auto code = std::make_unique<PDF417Code>();
    code->width = encoding.grid.width;
    code->height = encoding.grid.height;
    code->columns = Columns(encoding.grid);
    return code.release();
}

void PDF417Code_free(PDF417Code* code)
{
    delete code;
}
