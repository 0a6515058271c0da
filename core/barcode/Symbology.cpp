/*
 * Keeps the table that leads from a symbology's word to a factory for its code object. Lookups
 * scan a constant array first and then a list of rows added at run time, and return pointers into
 * that storage rather than copies. Registration runs both lookups first, so a word stays unique
 * across the two parts. Nothing here locks, so adding or removing rows must not overlap with a
 * lookup.
 */
#include "core/barcode/Symbology.h"

#include "core/barcode/linear/CBC128.h"
#include "core/barcode/linear/CBC25Industry.h"
#include "core/barcode/linear/CBC25Interleave.h"
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/linear/CBCPostnet.h"
#include "core/barcode/linear/CBCSCC14.h"
#include "core/barcode/linear/CBC_UPC_A.h"
#include "core/barcode/linear/CBarcode93.h"
#include "core/barcode/linear/CPZN.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/barcode/databar/CRSSLimited.h"

#include <list>

namespace qx {
namespace {

// Gives a class a plain function of the type that Symbology::make points to; the unique_ptr<Code>
// converts to the base pointer on return.
template <class Code>
std::unique_ptr<CBarcode> Make()
{
    return std::make_unique<Code>();
}

// The flag is a template argument because the table holds bare function pointers, which cannot
// carry a captured value: BC128 and EAN128 build the same class and differ in this setting.
template <bool Gs1>
std::unique_ptr<CBarcode> MakeCode128()
{
    auto code = std::make_unique<CBC128>();
    code->SetGS1(Gs1);
    return code;
}

using enum BarcodeTextSide;

// The built-in rows, in the order of the symbology numbers.
const Symbology kBuiltIn[] = {
    {"BC25", "BC25", Make<CBC25Industry>, kLine, false, 1.0f},
    {"BC25I", "BC25I", Make<CBC25Interleave>, kAnySide, true, 1.0f},
    {"BC39", "BC39", Make<CBC39Standard>, kLine, false, 1.0f},
    {"BC39E", "BC39E", Make<CBC39Extended>, kLine, false, 1.0f},
    {"BC93", "BC93", Make<CBarcode93>, kLine, false, 1.0f},
    {"PZN", "PZN", Make<CPZN>, kLine, false, 1.0f},
    {"EAN8", "EAN8", Make<CBCEAN8>, kBelow, true, 1.7f},
    {"EAN13", "EAN13", Make<CBCEAN13>, kBelow, true, 1.7f},
    {"UPC_A", "UPC_A", Make<CBC_UPC_A>, kBelow, true, 1.0f},
    {"UPC_E", "UPC_E", Make<CBC_UPC_E>, kBelow, true, 1.0f},
    {"BC128", "BC128", MakeCode128<false>, kLine, false, 1.0f},
    {"EAN128", "EAN128", MakeCode128<true>, kLine, false, 1.0f},
    {"POSTNET", "POSTNET", Make<CBCPostnet>, kLine, false, 1.0f},
    {"SCC14", "SCC14", Make<CBCSCC14>, kBelow, true, 1.0f},
    {"RSS14", "RSS14TR", Make<CRSS14Line>, kAnySide, false, 1.7f},
    {"RSS14S", "RSS14ST", Make<CRSS14Stacked>, kAnySide, false, 1.7f},
    {"RSS14SO", "RSS14STO", Make<CRSS14StackedOmni>, kAnySide, false, 1.7f},
    {"RSSLIM", "RSSLIM", Make<CRSSLimited>, kAnySide, false, 1.7f},
    {"RSSEXP", "RSSEXP", Make<CRSSExpanded>, kLine, false, 1.7f},
};

// Registered rows; a list, so that a row found stays where it is while others
// come and go.
std::list<Symbology>& Registered()
{
    // Built on first use, so a registration made during another file's static initialisation finds
    // the list ready.
    static std::list<Symbology> rows;
    return rows;
}

constexpr char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameWordAnyCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToUpper(a[i]) != ToUpper(b[i]))
            return false;
    return true;
}

template <class Match>
const Symbology* Find(Match match)
{
    for (const Symbology& row : kBuiltIn)
        if (match(row))
            return &row;
    for (const Symbology& row : Registered())
        if (match(row))
            return &row;
    return nullptr;
}

}  // namespace

const Symbology* FindSymbology(std::string_view word)
{
    return Find([word](const Symbology& row) { return SameWordAnyCase(row.word, word); });
}

// Compares exactly, unlike FindSymbology: "rss14" finds the RSS14 row there, while here that row
// answers to "RSS14TR" alone.
const Symbology* FindSymbologyByTreeWord(std::string_view treeWord)
{
    return Find([treeWord](const Symbology& row) { return treeWord == row.treeWord; });
}

std::vector<const Symbology*> Symbologies()
{
    std::vector<const Symbology*> rows;
    for (const Symbology& row : kBuiltIn)
        rows.push_back(&row);
    for (const Symbology& row : Registered())
        rows.push_back(&row);
    return rows;
}

bool RegisterSymbology(const Symbology& row)
{
    // The null tests must stay ahead of the lookups, because building a string_view from a null
    // pointer is undefined.
    if (row.word == nullptr || row.treeWord == nullptr || row.make == nullptr || FindSymbology(row.word) != nullptr ||
        FindSymbologyByTreeWord(row.treeWord) != nullptr)
        return false;
    Registered().push_back(row);
    return true;
}

// Pointers that lookups returned for the erased row dangle afterwards, so callers must drop them
// first. A built-in word gives false.
bool UnregisterSymbology(std::string_view word)
{
    auto& rows = Registered();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (SameWordAnyCase(it->word, word)) {
            rows.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace qx
