#pragma once
#include <string>

class QWidget;

// A line of text over a job preview that says why it shows nothing (a job whose product
// configuration is missing), instead of an empty view that says nothing. The note is a child
// of the preview's window named "previewNote", as large as the window and following its size.
namespace qx::shell::internal {

inline constexpr const char* kPreviewNoteName = "previewNote";
// Texts of the catalogue.
inline constexpr unsigned kTextNoConfig = 9197;       // the job names no product configuration
inline constexpr unsigned kTextConfigMissing = 9198;  // the one it names is not in the database

void ShowPreviewNote(QWidget* preview, const std::string& text);
void HidePreviewNote(QWidget* preview);
// The note for a job's configuration name that the preview could not use: none, or one the
// database lacks.
std::string MissingConfigNote(const std::string& config);

}  // namespace qx::shell::internal
