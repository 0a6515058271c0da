#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The job grid's vocabulary: columns by index, their header texts (whose trimmed forms are
// also the job file's element names), the cell keywords and the cell colours.

namespace qx::jobrix {

// The program's name (message-box titles) and version (caption, job files, versions file).
inline constexpr std::string_view kProgramName = "Jobrix";
inline constexpr std::string_view kJobrixVersion = "1.2.12";
// Shown when the main program's database structure cannot be read (at the link's set-up
// and at a job's run).
inline constexpr std::string_view kNoDescription =
    "Can't retrieve DB structure. Do not save database in Quorvantix. Reload database or close Quorvantix now.";

enum GridColumn : int {
    kColNumber = 0,  // row number
    kColHidden = 1,
    kColAction = 2,
    kColTemplate = 3,
    kColLayer = 4,
    kColParameter = 5,
    kColIndex = 6,
    kColConfiguration = 7,
    kColRepeat = 8,
    kColDelay = 9,
    kGridCols = 14,  // 10 to 13 stay empty and hidden
};
inline constexpr int kGridRows = 256;             // header row and 255 job lines
inline constexpr int kFirstJobCol = kColAction;   // the eight columns of a job line
inline constexpr int kLastJobCol = kColDelay;

// Titles of columns 2 to 9; the file format's element names.
inline constexpr std::array<std::string_view, 8> kColumnTitles = {
    "Action", "Template", "Layer", "Parameter", "Index", "Configuration", "Repeat", "Delay"};

// The header text a column gets in row 0: " Nb", twelve blanks before the titles of
// columns 2 to 7, the bare titles of 8 and 9, nothing elsewhere.
std::string HeaderText(int col);

// Cell texts with a meaning of their own; compared exactly.
inline constexpr std::string_view kMark = "Mark";
inline constexpr std::string_view kSaveDB = "Save DB";
inline constexpr std::string_view kLayerSettings = "(Layer Settings)";
inline constexpr std::string_view kObjectSettings = "(Object Settings)";
inline constexpr std::string_view kAllLayers = "(All Layers)";
inline constexpr std::string_view kDefaultLayer = "Default Layer";
inline constexpr std::string_view kNoTemplate = "No Template available";
inline constexpr std::string_view kNoParameterSets = "No Parameter Sets Defined";
inline constexpr std::string_view kNoConfigurations = "No Configurations Defined";

// A colour as red, green, blue.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightRed{255, 128, 128};  // first invalid cell of a line
inline constexpr Rgb kPink{255, 128, 255};      // "(Object Settings)" in conflict
inline constexpr Rgb kRed{255, 0, 0};           // copy mark, the line being run
inline constexpr Rgb kBlue{0, 0, 255};          // header cells of the job columns
inline constexpr Rgb kGreen{0, 255, 0};         // a line's settings being applied
inline constexpr Rgb kYellow{255, 255, 0};      // settings applied, laser awaited
inline constexpr Rgb kEditGrey{224, 224, 224};  // back colour of the in-place lists

}  // namespace qx::jobrix
