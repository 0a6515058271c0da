/*
 * Binds the focus shifter's attribute names to its members in one table, which the TableRecord
 * base uses, and copies shifters through Assign.
 */
#include "core/model/CFocusShifter.h"

using namespace qx::product;

CFocusShifter::CFocusShifter(CPerDatabase* database) : TableRecord(database) {}

FieldTable<14> CFocusShifter::Fields() const
{
    // One table type serves reading and writing, hence the cast; whoever holds a table of a const
    // shifter must not write through it.
    auto* self = const_cast<CFocusShifter*>(this);
    // Names count calibration points from 1 and the arrays from 0: "ZAxisPos3" and
    // "FocusDistanceAtPos3" both belong to index 2.
    return {{
        {"FocusShifterAttached", FieldKind::TrueFalse, &self->m_bAttached},
        {"FocusShifterType", FieldKind::Int, &self->m_iType},
        {"FocusShifterName", FieldKind::Text, &self->m_strName},
        {"DefaultJumpSpeed", FieldKind::Int, &self->m_iJumpSpeed},
        {"DefaultJumpDelay", FieldKind::Int, &self->m_iJumpDelay},
        {"MaxTravelLength", FieldKind::FloatShort, &self->m_fMaxTravel},
        {"MaxPosOffset", FieldKind::FloatShort, &self->m_fMaxPosOffset},
        {"MaxNegOffset", FieldKind::FloatShort, &self->m_fMaxNegOffset},
        {"ZAxisPos1", FieldKind::FloatShort, &self->m_fZ[0]},
        {"ZAxisPos2", FieldKind::FloatShort, &self->m_fZ[1]},
        {"ZAxisPos3", FieldKind::FloatShort, &self->m_fZ[2]},
        {"FocusDistanceAtPos1", FieldKind::FloatShort, &self->m_fFocus[0]},
        {"FocusDistanceAtPos2", FieldKind::FloatShort, &self->m_fFocus[1]},
        {"FocusDistanceAtPos3", FieldKind::FloatShort, &self->m_fFocus[2]},
    }};
}

CFocusShifter& CFocusShifter::operator=(const CFocusShifter& other)
{
    Assign(other);  // a no-op on itself
    return *this;
}
