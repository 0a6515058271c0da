#pragma once

namespace qx {

// Registers "COrder" with the class registry. The order also registers from a
// static initialiser of its own file; calling this makes sure a program that
// only creates orders by name links them.
void RegisterOrderClasses();

}  // namespace qx
