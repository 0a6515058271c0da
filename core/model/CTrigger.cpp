#include "core/model/CTrigger.h"

#include "core/model/internal/ProductRecord.h"
#include "core/model/internal/ModelText.h"

using namespace qx::product;

CTrigger::CTrigger(CPerDatabase* database) : PPersistent(database) {}

FieldTable<9> CTrigger::Fields() const
{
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

bool CTrigger::HasAttribute(std::string_view name) const
{
    auto fields = Fields();
    return FindField(fields.data(), fields.size(), name) >= 0;
}

CTrigger& CTrigger::operator=(const CTrigger& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void CTrigger::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    if (auto* trigger = dynamic_cast<const CTrigger*>(&other)) {
        SetUuid(trigger->GetUuid());
        CopyTable(trigger->Fields(), Fields());
    }
}

bool CTrigger::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
        return true;
    }
    return GetTableAttribute(Fields(), name, value);
}

bool CTrigger::SetAttribute(std::string_view name, const char* text)
{
    int result = SetTableAttribute(Fields(), name, text);
    return result < 0 ? PPersistent::SetAttribute(name, text) : result == 1;
}

int CTrigger::CheckAttribute(std::string_view name, const char* value) const
{
    if (!HasAttribute(name))
        return 1;
    int32_t number = 0;
    if (!value || !ParseInt(value, number))
        return 2;
    std::string_view kind = name.substr(1);
    if (kind == "Mode")
        return number >= 0 && number <= 5 ? 0 : 2;
    if (kind == "InputChn")
        return number >= 0 && number <= 2 ? 0 : 2;
    return number == 0 || number == 1 ? 0 : 2;  // slope
}

void CTrigger::Store(COStream& os)
{
    AttributeList values;
    if (HasUuid())
        values.emplace_back("UUID", GetUuid());
    AppendValues(values);
    StoreAttributeRecord(*this, os, values);
}

void CTrigger::Restore(CIStream& is)
{
    RestoreAttributeRecord(*this, is);
}

void CTrigger::AppendValues(AttributeList& out) const
{
    AppendTable(Fields(), out);
}
