/*
 * Keeps a product's settings as eight fields of its own plus an embedded conveyor and trigger, and
 * offers them all under one set of attribute names. The table from Fields() ties names to members
 * and serves reading, setting, copying and storing alike, so a row added there takes part in all
 * four. Names the table does not know go on to the conveyor and then to the trigger. Accepted
 * edits raise the changed flag; Notify and Restore clear it.
 */
#include "core/model/CProductConf.h"

#include "core/model/PHead.h"
#include "core/model/internal/ProductRecord.h"
#include "core/model/internal/ModelText.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"

using namespace qx::product;

CProductConf::CProductConf(CPerDatabase* database)
    : CSubject(database), m_conveyor(database), m_trigger(database)
{
}

FieldTable<8> CProductConf::Fields() const
{
    // The table holds writable pointers so that one function serves getters and setters; const
    // callers must only read through it. The pointers lead into this object, so a table must not
    // outlive it.
    auto* self = const_cast<CProductConf*>(this);
    return {{
        {"HeadName", FieldKind::Text, &self->m_strHeadName},
        {"ZOffset", FieldKind::IntRounded, &self->m_iZOffset},
        {"StartDelay", FieldKind::UIntRounded, &self->m_delays[0]},
        {"StartDist", FieldKind::UIntRounded, &self->m_delays[1]},
        {"LockDelay", FieldKind::UIntRounded, &self->m_delays[2]},
        {"LockDist", FieldKind::UIntRounded, &self->m_delays[3]},
        {"StopDelay", FieldKind::UIntRounded, &self->m_delays[4]},
        {"StopDist", FieldKind::UIntRounded, &self->m_delays[5]},
    }};
}

void CProductConf::SetDatabase(CPerDatabase* database)
{
    CSubject::SetDatabase(database);
    // The embedded parts were given their own database pointer on construction and would otherwise
    // stay with the old one.
    m_conveyor.SetDatabase(database);
    m_trigger.SetDatabase(database);
}

void CProductConf::CopyValues(const CProductConf& other)
{
    SetUuid(other.GetUuid());
    CopyTable(other.Fields(), Fields());
    m_conveyor = other.m_conveyor;
    m_trigger = other.m_trigger;
    // The flag is copied like a value: copying an unchanged configuration over an edited one
    // clears it.
    m_bChanged = other.m_bChanged;
}

CProductConf& CProductConf::operator=(const CProductConf& other)
{
    if (this != &other) {
        PPersistent::Assign(other);
        CopyValues(other);
    }
    return *this;
}

void CProductConf::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    CSubject::Assign(other);
    // An object of another class passes on only its base part; fields, conveyor and trigger stay
    // as they are.
    if (auto* conf = dynamic_cast<const CProductConf*>(&other))
        CopyValues(*conf);
}

bool CProductConf::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
        return true;
    }
    return GetTableAttribute(Fields(), name, value) || m_conveyor.GetAttribute(name, value) ||
           m_trigger.GetAttribute(name, value);
}

bool CProductConf::SetAttribute(std::string_view name, const char* text)
{
    std::string before;
    // The value is compared as text before and after, so a text that rounds to the number already
    // held does not count as a change: "5000.2" on a StartDelay of 5000 leaves the flag alone.
    bool had = GetAttribute(name, before);
    bool taken = false;
    // A negative result means the table has no such name, and only then are the others asked. A
    // known name with a refused text ends here as not taken.
    int result = SetTableAttribute(Fields(), name, text);
    if (result >= 0)
        taken = result == 1;
    else if (m_conveyor.HasAttribute(name))
        taken = m_conveyor.SetAttribute(name, text);
    else if (m_trigger.HasAttribute(name))
        taken = m_trigger.SetAttribute(name, text);
    else
        taken = CSubject::SetAttribute(name, text);
    if (taken) {
        std::string after;
        if (!had || !GetAttribute(name, after) || after != before)
            m_bChanged = true;
    }
    return taken;
}

int CProductConf::CheckAttribute(std::string_view name, const char* value) const
{
    static const char* const delays[] = {"StartDelay", "StartDist", "LockDelay", "LockDist", "StopDelay", "StopDist"};
    std::string_view text = value ? value : "";
    for (const char* delay : delays) {
        if (name == delay) {
            int32_t number = 0;
            // The limit applies after rounding: 16000000 passes and 16000001 does not. A null
            // value was turned into an empty text above.
            return ParseRoundedInt(text, number) && number >= 0 && number < 16000001 ? 0 : 2;
        }
    }
    if (name == "HeadName" || name == "ZOffset")
        return 0;
    // These three names have no row in Fields(); they are only checked here, as whole-number
    // codes.
    if (name == "StartTrigger" || name == "ConsTrigger" || name == "StopTrigger") {
        int32_t code = 0;
        if (!qx::product::ParseInt(text, code))
            return 2;
        if (name == "StartTrigger")
            return code >= 1 && code <= 8 ? 0 : 2;
        if (name == "ConsTrigger")
            return code >= 0 && code <= 8 ? 0 : 2;
        return code == 0 || (code >= 2 && code <= 7) ? 0 : 2;
    }
    if (m_conveyor.HasAttribute(name))
        return m_conveyor.CheckAttribute(name, value);
    if (m_trigger.HasAttribute(name))
        return m_trigger.CheckAttribute(name, value);
    return 1;
}

// Stricter than setting "HeadName" through SetAttribute, which does not look into the database.
// Giving the current name again succeeds without raising the changed flag.
bool CProductConf::SetHeadName(const char* name)
{
    if (!name || !*name || !m_pDatabase || !dynamic_cast<PHead*>(m_pDatabase->GetEntry("Heads", name)))
        return false;
    if (m_strHeadName != name) {
        m_strHeadName = name;
        m_bChanged = true;
    }
    return true;
}

PHead* CProductConf::GetHead() const
{
    if (!m_pDatabase)
        return nullptr;
    // The stored name may have no head behind it, so the search falls through to the first PHead
    // in the category. The name is not updated then and can differ from the head returned.
    if (!m_strHeadName.empty()) {
        if (auto* head = dynamic_cast<PHead*>(m_pDatabase->GetEntry("Heads", m_strHeadName.c_str())))
            return head;
    }
    const CDbMap* heads = m_pDatabase->GetCategory("Heads");
    if (!heads)
        return nullptr;
    for (const char* name : heads->GetNames()) {
        if (auto* head = dynamic_cast<PHead*>(heads->Lookup(name)))
            return head;
    }
    return nullptr;
}

void CProductConf::Notify()
{
    // Cleared before the observers run, so they see an unchanged configuration, and an edit made
    // by one of them raises the flag again and keeps it.
    m_bChanged = false;
    CSubject::Notify();
}

void CProductConf::Store(COStream& os)
{
    AttributeList values;
    if (HasUuid())
        values.emplace_back("UUID", GetUuid());
    AppendTable(Fields(), values);
    m_conveyor.AppendValues(values);
    m_trigger.AppendValues(values);
    StoreAttributeRecord(*this, os, values);
}

void CProductConf::Restore(CIStream& is)
{
    RestoreAttributeRecord(*this, is);
    // Comes last, because values put in through SetAttribute during the restore would raise the
    // flag.
    m_bChanged = false;
}
