#pragma once

namespace qx {

// Registers "CParameterSet", "CNdYAGParameter", "CCO2Parameter" and
// "CSimpleParameter" with the class registry. Each class also registers from a
// static initialiser of its own file; calling this makes sure a program that
// only creates them by name links them all.
void RegisterParameterClasses();

}  // namespace qx
