/*
 * Provides the dot primitive and the numeric helpers for primitive records and device output.
 * Records go through WriteFloats and ReadFloats, which fix the byte order whatever the host uses.
 * A dot keeps its untransformed position and applies the matrix only when walked.
 */
#include "core/graphics/shapes/CGraphPrimitive.h"

#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/internal/ShapeAngles.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <bit>
#include <cmath>

namespace {

using qx::shape::kHalfPi;
using qx::shape::kPi;

}  // namespace

float FastAtan2(float y, float x)
{
    if (x == 0.0f) {
        if (y > 0.0f)
            return kHalfPi;
        if (y == 0.0f)
            return 0.0f;
        return -kHalfPi;
    }
    // For y = 1, x = 2, z is 0.5 and the result 0.5 / 1.07, about 0.467, against a true 0.464.
    // With x negative, z alone cannot tell opposite quadrants apart, so pi is added or subtracted
    // by the sign of y.
    const float z = y / x;
    if (std::fabs(z) < 1.0f) {
        const float f = z / (1.0f + 0.28f * z * z);
        if (x < 0.0f)
            return y < 0.0f ? f - kPi : f + kPi;
        return f;
    }
    // Steep angles are measured from the y axis. For y = 2, x = 1 this gives 1.571 - 2 / 4.28,
    // about 1.104. The sign of z covers x, so only y below 0 needs a correction.
    const float f = kHalfPi - z / (z * z + 0.28f);
    return y < 0.0f ? f - kPi : f;
}

namespace qx {

void WriteFloats(COStream& out, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i]);
        const char bytes[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                               static_cast<char>(bits >> 8), static_cast<char>(bits)};
        out.WriteBytes(bytes, 4);
    }
}

bool ReadFloats(CIStream& in, float* values, int count)
{
    char bytes[32];
    const std::size_t len = static_cast<std::size_t>(count) * 4;
    // The buffer holds eight floats, so a larger count is refused before anything is read.
    if (count > 8 || !in.ReadBytes(bytes, len))
        return false;
    for (int i = 0; i < count; ++i) {
        // Bytes are taken as unsigned, since a signed char above 0x7F would spread its sign bit
        // over the higher bytes.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes + 4 * i);
        const std::uint32_t bits = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                   (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
        values[i] = std::bit_cast<float>(bits);
    }
    return true;
}

std::int32_t SaturateInt(float v)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483520.0f)  // largest float below 2^31
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace qx

bool CGraphDot::First(CPointF& out, const CTransMatrix& m, float)
{
    out.Set(m_x, m_y);
    m.Transform(out);
    return true;
}

bool CGraphDot::GetStart(CPointF& out) const
{
    out.Set(m_x, m_y);
    return true;
}

std::unique_ptr<CGraphPrimitive> CGraphDot::Clone() const
{
    return std::make_unique<CGraphDot>(m_x, m_y);
}

COStream& CGraphDot::Write(COStream& out) const
{
    const float v[2] = {m_x, m_y};
    qx::WriteFloats(out, v, 2);
    return out;
}

CIStream& CGraphDot::Read(CIStream& in)
{
    float v[2];
    if (qx::ReadFloats(in, v, 2)) {
        m_x = v[0];
        m_y = v[1];
    }
    return in;
}

void CGraphDot::Translate(std::int32_t dx, std::int32_t dy)
{
    m_x += static_cast<float>(dx);
    m_y += static_cast<float>(dy);
}
