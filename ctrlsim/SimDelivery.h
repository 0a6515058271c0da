#pragma once
// What a controller holds when it is delivered: the component files of its laser, marking
// head and lens, and the database entries that describe them.
#include <string>
#include <vector>

class CPerDatabase;

namespace qx::sim {

// The delivered components (docs/ctrlsim.md, "Root").
inline constexpr const char* kSimHeadName = "Scan 10";
inline constexpr const char* kSimLensName = "F-Theta 160";
// The lens file's name without ".obj", as "EEPROM"/"LENS_OBJECTIV" names it.
inline constexpr const char* kSimLensFile = "ftheta160";

// The system's name, serial number and factory network settings under "EEPROM"; the
// simulator stores a changed address and keeps listening where it was started.
inline constexpr const char* kSimSystemName = "Simulator";
inline constexpr const char* kSimSerialNumber = "SIM-0001";
inline constexpr const char* kSimFactoryAddress = "192.168.1.100";
inline constexpr const char* kSimFactoryMask = "255.255.255.0";

// One component file: its name in "comps" and its text.
struct SimComponentFile {
    const char* name;
    const char* text;
};
// The laser (".las"), the marking head (".hd") and the lens (".obj").
const std::vector<SimComponentFile>& DeliveredComponentFiles();

// Writes each component file into folder (made when missing) unless a file of that name is
// there. False (error set) when the folder or a file cannot be written.
bool WriteComponentFiles(const std::string& folder, std::string& error);

// Fills database with what a delivered controller holds, from the component files of
// compsFolder (the delivered texts where a file cannot be read): the laser category, the
// head and lens names under "Config", "EEPROM"/"LENS_OBJECTIV", the system's name and
// serial number and network settings under "EEPROM", the scanner and the lens,
// the default head "Ostvalen" with its marking field, the built-in font "STAND-1L" and the
// parameter set "Paper" with one index level. Entries that are there stay. False (error
// set) when the database refuses an entry.
bool FillDeliveredDatabase(CPerDatabase& database, const std::string& compsFolder, std::string& error);

}  // namespace qx::sim
