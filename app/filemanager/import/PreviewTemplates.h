#pragma once
// The template texts the font and logo viewers draw. Names and sample texts stand between
// quotation marks with each of their own marks doubled, so no name or sample can add
// statements of its own; the texts grow with their input (no fixed buffer).
#include <string>
#include <string_view>

namespace qx::filemanager {

// The text between quotation marks, each mark in it doubled.
std::string QuotedTemplateText(std::string_view text);
// FillParam(DOT,…) Font("<name>") "<sample>"
std::string FontPreviewTemplate(std::string_view fontName, std::string_view sample);
// FillParam(SQUARE,…)Logo("<name>")
std::string LogoPreviewTemplate(std::string_view logoName);

}  // namespace qx::filemanager
