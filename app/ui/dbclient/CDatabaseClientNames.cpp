// The cached name lists of the five categories.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <algorithm>
#include <optional>

#include "core/persist/AsciiChars.h"

namespace {

// Each list's category as the server names it, in the order of the lists.
constexpr std::string_view kListCategories[] = {"Job", "Font", "Logo", "Product", "PSet"};

// The list of a category, any case.
std::optional<std::size_t> ListOf(std::string_view category)
{
    for (std::size_t i = 0; i < std::size(kListCategories); ++i)
        if (qx::EqualsNoCase(category, kListCategories[i]))
            return i;
    return std::nullopt;
}

}  // namespace

int CDatabaseClient::RefreshEntryNames(std::string_view category)
{
    const std::optional<std::size_t> list = ListOf(category);
    if (!list || !m_databaseControl.IsValid())
        return 0;
    // The databases name their categories case-sensitively: the server is asked in its own
    // spelling, so that "job" finds the jobs.
    qx::dbclient::ListDriver names(qx::dbclient::ListDriver::kProgId);
    if (!m_databaseControl.GetEntries(kListCategories[*list], names))
        return 0;
    const int count = std::max(names.GetCount(), 0);
    std::vector<std::string> read;
    std::string name;
    // Never more names than the list counted; the cache holds what could be read.
    for (bool more = count > 0 && names.StepFirst(); more && static_cast<int>(read.size()) < count;
         more = names.Next()) {
        names.GetPropertyW("name", name);
        read.push_back(name);
    }
    m_names[*list] = std::move(read);
    return static_cast<int>(m_names[*list].size());
}

std::string CDatabaseClient::GetEntryName(std::string_view category, int index)
{
    if (!m_databaseControl.IsValid() || index < 0)
        return {};
    const int count = RefreshEntryNames(category);
    if (index >= count)
        return {};
    const std::optional<std::size_t> list = ListOf(category);
    return list ? m_names[*list][static_cast<std::size_t>(index)] : std::string();
}

const std::vector<std::string>& CDatabaseClient::GetCachedNames(std::string_view category) const
{
    static const std::vector<std::string> kNone;
    const std::optional<std::size_t> list = ListOf(category);
    return list ? m_names[*list] : kNone;
}
