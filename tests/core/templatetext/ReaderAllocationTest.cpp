// The reader when memory runs out: every allocation of a parse is made to fail
// in turn (this executable replaces operator new), and each failure must end
// as the reader's error with nothing kept, never as an abort.
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

namespace {

long g_iAllocations = 0;
long g_iFailAt = -1;  // the allocation to refuse, counted from 0; -1 none
bool g_bFailed = false;

}  // namespace

void* operator new(std::size_t size)
{
    if (g_iFailAt >= 0 && g_iAllocations++ == g_iFailAt) {
        g_bFailed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

// gcc 12 takes the malloc inside the replaced operator new for a mismatch with this free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Every other plain form goes through the same pair, so that no block is made by one
// allocator and freed by the other (AddressSanitizer keeps them apart).
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// Geometry, free text, a text block with a field and a barcode.
const std::string kTemplate = "ABS(1,2) LINE(0,0:10,10) RECT(1,1:8:4) HEIGHT(3) \"ab\" EOL\n"
                              "BEG_TEXTCOMP(HM,VM) \"c\" EOL Prompt(8,\"Lot\") END_TEXTCOMP\n"
                              "ABS(10,40) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"590123412345\"\n";

struct Attempt {
    std::optional<CParser::Exception> error;
    bool injected = false;
    bool keptNothing = false;
};

Attempt ParseFailingAt(CPerDatabase& db, long failAt)
{
    Attempt attempt;
    CParser reader(&db, kTemplate.c_str(), static_cast<int>(kTemplate.size()));
    ::testing::internal::CaptureStdout();
    g_iAllocations = 0;
    g_bFailed = false;
    g_iFailAt = failAt;
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        attempt.error = e;
    }
    g_iFailAt = -1;
    attempt.injected = g_bFailed;
    ::testing::internal::GetCapturedStdout();
    attempt.keptNothing = reader.GetPathList() == nullptr && reader.GetDrawingPathList() == nullptr &&
                          reader.GetDynamicList() == nullptr && reader.GetPolygroupList() == nullptr &&
                          reader.GetReferencedObjectList() == nullptr;
    return attempt;
}

TEST(ReaderAllocation, EveryFailedAllocationIsTheReadersError)
{
    CPerDatabase db;
    qx::test::AddSlashFont(db);
    ASSERT_FALSE(ParseFailingAt(db, -1).error);  // the template itself reads

    int outOfMemory = 0;
    long failAt = 0;
    for (;; ++failAt) {
        const Attempt attempt = ParseFailingAt(db, failAt);
        if (!attempt.injected) {
            EXPECT_FALSE(attempt.error);  // past the last allocation
            break;
        }
        SCOPED_TRACE(failAt);
        // A glyph list that cannot be made reads as an unusable text; every
        // other failure is reported as such.
        ASSERT_TRUE(attempt.error);
        EXPECT_TRUE(attempt.error->code == CParser::kErrOutOfMemory || attempt.error->code == CParser::kErrText)
            << attempt.error->code;
        EXPECT_TRUE(attempt.keptNothing);
        if (attempt.error->code == CParser::kErrOutOfMemory)
            ++outOfMemory;
    }
    EXPECT_GT(failAt, 100);  // the walk covered the whole parse
    EXPECT_GT(outOfMemory, failAt / 2);
}

}  // namespace
