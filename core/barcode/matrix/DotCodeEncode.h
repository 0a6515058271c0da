#pragma once
#include <cstdint>

// The text of a DotCode symbol and its size settings.
//   rows/columns: 0 = free, positive = aspect ratio (or the exact size with
//   fixedSize), both negative = exactly -rows x -columns. A negative setting
//   with 0 or a positive partner is refused.
struct DotCodeInput {
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int32_t rows = 0;
    int32_t columns = 0;
};

// The dot bitmap: height rows of (width + 7) / 8 bytes, row 0 on top; column x
// is bit 7 - x % 8 of byte x / 8. The caller provides bits for the render pass.
struct DotCodeOutput {
    unsigned char* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Encodes a DotCode symbol. Call once with render 0 to learn the bitmap size,
// provide that many bytes in output.bits, then call again with render 1.
//   fixedSize: rows and columns are the symbol's height and width.
//   rawFnc1:   the message starts with FNC1 and "#" is an ordinary byte;
//              otherwise "##", "#0" (byte 0), "#1" (FNC1), "#2" + six digits
//              (ECI) and "#3" (FNC3) are the escapes. A symbol that opens
//              with a digit pair is GS1 data: a leading "#1" before two
//              digits stays implied, and plain text that begins with two
//              digits opens with an FNC1 codeword instead.
//   mask:      0..3 forces that mask, anything else picks the best.
//   verbose:   diagnostics on the standard output.
// Returns height * ((width + 7) / 8) on success, -1 for rejected text or size
// settings (width and height then hold the size when one was found), 0 when
// working memory cannot be had. Symbols of more than 5,120 codewords (mask
// codeword included) and ECI numbers above 932,176 are refused too.
// Safe to call from several threads at once.
int32_t DotCodeEncode(const DotCodeInput& input, DotCodeOutput& output, bool fixedSize,
                      bool rawFnc1, int mask, int render, bool verbose);
