/*
 * Fetches one text of the database's laser description and returns it as a trimmed copy that does
 * not depend on the entry.
 */
#include "core/model/internal/LaserEntries.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

namespace qx::model {

std::optional<std::string> GetLaserEntry(const CPerDatabase* database, std::string_view key)
{
    if (database == nullptr)
        return std::nullopt;
    // GetEntry is given a C string, and a string_view need not end in a NUL.
    const std::string name(key);
    // The cast gives null for a null entry and for one of another type, so one test covers both.
    const auto* entry = dynamic_cast<const CTextString*>(database->GetEntry(kLaserCategory, name.c_str()));
    if (entry == nullptr || !entry->HasText())
        return std::nullopt;
    return std::string(qx::TrimSpace(entry->GetView()));
}

}  // namespace qx::model
