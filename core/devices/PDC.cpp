/*
 * Holds the state that drawing devices share (parameter choice, object size, lens table) and
 * corrects points with that table. CompensatePoint takes a point into table coordinates through
 * m_ToTable, adds a shift interpolated between four entries and returns through m_FromTable.
 * LoadLensTable or SetLensTable has to supply a table first; until then points pass unchanged.
 */
#include "core/devices/PDC.h"

#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"

#include <algorithm>

namespace {

// Table coordinates whose cell and right/upper neighbours lie inside the table:
// cells 0..510 of the 512 × 512 grid (pitch 16384, coordinate 0 at cell 256).
constexpr int32_t kTableMin = -4194304;
constexpr int32_t kTableMax = 4177919;
constexpr int64_t kTableBias = 4194304;

}  // namespace

PDC::PDC() = default;

PDC::PDC(const PDC& other) = default;

PDC::~PDC() = default;

void PDC::SetParameterSet(const CParameterSet* set)
{
    m_pParameterSet = set;
    // Drops any object or index chosen before, so SetParameter belongs after this call.
    m_CurrentParameter = ParamRef::Index(1);
}

void PDC::SetParameter(ParamRef parameter)
{
    m_CurrentParameter = parameter;
}

PParameter* PDC::GetParameter() const
{
    return m_CurrentParameter.Resolve(m_pParameterSet);
}

void PDC::SetObjectSize(int32_t width, int32_t height)
{
    m_iObjectWidth = width;
    m_iObjectHeight = height;
}

void PDC::LoadLensTable()
{
    bool identity = true;
    m_pLensTable = CLensCompensation::Instance().GetTable(identity);
    m_bLensIdentity = identity;
}

void PDC::SetLensTable(CLensCompensation::TablePtr table, bool identity)
{
    m_pLensTable = std::move(table);
    m_bLensIdentity = identity;
}

void PDC::CompensatePoint(int32_t& x, int32_t& y) const
{
    using qx::devices::TruncToInt32;
    if (m_bLensIdentity || !m_pLensTable ||
        m_pLensTable->size() != static_cast<std::size_t>(CLensCompensation::kEntryCount))
        return;

    float tu = static_cast<float>(x);
    float tv = static_cast<float>(y);
    m_ToTable.TransformXY(tu, tv);
    const int32_t u = TruncToInt32(tu);
    const int32_t v = TruncToInt32(tv);

    // Points beyond the table use its border cells; the cell and its right, upper
    // and upper-right neighbours must exist.
    const int32_t cu = std::clamp(u, kTableMin, kTableMax);
    const int32_t cv = std::clamp(v, kTableMin, kTableMax);
    // The upper bits select the cell, the next eight the position within it: 20000 gives cell 257
    // and fraction 56 of 256.
    const uint32_t iu = static_cast<uint32_t>((cu >> 14) + 256) & 511u;
    const uint32_t fu = static_cast<uint32_t>(cu >> 6) & 255u;
    const uint32_t iv = static_cast<uint32_t>((cv >> 14) + 256) & 511u;
    const uint32_t fv = static_cast<uint32_t>(cv >> 6) & 255u;

    const uint32_t w00 = (256 - fu) * (256 - fv);
    const uint32_t w10 = fu * (256 - fv);
    const uint32_t w01 = (256 - fu) * fv;
    const uint32_t w11 = fu * fv;

    // Entries are x, y pairs in rows of 512, so +2 is the right neighbour and +1024 the upper one.
    const int32_t* t = m_pLensTable->data() + 2 * (512 * iv + iu);
    auto term = [](int32_t entry, uint32_t weight) {
        return (static_cast<uint32_t>(entry) * weight) / 2u;
    };
    const uint32_t sx = term(t[0], w00) + term(t[2], w10) + term(t[1024], w01) + term(t[1026], w11);
    const uint32_t sy = term(t[1], w00) + term(t[3], w10) + term(t[1025], w01) + term(t[1027], w11);

    // The weights sum to 65536. Four entries of 32768 give 2^30, then 4194304 after the division,
    // which the bias cancels: no shift. Adding the unclamped u gives outside points the border's
    // shift.
    const int64_t uc = static_cast<int64_t>(sx / 256u) + u - kTableBias;
    const int64_t vc = static_cast<int64_t>(sy / 256u) + v - kTableBias;

    float ox = static_cast<float>(uc);
    float oy = static_cast<float>(vc);
    m_FromTable.TransformXY(ox, oy);
    x = TruncToInt32(ox);
    y = TruncToInt32(oy);
}
