#pragma once
#include <string>
#include <string_view>
#include <vector>

// The texts of the file manager's database trees: group captions and categories, the
// selection text of the tree control, and the group a changed category reopens.
namespace qx::filemanager {

// String-table numbers of the group captions.
inline constexpr int kCaptionTemplates = 11350;  // "Vorlagen"
inline constexpr int kCaptionFonts = 11351;      // "Zeichensätze"
inline constexpr int kCaptionLogos = 11352;      // "Logos"
inline constexpr int kCaptionProducts = 11353;   // "Produkterfassungen"
inline constexpr int kCaptionParameters = 11354; // "Parameter"

// The category of a group caption ("Vorlagen" gives "Job", ...); any other text is
// returned unchanged. The captions are read from the catalogue at each call.
std::string CategoryFromCaption(const std::string& caption);

// The caption of a changed object's category ("Template", "PSet", "Product", "Font",
// "Logo"); empty for any other.
std::string CaptionOfObjectCategory(std::string_view category);

// The caption of the first of "PSet", "Job", "Font", "Product", "Logo" found in the text;
// the text itself when none is.
std::string ExpandedGroupOf(const std::string& text);

// Takes the first pair ("caption":"name") off the tree's selection text. False (both
// outputs empty) for an empty text or one not starting with a double quote. A font's
// name loses its count suffix.
bool ParseSelectedItem(std::string& selection, std::string& category, std::string& name);

}  // namespace qx::filemanager
