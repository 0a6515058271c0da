/*
 * Keeps a scan head type as a list of keys with their texts. Attribute access and storage pass
 * that list to shared component helpers, and the named getters look up their key in it at each
 * call, so no value is held twice.
 */
#include "core/model/CScanner.h"

using namespace qx::product;

CScanner::CScanner(CPerDatabase* database) : PPersistent(database) {}

CScanner& CScanner::operator=(const CScanner& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void CScanner::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    // Another class hands over only its PPersistent part; the keys here then stay.
    if (auto* scanner = dynamic_cast<const CScanner*>(&other)) {
        SetUuid(scanner->GetUuid());
        m_keys = scanner->m_keys;
    }
}

bool CScanner::GetAttribute(std::string_view name, std::string& value) const
{
    return GetComponentAttribute(*this, m_keys, name, value);
}

bool CScanner::SetAttribute(std::string_view name, const char* text)
{
    int result = SetComponentAttribute(m_keys, name, text);
    // A negative result sends the name on to the base class, while 0 is a refusal and final.
    return result < 0 ? PPersistent::SetAttribute(name, text) : result == 1;
}

void CScanner::Store(COStream& os)
{
    StoreComponent(*this, m_keys, os);
}

void CScanner::Restore(CIStream& is)
{
    RestoreComponent(*this, m_keys, is);
}

std::string CScanner::GetScannerName() const
{
    const std::string* name = m_keys.Find("NAME");
    return name ? *name : std::string();
}

std::string CScanner::GetAllowedObjectives() const
{
    const std::string* list = m_keys.Find("ALLOWED_OBJECTIVES");
    return list ? *list : std::string();
}

std::optional<std::string> CScanner::GetValue(std::string_view key) const
{
    const std::string* value = m_keys.Find(key);
    // Unlike GetScannerName, this tells a missing key from one with an empty text.
    return value ? std::optional<std::string>(*value) : std::nullopt;
}
