#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLayer;
class CLayerList;

// What the layers dialog shows and does with its grid, without a window: the columns,
// the cell texts and sort keys, the stable sort, the rules of the check cells, the
// transparency texts and the colour choices. The dialog puts the results on the screen.

namespace qx::editcmds {

enum LayerColumn : int {
    kColName = 0,
    kColCount = 1,
    kColVisible = 2,
    kColPrint = 3,
    kColActive = 4,
    kColLock = 5,
    kColMSeq = 6,
    kColIndex = 7,
    kColVSeq = 8,
    kColScript = 9,
    kColDelay = 10,
    kColMark = 11,
    kColColour = 12,
    kLayerColumnCount = 13,
};

struct LayerColumnInfo {
    const char* header;      // the header when textId is 0
    unsigned textId;         // catalogue text of the header; 0 none
    const char* profileKey;  // its width under "Layout\LayersGrid"
    int fixedWidth;          // pixels; 0: 8 x header length + extraWidth
    int extraWidth;
};
const LayerColumnInfo& GetLayerColumn(int column);
// The header text of the column (catalogue or fixed).
std::string LayerColumnHeader(int column);
// The default width: the fixed one, else 8 per character of the header plus the extra.
int LayerColumnDefaultWidth(int column);

// Columns whose cells are edited in place (digits).
bool IsEditableLayerColumn(int column);
// Columns whose keys compare as numbers (decimal value of the text); the others as text
// without regard to case.
bool IsNumericLayerColumn(int column);

// " " no script, "S" start only, "E" end only, "S/E" both.
std::string ScriptMark(const CLayer& layer);
// The text of a cell; componentCount -1 shows "?" in column 1. Check and colour columns
// have none.
std::string LayerCellText(const CLayer& layer, int column, int componentCount);
// The check value of columns 2 to 5 (1 or 0); -1 for the other columns.
int LayerCellCheck(const CLayer& layer, int column);
// The sort key: "%d" of the check value or colour for columns 2 to 5 and 12, else the
// cell text.
std::string LayerSortKey(const CLayer& layer, int column, int componentCount);

struct LayerGridRow {
    int layerId = -1;
    std::string name;
    std::string key;
};
// Stable: rows with equal keys keep their order. Ascending puts a row before the first
// with a greater key, descending before the first with a smaller one.
void SortLayerRows(std::vector<LayerGridRow>& rows, int column, bool ascending);
// -1, 0, 1 as the dialog compares two keys of the column.
int CompareLayerKeys(int column, std::string_view a, std::string_view b);

// The check cells. Each returns false when the click is refused (nothing changed).
// Visible: refused for the active layer; a layer that becomes invisible is locked too.
bool ToggleLayerVisible(CLayer& layer);
void ToggleLayerPrint(CLayer& layer);
// Lock: refused for the active layer and for an invisible one.
bool ToggleLayerLock(CLayer& layer);
// Active from the grid: active, visible and unlocked; every other layer inactive. False
// when it was active already.
bool MakeLayerActiveFromGrid(CLayerList& layers, CLayer& layer);

// Transparency in percent (100 - opacity).
int LayerTransparency(const CLayer& layer);
// "%d %".
std::string TransparencyText(int value);
// While typing: trailing blanks and '%' dropped; an unsigned number 0..100 (an empty text
// counts as 0) gives its value, anything else none.
std::optional<int> ParseTypedTransparency(std::string_view text);
// On leaving the edit: the leading integer ("%i"); none without one or outside 0..100.
std::optional<int> ParseLeftTransparency(std::string_view text);
// Opacity 100 - transparency, alpha from it.
void SetLayerTransparency(CLayer& layer, int transparency);

// The colour box's swatches: red, green in {0, 255}, blue in {0, 254}, nested in that
// order (black first).
std::vector<std::uint32_t> LayerColourChoices();
// A colour from the colour dialog as the layer keeps it: blue 255 becomes 254.
std::uint32_t LayerColourFromDialog(std::uint32_t colour);

// The whole number a grid cell's text holds, as atoi reads it (0 without digits).
int LayerCellNumber(std::string_view text);

// New layer and rename: not empty and no double quote.
bool IsValidLayerName(std::string_view name);

}  // namespace qx::editcmds
