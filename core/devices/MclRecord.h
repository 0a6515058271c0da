#pragma once
#include <cstdint>

// The records of an MCL vector file: 5 bytes each, an opcode and two signed 16-bit
// little-endian operands, no header. Units of 0.001 mm, y up. The writer
// (CMCLOutDC) and the readers share these codes.
namespace qx::mcl {

constexpr int kRecordSize = 5;

enum Opcode : uint8_t {
    MOVE_ABS = 1,
    MOVE_REL = 2,
    LINE_ABS = 3,
    LINE_REL = 4,
    PEN_SELECT = 5,
    EOMCL = 76,
};

}  // namespace qx::mcl
