#pragma once
#include <string_view>

class CPerDatabase;
class POrder;
class PPersistent;

// What the client's operations share about the local database.

namespace qx::dbclient {

// The local entry of (category, name); null without a database or entry. An empty name
// is no entry (it would be the category itself).
PPersistent* LocalEntry(const CPerDatabase* database, std::string_view category, std::string_view name);

template <class T>
T* LocalEntryAs(const CPerDatabase* database, std::string_view category, std::string_view name)
{
    return dynamic_cast<T*>(LocalEntry(database, category, name));
}

// Prepares the order after its names or template changed: not forced, placement reset.
// An order that cannot be prepared stays unprepared and says why when it is marked; the
// change that led here stands. Nothing for null.
void PrepareOrder(POrder* order);

// Names of the database are never empty: an empty one stands for the whole category in
// the server's calls. A name must also be UTF-8 to reach the server at all.
bool IsEntryName(std::string_view name);

}  // namespace qx::dbclient
