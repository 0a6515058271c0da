/*
 * Holds the rules behind the layer grid: column headers and widths, cell texts, sorting, and the
 * changes a user makes to a layer's flags, transparency and colour. The functions keep no state of
 * their own and work on the layer or rows passed in. For sorting, LayerSortKey turns a cell into a
 * text key, and SortLayerRows orders the rows by comparing those keys through CompareLayerKeys.
 * The flag functions work together: the active layer can't be hidden or locked here, and hiding a
 * layer also locks it.
 */
#include "app/editcmds/layout/LayerGrid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"

namespace qx::editcmds {

namespace {

// Indexed by column number, so the order must match the kCol constants. An entry with a null
// header needs a text id, because LayerColumnHeader builds a string from one or the other.
constexpr std::array<LayerColumnInfo, kLayerColumnCount> kLayerColumns{{
    {"Name", 0, "Name", 110, 0},
    {"#", 0, "Number", 30, 0},
    {nullptr, 16176, "Visible", 0, 25},
    {nullptr, 16175, "Print", 0, 25},
    {nullptr, 16177, "Active", 0, 25},
    {nullptr, 16174, "Lock", 0, 25},
    {"MSeq", 0, "MSeq", 70, 0},
    {"Index", 0, "Index", 70, 0},
    {"VSeq", 0, "VSeq", 70, 0},
    {nullptr, 16189, "Script", 0, 25},
    {nullptr, 16190, "Delay", 0, 30},
    {nullptr, 16179, "Mark", 0, 25},
    {nullptr, 16178, "Color", 0, 25},
}};

std::string LayerIntText(long long value) { return qx::FormatInt(value); }

// The decimal value of a text as the C library's atoi reads it: blanks, a sign, digits
// up to the first other character; 0 without digits.
long long LayerLeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // The sign is taken here because from_chars accepts no plus sign.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const char* end = first;
    while (end != last && *end >= '0' && *end <= '9')
        ++end;
    if (end == first)
        return 0;
    // Only digits are passed in, so the one possible failure is a number too large for 64 bits,
    // which counts as 0.
    if (std::from_chars(first, end, value).ec != std::errc())
        value = 0;
    return negative ? -value : value;
}

// Leaves bytes outside A to Z alone, so the parts of multi-byte UTF-8 characters stay intact.
char LayerFoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const LayerColumnInfo& GetLayerColumn(int column)
{
    // A column out of range yields the nearest entry: -1 gives the first, too large a number the
    // last.
    return kLayerColumns[static_cast<std::size_t>(std::clamp(column, 0, kLayerColumnCount - 1))];
}

std::string LayerColumnHeader(int column)
{
    const LayerColumnInfo& info = GetLayerColumn(column);
    if (info.textId != 0)
        return qx::appui::LoadText(info.textId);
    return info.header;
}

int LayerColumnDefaultWidth(int column)
{
    const LayerColumnInfo& info = GetLayerColumn(column);
    if (info.fixedWidth > 0)
        return info.fixedWidth;
    // Characters of the header, not bytes ("Übernehmen" counts its Ü once).
    const std::string header = LayerColumnHeader(column);
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, leaving one count per
    // character. At 8 pixels each, a header of four characters with 25 extra becomes 57 wide.
    const auto characters = std::count_if(header.begin(), header.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return 8 * static_cast<int>(characters) + info.extraWidth;
}

bool IsEditableLayerColumn(int column)
{
    return column == kColMSeq || column == kColIndex || column == kColVSeq || column == kColDelay ||
           column == kColMark;
}

// The count column sorts as a number although it can't be edited.
bool IsNumericLayerColumn(int column) { return column == kColCount || IsEditableLayerColumn(column); }

std::string ScriptMark(const CLayer& layer)
{
    const bool start = !layer.m_strStartScript.empty();
    const bool end = !layer.m_strEndScript.empty();
    if (start && end)
        return "S/E";
    if (start)
        return "S";
    if (end)
        return "E";
    return " ";
}

// A negative component count stands for an unknown one and shows as "?". Check and colour columns
// have no text and give an empty string.
std::string LayerCellText(const CLayer& layer, int column, int componentCount)
{
    switch (column) {
    case kColName:
        return layer.m_strName;
    case kColCount:
        return componentCount < 0 ? std::string("?") : LayerIntText(componentCount);
    case kColMSeq:
        return LayerIntText(layer.m_iMSeq);
    case kColIndex:
        return LayerIntText(layer.m_iIndexLevel);
    case kColVSeq:
        return LayerIntText(layer.m_iVSeq);
    case kColScript:
        return ScriptMark(layer);
    case kColDelay:
        return LayerIntText(layer.m_iDelay);
    case kColMark:
        return LayerIntText(layer.m_iRepeat);
    default:
        return {};
    }
}

// Returns -1 for a column without a check mark. Lock is the inverse of the stored m_bUnlocked.
int LayerCellCheck(const CLayer& layer, int column)
{
    switch (column) {
    case kColVisible:
        return layer.m_bVisible ? 1 : 0;
    case kColPrint:
        return layer.m_bPrint ? 1 : 0;
    case kColActive:
        return layer.m_bActive ? 1 : 0;
    case kColLock:
        return layer.m_bUnlocked ? 0 : 1;
    default:
        return -1;
    }
}

std::string LayerSortKey(const CLayer& layer, int column, int componentCount)
{
    // Relies on the four check columns lying next to each other; their keys are "0" or "1".
    if (column >= kColVisible && column <= kColLock)
        return LayerIntText(LayerCellCheck(layer, column));
    if (column == kColColour)
        return LayerIntText(static_cast<std::int32_t>(layer.m_uColour));
    return LayerCellText(layer, column, componentCount);
}

// Numeric columns compare by value, so "9" comes before "10", and an unknown count "?" ranks as 0.
// Other columns compare byte by byte without regard to ASCII case, and a text that begins another
// comes first: "Lay" before "layer".
int CompareLayerKeys(int column, std::string_view a, std::string_view b)
{
    if (IsNumericLayerColumn(column)) {
        const long long x = LayerLeadingInt(a), y = LayerLeadingInt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LayerFoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(LayerFoldAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void SortLayerRows(std::vector<LayerGridRow>& rows, int column, bool ascending)
{
    // A stable sort gives what inserting each row before the first one it must precede
    // gives, in n log n.
    std::stable_sort(rows.begin(), rows.end(), [&](const LayerGridRow& a, const LayerGridRow& b) {
        // Descending order tests for "greater" instead of negating "less", which would make equal
        // rows precede each other and break the strict ordering the sort requires.
        const int order = CompareLayerKeys(column, a.key, b.key);
        return ascending ? order < 0 : order > 0;
    });
}

// Returns false, changing nothing, for the active layer. Showing a layer again doesn't unlock it.
bool ToggleLayerVisible(CLayer& layer)
{
    if (layer.m_bActive)
        return false;
    layer.m_bVisible = !layer.m_bVisible;
    if (!layer.m_bVisible)
        layer.m_bUnlocked = false;
    return true;
}

void ToggleLayerPrint(CLayer& layer) { layer.m_bPrint = !layer.m_bPrint; }

// Refuses hidden layers too, so that a hidden layer can't be unlocked from here.
bool ToggleLayerLock(CLayer& layer)
{
    if (layer.m_bActive || !layer.m_bVisible)
        return false;
    layer.m_bUnlocked = !layer.m_bUnlocked;
    return true;
}

// Returns false if the layer is active already. Layers are told apart by address, so the argument
// must be the list's own object, or its entry would be switched off with the others. The layer
// active before stays as visible and unlocked as it was.
bool MakeLayerActiveFromGrid(CLayerList& layers, CLayer& layer)
{
    if (layer.m_bActive)
        return false;
    for (int id : layers.GetIds()) {
        if (CLayer* other = layers.GetLayer(id); other != nullptr && other != &layer)
            other->m_bActive = false;
    }
    layer.m_bActive = true;
    layer.m_bVisible = true;
    layer.m_bUnlocked = true;
    return true;
}

int LayerTransparency(const CLayer& layer) { return 100 - layer.m_iOpacity; }

std::string TransparencyText(int value) { return LayerIntText(value) + " %"; }

std::optional<int> ParseTypedTransparency(std::string_view text)
{
    // Strips what TransparencyText appends, so "40 %" becomes "40" and the displayed text can be
    // read back.
    while (!text.empty() && (text.back() == ' ' || text.back() == '%'))
        text.remove_suffix(1);
    if (!IsUnsignedNumber(text))
        return std::nullopt;
    const long long value = LayerLeadingInt(text);
    if (value < 0 || value > 100)
        return std::nullopt;
    return static_cast<int>(value);
}

// More lenient than ParseTypedTransparency: text after the number is ignored, so " 35 abc" gives
// 35, while "abc" and "120" give nothing.
std::optional<int> ParseLeftTransparency(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::size_t digits = i;
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+'))
        ++digits;
    // Checked up front because LayerLeadingInt returns 0 both for "0" and for a text without
    // digits.
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9')
        return std::nullopt;
    const long long value = LayerLeadingInt(text);
    if (value < 0 || value > 100)
        return std::nullopt;
    return static_cast<int>(value);
}

void SetLayerTransparency(CLayer& layer, int transparency) { layer.SetOpacity(100 - transparency); }

// Gives eight colours with red in the lowest byte and blue changing fastest. Full blue is 254
// rather than 255, so white is 0xFEFFFF; LayerColourFromDialog applies the same limit.
std::vector<std::uint32_t> LayerColourChoices()
{
    std::vector<std::uint32_t> colours;
    for (std::uint32_t red : {0u, 255u})
        for (std::uint32_t green : {0u, 255u})
            for (std::uint32_t blue : {0u, 254u})
                colours.push_back(red | (green << 8) | (blue << 16));
    return colours;
}

std::uint32_t LayerColourFromDialog(std::uint32_t colour)
{
    // Lowers a blue of 255 to 254 and keeps red and green: 0xFFFFFF becomes 0xFEFFFF, which
    // matches the entry in LayerColourChoices.
    if (((colour >> 16) & 0xFF) == 255)
        colour = (colour & 0x0000FFFF) | (254u << 16);
    return colour & 0x00FFFFFF;
}

int LayerCellNumber(std::string_view text)
{
    const long long value = LayerLeadingInt(text);
    // Clamped before narrowing, so "3000000000" gives 2147483647 instead of wrapping to a negative
    // number.
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool IsValidLayerName(std::string_view name) { return !name.empty() && name.find('"') == std::string_view::npos; }

}  // namespace qx::editcmds
