/*
 * Finds the highest parameter-set index in use for the client's actual job. ReadActualIndexCount
 * goes from client to database to job to set and stops at the first missing link, leaving the
 * result's defaults. The set's attribute text then goes through ParseIndexCount, which turns it
 * into an int or nothing.
 */
#include "app/ui/dbclient/ActualIndexCount.h"

#include <charconv>
#include <climits>
#include <string>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"

namespace qx::dbclient {

std::optional<int> ParseIndexCount(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // from_chars takes a minus but no plus.
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    // Parsed wider than int, so 3000000000 still reads and is then held at INT_MAX.
    long long value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (end == first)
        return std::nullopt;
    // On overflow from_chars leaves value at 0, so the sign has to pick the end of the range here.
    if (error == std::errc::result_out_of_range)
        return *first == '-' ? INT_MIN : INT_MAX;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

ActualIndexCount ReadActualIndexCount(const CDatabaseClient* client)
{
    ActualIndexCount result;
    CPerDatabase* database = client != nullptr ? client->GetDatabase() : nullptr;
    POrder* job = database != nullptr ? client->GetActualOrder() : nullptr;
    if (job == nullptr)
        return result;
    const char* name = job->GetParameterName();
    result.named = name != nullptr && *name != '\0';
    PPersistent* set = nullptr;
    if (!result.named) {
        if (auto* order = dynamic_cast<COrder*>(job)) {
            // Returning before looked is set lets a caller tell this wait from a set without a
            // count.
            if (!order->IsPrepared())
                return result;
            set = order->GetParameterSet();
        }
    }
    result.looked = true;
    if (set == nullptr)
        set = database->GetEntry("PSet", result.named ? name : "");
    std::string text;
    if (set != nullptr && set->GetAttribute("MaxUsedIndex", text))
        result.count = ParseIndexCount(text);
    return result;
}

}  // namespace qx::dbclient
