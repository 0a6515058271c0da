#pragma once
#include <cstdint>

class CPerDatabase;
class PPersistent;

// How a touched object reaches its database without the persistent base
// depending on the database's header.
namespace qx {

// The database's next change count.
std::int64_t NextChangeCountOf(CPerDatabase& database);
// Marks the category map that holds the object as changed.
void EntryTouched(CPerDatabase& database, PPersistent& object);

}  // namespace qx
