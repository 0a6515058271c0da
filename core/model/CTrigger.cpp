/*
 * Describes the nine trigger values as a table of names and slots for the TableRecord base to work
 * on, and checks texts against the range of each kind of value.
 */
#include "core/model/CTrigger.h"

#include "core/model/internal/ModelText.h"

using namespace qx::product;

CTrigger::CTrigger(CPerDatabase* database) : TableRecord(database) {}

FieldTable<9> CTrigger::Fields() const
{
    // Row order must match the getters' arithmetic, three values per trigger: BSlope is 1 * 3 + 2,
    // slot 5.
    auto* v = const_cast<int32_t*>(m_values);
    return {{
        {"AMode", FieldKind::Int, &v[0]},
        {"AInputChn", FieldKind::Int, &v[1]},
        {"ASlope", FieldKind::Int, &v[2]},
        {"BMode", FieldKind::Int, &v[3]},
        {"BInputChn", FieldKind::Int, &v[4]},
        {"BSlope", FieldKind::Int, &v[5]},
        {"SMode", FieldKind::Int, &v[6]},
        {"SInputChn", FieldKind::Int, &v[7]},
        {"SSlope", FieldKind::Int, &v[8]},
    }};
}

CTrigger& CTrigger::operator=(const CTrigger& other)
{
    Assign(other);  // a no-op on itself
    return *this;
}

int CTrigger::CheckAttribute(std::string_view name, const char* value) const
{
    if (!HasAttribute(name))
        return 1;
    int32_t number = 0;
    if (!value || !qx::product::ParseInt(value, number))
        return 2;
    // Dropping the trigger letter lets one range serve all three: "AInputChn" and "SInputChn" both
    // become "InputChn".
    std::string_view kind = name.substr(1);
    if (kind == "Mode")
        return number >= 0 && number <= 5 ? 0 : 2;
    if (kind == "InputChn")
        return number >= 0 && number <= 2 ? 0 : 2;
    return number == 0 || number == 1 ? 0 : 2;  // slope
}
