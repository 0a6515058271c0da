#include "core/devices/CMCLOutDC.h"

#include "core/devices/DeviceMath.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <ios>

namespace {

constexpr int64_t kMaxPiece = 32767;

// Pieces for one axis: 1 while the move fits, else 1 + ceil(|d| / 32767).
int64_t PieceCount(int64_t d)
{
    const int64_t a = std::llabs(d);
    if (a <= kMaxPiece)
        return 1;
    return 1 + (a + kMaxPiece - 1) / kMaxPiece;
}

// Whether n - 1 equal pieces and the rest all fit 16 bits.
bool PiecesFit(int64_t d, int64_t n)
{
    const int64_t q = d / n;
    return std::llabs(q) <= kMaxPiece && std::llabs(d - (n - 1) * q) <= kMaxPiece;
}

}  // namespace

CMCLOutDC::CMCLOutDC(std::ostream* stream) : m_pStream(stream) {}

CMCLOutDC::~CMCLOutDC() = default;

void CMCLOutDC::Begin()
{
    WriteRecord(kStart, 0, 0);
    m_iCurrentX = 0;
    m_iCurrentY = 0;
}

void CMCLOutDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    m_iPointTotal = pointCount;
    m_iPointCount = 1;
    WriteRecord(kJump, int64_t(x) - m_iCurrentX, int64_t(y) - m_iCurrentY);
    m_iCurrentX = x;
    m_iCurrentY = y;
}

void CMCLOutDC::LineTo(int32_t x, int32_t y)
{
    if (m_iPointCount >= m_iPointTotal)
        return;
    ++m_iPointCount;
    WriteRecord(kMark, int64_t(x) - m_iCurrentX, int64_t(y) - m_iCurrentY);
    m_iCurrentX = x;
    m_iCurrentY = y;
}

void CMCLOutDC::AddPoints(int32_t count)
{
    m_iPointTotal = qx::devices::ClampToInt32(int64_t(m_iPointTotal) + count);
}

void CMCLOutDC::End()
{
    WriteRecord(kEnd, 0, 0);
}

void CMCLOutDC::WriteRecord(uint8_t command, int64_t dx, int64_t dy)
{
    if (m_pStream == nullptr || !m_pStream->good())
        return;
    const int64_t n = std::max(PieceCount(dx), PieceCount(dy));
    if (n == 1) {
        WriteOne(command, dx, dy);
        return;
    }
    const int64_t qx = dx / n;
    const int64_t qy = dy / n;
    if (PiecesFit(dx, n) && PiecesFit(dy, n)) {
        for (int64_t i = 0; i < n - 1; ++i)
            WriteOne(command, qx, qy);
        WriteOne(command, dx - (n - 1) * qx, dy - (n - 1) * qy);
        return;
    }
    // Beyond about 625 mm the last piece, which takes the division's rest, no
    // longer fits 16 bits; the rest is then spread over all pieces instead, each
    // at most ceil(|d| / n) <= 32767.
    for (int64_t i = 0; i < n; ++i) {
        WriteOne(command, dx * (i + 1) / n - dx * i / n, dy * (i + 1) / n - dy * i / n);
    }
}

void CMCLOutDC::WriteOne(uint8_t command, int64_t dx, int64_t dy)
{
    const auto x = static_cast<uint16_t>(static_cast<int16_t>(dx));
    const auto y = static_cast<uint16_t>(static_cast<int16_t>(dy));
    const char record[5] = {static_cast<char>(command), static_cast<char>(x & 0xFF), static_cast<char>(x >> 8),
                            static_cast<char>(y & 0xFF), static_cast<char>(y >> 8)};
    if (!m_pStream->good())
        return;
    try {
        m_pStream->write(record, sizeof record);
    } catch (const std::exception&) {
        // The stream's state tells the owner.
    }
}
