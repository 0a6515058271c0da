#pragma once
#include <string>
#include <string_view>

// The controller's own file tree ("/Vornalis/version.txt", "/Vornalis/Database/db.xml")
// is read under one local folder that stands for the controller's root: the
// controller simulator fills it, tests point it elsewhere. One setting for the
// whole process.
namespace qx {

inline constexpr char kControllerFolder[] = "/Vornalis";
inline constexpr char kMemoryCardVersionFile[] = "/Vornalis/version.txt";

// The root folder; by default "controller" under the data root (XDG data folder).
std::string GetControllerRoot();
// Replaces the root for the whole process; an empty folder restores the default.
void SetControllerRoot(std::string folder);
// The local path of a controller path such as kMemoryCardVersionFile: root + path.
std::string ControllerPath(std::string_view controllerPath);

}  // namespace qx
