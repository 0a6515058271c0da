#pragma once
// The linear symbologies: one row each, read by the template-text reader, the
// reader that builds the data tree and the writer that turns the tree back
// into statement text. A new symbology is its class, a row here and its tests.
#include "core/barcode/CBarcode.h"

#include <memory>
#include <string_view>
#include <vector>

namespace qx {

// Where the human-readable text of a code goes.
enum class BarcodeTextSide {
    kLine,     // on a text line of its own, above or below the bars
    kBelow,    // drawn by the code below the bars, never above, no line of its own
    kAnySide,  // drawn by the code above or below, and on a line as well; the
               // statement may switch the check digit's display
};

struct Symbology {
    const char* word;      // in statement text (compared without case)
    const char* treeWord;  // the data tree's "BarcodeTyp"
    std::unique_ptr<CBarcode> (*make)();
    BarcodeTextSide textSide;
    bool digitGlyphs;      // the code draws digits of the system font: load them up front
    float treeGapNarrow;   // the tree's "GapNarrow" when the statement gives none
};

// The row of a statement word (any case), or of a tree word (exact); null for none.
const Symbology* FindSymbology(std::string_view word);
const Symbology* FindSymbologyByTreeWord(std::string_view treeWord);
// Every row, the built-in ones first.
std::vector<const Symbology*> Symbologies();

// Adds a row after the built-in ones; false when its statement or tree word is
// taken. Rows are added before reading starts: readers do not lock the table.
// The words must outlive the row.
bool RegisterSymbology(const Symbology& row);
// Removes a row added by RegisterSymbology; the built-in rows stay.
bool UnregisterSymbology(std::string_view word);

}  // namespace qx
