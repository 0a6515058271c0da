/*
 * Keeps component files in the order they were added and finds them by position or name. Pointers
 * handed out stay owned by the list.
 */
#include "app/ui/dbclient/CComps.h"

#include <optional>
#include <string>

#include "core/model/CKeyValueFile.h"

CComps::CComps() = default;

CComps::~CComps() = default;

void CComps::Add(std::unique_ptr<CKeyValueFile> file)
{
    // Null is dropped here because Find dereferences each element unchecked.
    if (file)
        m_files.push_back(std::move(file));
}

CKeyValueFile* CComps::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_files[static_cast<std::size_t>(index)].get();
}

CKeyValueFile* CComps::Find(std::string_view name) const
{
    for (const auto& file : m_files) {
        // A file without a "NAME" value is passed over, even for an empty search name.
        const std::optional<std::string> value = file->GetValue("NAME");
        if (value && *value == name)
            return file.get();
    }
    return nullptr;
}
