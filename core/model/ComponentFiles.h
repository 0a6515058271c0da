#pragma once
// The component files of a "comps" folder ("*.las" lasers, "*.hd" marking heads, "*.obj"
// lenses), looked up one way for the program and the controller simulator alike.
#include <functional>
#include <string>
#include <string_view>

class CKeyValueFile;

namespace qx::model {

// Whether n may name a file by its path (the program's own callers), or only a file of the
// folder by its name (names a peer sends).
enum class ComponentPaths { Any, FolderOnly };

// The component name that n stands for: the "NAME" of the file n names (a path of an
// existing file, or the name of a file in folder, such as "ftheta160.obj" as the
// controller's "EEPROM"/"LENS_OBJECTIV" gives it), else n itself.
std::string WantedComponentName(const std::string& folder, const std::string& n,
                                ComponentPaths paths = ComponentPaths::Any);

// Offers each file of folder with the extension (".obj") whose "NAME" equals the wanted
// name of n (byte for byte), in name order, to take until it returns true. False when no
// file was taken.
bool FindComponentFile(const std::string& folder, std::string_view extension, const std::string& n,
                       const std::function<bool(const CKeyValueFile&)>& take,
                       ComponentPaths paths = ComponentPaths::Any);

}  // namespace qx::model
