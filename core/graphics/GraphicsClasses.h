#pragma once

namespace qx {
// Enters every persistent class of the graphics library in the class registry.
// Programs call it once at start-up: registrations by static initialisers in a
// static library are dropped by the linker when nothing else names the file.
void RegisterGraphicsClasses();
}  // namespace qx
