// The built-in rows of the symbology table: words, the class each makes and
// where its text goes.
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
#include "core/barcode/Symbology.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeindex>

namespace {

using Side = qx::BarcodeTextSide;

// Walks the expected rows by index and checks each against the live table three ways: by position,
// by both lookups, and by making a barcode and inspecting it. A fatal assertion on one row ends
// the whole test, so later rows then go unchecked.
TEST(SymbologyTableTest, BuiltInRows)
{
    // Row order matters, because entry i is compared with entry i of the table; a row inserted in
    // the middle of the table has to be inserted at the same place here.
    const struct {
        const char* word;
        const char* treeWord;
        std::type_index type;
        Side side;
        bool digitGlyphs;
        float treeGapNarrow;
    } rows[] = {
        {"BC25", "BC25", typeid(CBC25Industry), Side::kLine, false, 1.0f},
        {"BC25I", "BC25I", typeid(CBC25Interleave), Side::kAnySide, true, 1.0f},
        {"BC39", "BC39", typeid(CBC39Standard), Side::kLine, false, 1.0f},
        {"BC39E", "BC39E", typeid(CBC39Extended), Side::kLine, false, 1.0f},
        {"BC93", "BC93", typeid(CBarcode93), Side::kLine, false, 1.0f},
        {"PZN", "PZN", typeid(CPZN), Side::kLine, false, 1.0f},
        {"EAN8", "EAN8", typeid(CBCEAN8), Side::kBelow, true, 1.7f},
        {"EAN13", "EAN13", typeid(CBCEAN13), Side::kBelow, true, 1.7f},
        {"UPC_A", "UPC_A", typeid(CBC_UPC_A), Side::kBelow, true, 1.0f},
        {"UPC_E", "UPC_E", typeid(CBC_UPC_E), Side::kBelow, true, 1.0f},
        {"BC128", "BC128", typeid(CBC128), Side::kLine, false, 1.0f},
        {"EAN128", "EAN128", typeid(CBC128), Side::kLine, false, 1.0f},
        {"POSTNET", "POSTNET", typeid(CBCPostnet), Side::kLine, false, 1.0f},
        {"SCC14", "SCC14", typeid(CBCSCC14), Side::kBelow, true, 1.0f},
        {"RSS14", "RSS14TR", typeid(CRSS14Line), Side::kAnySide, false, 1.7f},
        {"RSS14S", "RSS14ST", typeid(CRSS14Stacked), Side::kAnySide, false, 1.7f},
        {"RSS14SO", "RSS14STO", typeid(CRSS14StackedOmni), Side::kAnySide, false, 1.7f},
        {"RSSLIM", "RSSLIM", typeid(CRSSLimited), Side::kAnySide, false, 1.7f},
        {"RSSEXP", "RSSEXP", typeid(CRSSExpanded), Side::kLine, false, 1.7f},
    };
    const std::vector<const qx::Symbology*> table = qx::Symbologies();
    // The table may be longer than the list, so rows after the built-in ones do not fail the test.
    // A shorter one must stop it here, since the loop indexes the table without a further check.
    ASSERT_GE(table.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.word);
        const qx::Symbology* row = qx::FindSymbology(r.word);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(table[i], row);  // in the order of the symbology numbers
        // The two words differ only for the stacked and plain RSS14 rows: "RSS14S" is "RSS14ST" in
        // the tree, yet both must lead to the same row object.
        EXPECT_EQ(qx::FindSymbologyByTreeWord(r.treeWord), row);
        std::string lower = r.word;
        // Only A to Z change, so "UPC_A" becomes "upc_a" with its underscore kept.
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        EXPECT_EQ(qx::FindSymbology(lower), row);
        const std::unique_ptr<CBarcode> code = row->make();
        ASSERT_NE(code, nullptr);
        // typeid gives the dynamic class only through a reference to the object; applied to the
        // smart pointer it would name the pointer type.
        const CBarcode& made = *code;
        EXPECT_EQ(std::type_index(typeid(made)), r.type);
        EXPECT_EQ(row->textSide, r.side);
        EXPECT_EQ(row->digitGlyphs, r.digitGlyphs);
        EXPECT_FLOAT_EQ(row->treeGapNarrow, r.treeGapNarrow);
        EXPECT_EQ(code->TakesRightQuietZone(), std::string(r.word) == "RSSLIM");
        // BC128 and EAN128 make the same class, so the type check above cannot tell them apart;
        // the GS1 flag does. Rows of other classes get null from the cast and skip this.
        if (auto* code128 = dynamic_cast<CBC128*>(code.get())) {
            EXPECT_EQ(code128->IsGS1(), std::string(r.word) == "EAN128");
        }
    }
    // The whole word must match: prefixes such as "BC", a trailing blank and the empty word find
    // nothing, and "RSS14TR" is a word of the tree lookup only.
    for (const char* unknown : {"", "BC", "RSS14TR", "EAN", "BC39 "})
        EXPECT_EQ(qx::FindSymbology(unknown), nullptr) << unknown;
}

}  // namespace
