#pragma once
#include <string>
#include <string_view>

// Folders of the program and its writable files. The program folder (where the
// executable lives) is read-only once installed; everything the program writes
// ("temp", "customscripts", "threshold.ini", "~import", "pstoedit/aiimport.cmd") lives
// under the data root instead. Paths given to these functions may use '/' or '\';
// paths they make use '/'.

namespace qx {

// $XDG_DATA_HOME/quorvantix, or ~/.local/share/quorvantix; not created here.
std::string GetDataRoot();
// Replaces the data root for the whole process (tests, a start-up option); an empty
// folder goes back to the default.
void SetDataRoot(std::string folder);

// '\' turned into '/'.
std::string NormalizePath(std::string_view path);

// Reads "threshold.ini" of the temp folder: true and the value when it holds one
// whole decimal number (blanks around it allowed).
bool ReadThreshold(int& value);

}  // namespace qx

// Folder of the running program, without a trailing '/'; empty when unknown.
std::string GetModuleDirectory();
// The same into out; 1, or 0 when the folder is unknown.
int GetProgramDirectory(std::string& out);

// "temp" under the data root, created when missing; 1, or 0 when it cannot be made.
int GetTempDirectory(std::string& out);
// "customscripts" under the data root (not created here).
std::string GetCustomScriptsDirectory();

// Creates every missing folder up to the path's last separator; true when that
// folder exists afterwards or the path has no folder part.
bool CreateFolderOfFile(std::string_view path);
// True when the path exists or one missing folder level could be made.
bool EnsureDirectoryExists(std::string_view path);

// Deletes every file and folder inside the folder, folders emptied first, leaving
// entries whose name begins with '.' (and so the folders holding them). Symbolic
// links are removed, never followed. 0 when the folder does not exist or cannot be
// opened, else 1. The folder itself stays.
int DeleteDirectoryContents(std::string_view folder);

// True when the file system knows the path.
bool FileExistsW(std::u16string_view path);

// "threshold.ini" in the temp folder; 1, or 0 when the temp folder cannot be made.
int GetThresholdIniPath(std::string& out);
// Creates or replaces "threshold.ini" with the value in decimal, no line end.
bool WriteThreshold(int value);

namespace qx {
// $XDG_CONFIG_HOME/quorvantix, or ~/.config/quorvantix; not created here.
std::string GetConfigRoot();
}  // namespace qx
