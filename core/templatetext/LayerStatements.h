#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// The LAYER statements of a template text, each as written, one a line, in the order
// they stand: what a reader needs to make the text's layers, without laying out its
// glyphs, codes and shapes. Statements are found as the reader finds them (keywords and
// quoted texts between blanks and '#' comments; a statement's arguments between its
// parentheses, quoted texts in them skipped whole). Null where the text leaves the ground
// this scan follows: a matrix (its cells' LAYER statements are no layers of the
// template), parentheses inside arguments, a quoted text or an argument list that does
// not end, a character no statement starts with. The text's other errors are not seen.
std::optional<std::string> LayerStatementsOf(std::string_view text);

}  // namespace qx
