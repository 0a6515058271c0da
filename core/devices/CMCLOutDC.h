#pragma once
#include "core/devices/MclRecord.h"
#include "core/devices/PDC.h"

#include <cstdint>
#include <ostream>

// Writes the drawing as an MCL vector file: 5-byte records of a command byte and a
// relative move (dx, dy as signed 16-bit little-endian values, device units, y not
// mirrored). Commands: 1 start, 2 jump, 4 mark, 76 end. The stream is borrowed;
// records are skipped while it is missing or failed, point counting goes on.
class CMCLOutDC : public PDC {
public:
    static constexpr uint8_t kStart = qx::mcl::MOVE_ABS;
    static constexpr uint8_t kJump = qx::mcl::MOVE_REL;
    static constexpr uint8_t kMark = qx::mcl::LINE_REL;
    static constexpr uint8_t kEnd = qx::mcl::EOMCL;

    explicit CMCLOutDC(std::ostream* stream);
    ~CMCLOutDC() override;
    CMCLOutDC(const CMCLOutDC&) = delete;

    void Begin() override;
    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    // Nothing is written; the next MoveTo covers the distance.
    void JumpTo(int32_t x, int32_t y) override {}
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override {}
    void AddPoints(int32_t count) override;
    void End() override;

    // One move as records whose pieces each fit 16 bits and add up to the move.
    void WriteRecord(uint8_t command, int64_t dx, int64_t dy);

private:
    void WriteOne(uint8_t command, int64_t dx, int64_t dy);

    std::ostream* m_pStream;
    int32_t m_iCurrentX = 0;
    int32_t m_iCurrentY = 0;
    int32_t m_iPointTotal = 0;
    int32_t m_iPointCount = 0;
};
