#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Aztec Code and PDF417 encoders over libzint. The qx:: functions return
// values; the global functions and Exception are the older call shape on top.
namespace qx {

// Why an encoding failed: 0 = it did not, 1 = the data do not fit, 2 = anything else.
constexpr int kCodeOk = 0;
constexpr int kCodeDoesNotFit = 1;
constexpr int kCodeFailed = 2;

// A module grid, row 0 on top.
struct CodeGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> modules;  // height * width, 1 = dark

    bool Dark(int column, int row) const { return modules[static_cast<size_t>(row * width + column)] != 0; }
};

struct CodeEncoding {
    int reason = kCodeFailed;
    std::string message;
    CodeGrid grid;
};

// layers: +N full-range with N layers (1..32), -N compact (1..4), 0 automatic.
// eccPercent (automatic sizing only): the smallest of libzint's levels
// 10/23/36/50 % that is at least the percentage, 50 % above that; 0 or less
// = libzint's default.
CodeEncoding EncodeAztec(std::string_view bytes, int layers, int eccPercent);

// eccLevel 0..8, anything else = libzint's choice. Every compaction (1 AUTO,
// 2 TEXT, 3 BYTE, 4 NUM, else NONE) is accepted: libzint picks the text, byte
// and numeric modes itself. Each codeword row is 3 module rows high.
CodeEncoding EncodePdf417(std::string_view bytes, int compaction, int eccLevel);

}  // namespace qx

// The encoder's failure; getReason() is 1 when the data do not fit.
class Exception : public std::exception {
public:
    Exception(int reason, std::string text) : m_nReason(reason), m_text(std::move(text)) {}
    int getReason() const { return m_nReason; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    int m_nReason;
    std::string m_text;
};

// Values of the PDF417 compaction setting.
enum _PDF417Compaction { PDF417_NONE = 0, PDF417_AUTO = 1, PDF417_TEXT = 2, PDF417_BYTE = 3, PDF417_NUM = 4 };

// size x size modules; columns[c][r] is row r (0 on top) of column c, non-zero = dark.
struct AztecCode {
    int size = 0;
    std::vector<std::vector<uint8_t>> columns;
};

// width columns of height bytes each; columns[c][r], non-zero = dark.
struct PDF417Code {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> columns;
};

// Zero-terminated byte text in; a new result out, or Exception thrown.
AztecCode* AztecCode_encode(const char* bytes, int layers, int eccPercent);
void AztecCode_free(AztecCode* code);
PDF417Code* PDF417Code_encode(const char* bytes, int compaction, int eccLevel, int reserved);
void PDF417Code_free(PDF417Code* code);
