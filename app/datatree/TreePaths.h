#pragma once
#include <span>

#include "app/datatree/AxesPaths.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/LaserPaths.h"
#include "app/datatree/MachinePaths.h"

// The vocabulary of the controller data tree: constant location paths, absolute
// from "/Root", case-sensitive. A child path is its parent, "/" and the name; an
// attribute is its element, "/@" and the name.

namespace qx::treepath {

inline constexpr char kRoot[] = "/Root";
inline constexpr char kLasers[] = "/Root/Lasers";
inline constexpr char kDatabases[] = "/Root/Databases";
inline constexpr char kAxesControl[] = "/Root/AxesControl";
inline constexpr char kMachineControl[] = "/Root/MachineControl";
inline constexpr char kSystem[] = "/Root/System";
inline constexpr char kSystemOperationRequest[] = "/Root/System/OperationRequest";

// Every absolute path of the outline above (the prefixes and fragments aside), parents
// before their children.
std::span<const char* const> AllNamedPaths();

}  // namespace qx::treepath
