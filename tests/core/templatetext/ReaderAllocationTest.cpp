// The reader when memory runs out: every allocation of a parse is made to fail
// in turn (this executable replaces operator new), and each failure must end
// as the reader's error with nothing kept, never as an abort.
#include "core/persist/CPerDatabase.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/templatetext/CParser.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QX_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_LEAK_CHECK 1
#endif
#endif
#ifdef QX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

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

const char* const kTemplates[] = {
    // Geometry, free text, a text block with a field and a barcode with printed digits.
    "ABS(1,2) LINE(0,0:10,10) RECT(1,1:8:4) HEIGHT(3) \"ab\" EOL\n"
    "BEG_TEXTCOMP(HM,VM) \"c\" EOL Prompt(8,\"Lot\") END_TEXTCOMP\n"
    "ABS(10,40) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"590123412345\"\n",
    // The other shapes, matrix codes (DotCode's encoder included), a DataBar
    // code and a right-anchored block.
    "ABS(1,1) POLYGON(0,0:10,0:10,10) ARC(1,1,0,90,ARC_CLOSE,5,6) ELLIPSE(10,5,-3,4) DOT(0.5)\n"
    "BBSPLINE(0,0:1,1:2,1:3,0) RLINE(1,0:0,1)\n"
    "ABS(5,5) IDMATRIX(ECC200,ASCII,16,16,3) \"ABC123\" IDMATRIX\n"
    "ABS(25,5) IDMATRIX(QR,V3,L1,M2,1) Prompt(4,\"1234\",\"qr\") IDMATRIX\n"
    "ABS(70,5) IDMATRIX(DotCode,0,7,0.5) \"123\" IDMATRIX\n"
    "ABS(50,5) BC(RSSLIM,0.3,10,10,OFF,NONE,OFF,1.5,off,on,10) \"1234567890123\" BC\n"
    "ABS(5,60) HEIGHT(2) BEG_TEXTCOMP(HR,VT) \"a\" EOL \"bb\" END_TEXTCOMP\n",
};

// The size of each path record's item, in order; records without items left out.
using Summary = std::vector<std::array<int, 2>>;

struct Attempt {
    std::optional<CParser::Exception> error;
    bool injected = false;
    bool keptNothing = false;
    Summary result;  // after a parse that succeeded
};

Attempt ParseFailingAt(CPerDatabase& db, const std::string& text, long failAt)
{
    Attempt attempt;
    CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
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
    if (!attempt.error && reader.GetPathList() != nullptr) {
        for (const auto& record : *reader.GetPathList()) {
            if (const PPolygroup* item = record->GetItem())
                attempt.result.push_back({item->GetWidth(), item->GetHeight()});
        }
    }
    if (!attempt.error)
        return attempt;
    attempt.keptNothing = reader.GetPathList() == nullptr && reader.GetDrawingPathList() == nullptr &&
                          reader.GetDynamicList() == nullptr && reader.GetPolygroupList() == nullptr &&
                          reader.GetReferencedObjectList() == nullptr;
    return attempt;
}

void WalkFailures(CPerDatabase& db, const std::string& text);

TEST(ReaderAllocation, EveryFailedAllocationIsTheReadersError)
{
    CPerDatabase db;
    qx::test::AddSlashFont(db);
    for (const std::string text : kTemplates) {
        SCOPED_TRACE(text);
        WalkFailures(db, text);
    }
}

void WalkFailures(CPerDatabase& db, const std::string& text)
{
    const Attempt reference = ParseFailingAt(db, text, -1);
    ASSERT_FALSE(reference.error);  // the template itself reads
    ASSERT_FALSE(reference.result.empty());

    int outOfMemory = 0;
    long failAt = 0;
    for (;; ++failAt) {
        const Attempt attempt = ParseFailingAt(db, text, failAt);
        if (!attempt.injected) {
            EXPECT_FALSE(attempt.error);  // past the last allocation
            break;
        }
        SCOPED_TRACE(failAt);
        // A failure the reader can do without (the glyph list of a matrix code's
        // text: its records then stay without items) must leave the same items.
        if (!attempt.error) {
            EXPECT_EQ(attempt.result, reference.result);
            continue;
        }
        // A glyph list that cannot be made reads as an unusable text; every
        // other failure is reported as such.
        EXPECT_TRUE(attempt.error->code == CParser::kErrOutOfMemory || attempt.error->code == CParser::kErrText)
            << attempt.error->code;
        EXPECT_TRUE(attempt.keptNothing);
        if (attempt.error->code == CParser::kErrOutOfMemory)
            ++outOfMemory;
#ifdef QX_LEAK_CHECK
        // Under the leak checker each failure point is checked at once, so a leak
        // names the allocation that was refused.
        ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    }
    EXPECT_GT(failAt, 100);  // the walk covered the whole parse
    EXPECT_GT(outOfMemory, failAt / 2);
}

}  // namespace
