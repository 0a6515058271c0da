#include "core/model/CFocusShifter.h"

#include "core/model/internal/ProductRecord.h"

using namespace qx::product;

CFocusShifter::CFocusShifter(CPerDatabase* database) : PPersistent(database) {}

FieldTable<14> CFocusShifter::Fields() const
{
    auto* self = const_cast<CFocusShifter*>(this);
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
    if (this != &other)
        Assign(other);
    return *this;
}

void CFocusShifter::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    if (auto* shifter = dynamic_cast<const CFocusShifter*>(&other)) {
        SetUuid(shifter->GetUuid());
        CopyTable(shifter->Fields(), Fields());
    }
}

bool CFocusShifter::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
        return true;
    }
    return GetTableAttribute(Fields(), name, value);
}

bool CFocusShifter::SetAttribute(std::string_view name, const char* text)
{
    int result = SetTableAttribute(Fields(), name, text);
    return result < 0 ? PPersistent::SetAttribute(name, text) : result == 1;
}

void CFocusShifter::Store(COStream& os)
{
    AttributeList values;
    if (HasUuid())
        values.emplace_back("UUID", GetUuid());
    AppendTable(Fields(), values);
    StoreAttributeRecord(*this, os, values);
}

void CFocusShifter::Restore(CIStream& is)
{
    RestoreAttributeRecord(*this, is);
}
