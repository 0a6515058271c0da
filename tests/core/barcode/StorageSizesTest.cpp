// The sizes the storage of a large template is laid out by. A template holds
// one of these per glyph, text line, field, geometry statement or barcode, and
// each size sits just under a step of the heap's 16-byte chunks; the comments
// at the members (and docs/graphics.md) rely on them. A member added to one of
// these classes shows here first: move it to the class's rare block, or pass
// the next chunk step on purpose and change the figure and the comments.
#include "core/barcode/CBarcode.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/persist/CSubject.h"
#include "core/persist/PPersistent.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(StorageSizes, EachClassKeepsTheSizeItsHeapChunkIsChosenBy)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the figures are those of a 64-bit build";
    const struct {
        const char* name;
        std::size_t size;
        std::size_t expected;
    } rows[] = {
        {"PPath (a glyph's record)", sizeof(PPath), 24},
        {"PPersistent", sizeof(PPersistent), 48},
        {"CSubject", sizeof(CSubject), 56},
        {"CGraphObject", sizeof(CGraphObject), 88},
        {"CGraphShape", sizeof(CGraphShape), 24},
        {"PDrawingPath", sizeof(PDrawingPath), 96},
        {"CLinePath", sizeof(CLinePath), 152},
        {"PDynamic", sizeof(PDynamic), 80},
        {"CPrompt", sizeof(CPrompt), 104},
        {"CDate", sizeof(CDate), 120},
        {"CSerial", sizeof(CSerial), 136},
        {"CBarcode", sizeof(CBarcode), 368},
        {"CBCEAN13", sizeof(CBCEAN13), 432},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.size, row.expected) << row.name;
}

}  // namespace
