/*
 * Describes the conveyor's values as one table of name, text kind and member address, and judges
 * proposed texts against limits for each attribute. The TableRecord base is given the table
 * through Fields, while CheckAttribute works on the text alone and stores nothing.
 */
#include "core/model/CConveyor.h"

#include "core/model/internal/ModelText.h"

using namespace qx::product;

CConveyor::CConveyor(CPerDatabase* database) : TableRecord(database) {}

FieldTable<8> CConveyor::Fields() const
{
    // The table holds writable addresses even when the object is const, so code that gets it from
    // a const conveyor must only read through it.
    auto* self = const_cast<CConveyor*>(this);
    return {{
        {"Mode", FieldKind::Int, &self->m_iMode},
        {"Angle", FieldKind::Float6, &self->m_fAngle},
        {"Speed", FieldKind::IntRounded, &self->m_iSpeed},
        {"DistU", FieldKind::IntRounded, &self->m_iDistU},
        {"MarksU", FieldKind::Int, &self->m_iMarksU},
        {"Rotation", FieldKind::Int, &self->m_iRotation},
        {"Slip", FieldKind::Float6, &self->m_fSlip},
        {"VMax", FieldKind::Float6, &self->m_fVMax},
    }};
}

CConveyor& CConveyor::operator=(const CConveyor& other)
{
    Assign(other);  // a no-op on itself
    return *this;
}

int CConveyor::CheckAttribute(std::string_view name, const char* value) const
{
    if (!HasAttribute(name))
        return 1;
    std::string_view text = value ? value : "";
    if (name == "Mode" || name == "MarksU" || name == "Rotation") {
        int32_t number = 0;
        if (!qx::product::ParseInt(text, number))
            return 2;
        // A set of codes, not a range: 4 passes, 2 and 3 give 2.
        if (name == "Mode")
            return number == 0 || number == 1 || number == 4 || number == 8 ? 0 : 2;
        if (name == "MarksU")
            return number >= 1 ? 0 : 2;
        return number >= 0 && number <= 2 ? 0 : 2;
    }
    double number = 0;
    if (!ParseDouble(text, number))
        return 2;
    bool ok = false;
    // NaN fails both comparisons in whichever branch is taken, so it ends as 2.
    if (name == "Angle")
        ok = number >= -360 && number <= 360;
    else if (name == "Speed")
        ok = number >= 0 && number <= 20000000;  // 20000 mm/s
    else if (name == "DistU")
        ok = number >= 0 && number <= 9999000;  // 9999 mm
    else  // "Slip", "VMax"
        ok = number >= 0 && number <= 3.4e38;
    return ok ? 0 : 2;
}
