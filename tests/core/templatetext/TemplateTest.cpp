#include "core/templatetext/CTemplate.h"
#include "core/templatetext/CParseContext.h"

#include "core/graphics/fonts/CFontPool.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/devices/CInfoDC.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Clock.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/support/TestSupport.h"
#include "tests/core/graphics/polygroups/StandInItem.h"
#include "tests/support/CallLogDC.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

// The largest single allocation while tracking is on: a record must not make
// the reader allocate what its length field claims.
namespace {
// Both values are atomic because operator new may run on several threads. Reset the maximum before
// the flag is switched on, or an earlier figure remains.
std::atomic<bool> g_trackAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};
}  // namespace

// malloc and free stand behind both; the compiler cannot see that they pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (g_trackAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
        // Raises the maximum without a lock. A failed exchange reloads "seen": with seen 100 and
        // size 300, if another thread has stored 500 meanwhile, seen becomes 500 and the loop
        // ends, keeping the larger value.
        while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, which would look like a failure here, so at least one byte is
    // asked for.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The nothrow form too, or a sanitizer's own would pair with the free below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        // Goes through the throwing form, so these allocations are counted too and also come from
        // malloc.
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Each form of delete has to end in free, because the memory came from malloc above. The standard
// array forms call these single-object ones, so they are covered as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using qx::ItemKind;
using qx::test::CCallLogDC;
using qx::test::CStandInItem;

// A trailer as PPersistent writes it.
const std::string kTrailer = "V1.1:124:5:12:10:5:7:";

std::string Stored(CTemplate& t)
{
    COStream os;
    t.Store(os);
    return os.GetString();
}

// Creates the template by its class name through the registry, which needs the class registered
// first. Returns null if the registry gives nothing or an object of another class.
std::unique_ptr<CTemplate> MakeRegistered()
{
    qx::RegisterTemplateClass();
    std::unique_ptr<PPersistent> made = PPersistent::CreateRegistered("CTemplate", nullptr);
    auto* t = dynamic_cast<CTemplate*>(made.get());
    if (t == nullptr)
        return nullptr;
    // Ownership moves only after the cast has succeeded; before that, "made" still frees the
    // object on the early return.
    made.release();
    return std::unique_ptr<CTemplate>(t);
}

// The bounds stand as GetExtent gives them, the minimum of both axes first. A record orders them
// xMin, xMax, yMin, yMax, so the numbers in the rows below look swapped.
struct Extent {
    std::int32_t xMin, yMin, xMax, yMax;
    bool operator==(const Extent&) const = default;
};

Extent ExtentOf(const CTemplate& t)
{
    Extent e{};
    t.GetExtent(e.xMin, e.yMin, e.xMax, e.yMax);
    return e;
}

// A missing list counts as 0, so this can also be asked after the last release.
std::size_t PathCount(const CTemplate& t) { return t.GetPathList() ? t.GetPathList()->size() : 0; }

// LINE(w,h) emits one item drawing a line from the origin to (w, h).
class CLineReader : public CParser {
public:
    using CParser::CParser;
    // LINE() without numbers is accepted and gives an item that ends at the origin, as w and h
    // stay 0. With numbers, the pair and the closing parenthesis are both required.
    void ParseLine() override
    {
        float w = 0.0f, h = 0.0f;
        if (!ReadParenthesis(0))
            Error(kErrParenthesis);
        if (!ReadParenthesis(1)) {
            if (!ReadNumberPair(w, h))
                Error(kErrArgument);
            RequireClose();
        }
        // The casts cut off fractions: LINE(1.9,0) would end at (1, 0).
        EmitItem(new CStandInItem(ItemKind::GraphObject, static_cast<int32_t>(w), static_cast<int32_t>(h)),
                 CTransMatrix(), false, false);
    }
};

class CLineTemplate : public CTemplate {
public:
    using CTemplate::CTemplate;

protected:
    // The one point where this class differs from CTemplate: the build asks here for its parser,
    // so counting, releasing and measuring are the real ones.
    std::unique_ptr<CParser> NewParser(const char* text, int length, std::uint8_t flags) const override
    {
        return std::make_unique<CLineReader>(GetDatabase(), text, length, flags);
    }
};

// Counts notifications without looking at their sender, so attach it to a single subject when the
// number matters.
class CCountingObserver : public PObserver {
public:
    void Update(CSubject*) override { ++m_iUpdates; }
    int m_iUpdates = 0;
};

// The least that can be attached to and notified; a test uses it in the place of a font.
class CPlainSubject : public CSubject {
public:
    const char* GetClassName() const override { return "CPlainSubject"; }
};

// --- record ---------------------------------------------------------------------------

TEST(TemplateRecord, StoresVersionByteLengthTextExtentUuidAndTrailer)
{
    const std::string text = "ABS(1,2)\n# \xC3\xA9:x";  // a ':' and a two-byte character inside
    CTemplate t(nullptr, text.data(), static_cast<int>(text.size()));
    ASSERT_EQ(t.GetUuid().size(), PPersistent::kUuidLength);
    const std::string stored = Stored(t);
    // The length counts bytes, not characters: 8 for "ABS(1,2)", 1 for the line break, 2 for "# ",
    // 2 for the accented letter and 2 for ":x" make 15. The colon inside the text is why a reader
    // has to go by this length.
    const std::string head = "V3.2:15:" + text + ":0:0:0:0:0:" + t.GetUuid() + ":V1.1:";
    EXPECT_EQ(stored.substr(0, head.size()), head);

    std::unique_ptr<CTemplate> restored = MakeRegistered();
    ASSERT_NE(restored, nullptr);
    CIStream is(stored);
    restored->Restore(is);
    ASSERT_FALSE(is.fail());
    EXPECT_TRUE(is.AtEnd());
    ASSERT_NE(restored->GetTemplateString(), nullptr);
    EXPECT_EQ(std::string(restored->GetTemplateString()), text);
    EXPECT_EQ(restored->GetUuid(), t.GetUuid());
    // Storing the restored template gives the same bytes, so the trailer and identifier come
    // through as well.
    EXPECT_EQ(Stored(*restored), stored);
}

TEST(TemplateRecord, EmptyTextStoresAnEmptyFieldAndRestoresEmpty)
{
    CTemplate t(nullptr);
    const std::string stored = Stored(t);
    EXPECT_EQ(stored.rfind("V3.2:0::0:", 0), 0u) << stored;

    // Starts with a text of its own, so an empty field in the record has to clear it and not just
    // leave it alone.
    CTemplate back(nullptr, "old", 3);
    CIStream is(stored);
    back.Restore(is);
    ASSERT_FALSE(is.fail());
    // No text is a null pointer, not an empty string; callers have to be ready for that.
    EXPECT_EQ(back.GetTemplateString(), nullptr);
    EXPECT_EQ(back.GetTemplateLength(), 0);
    EXPECT_EQ(Stored(back), stored);
}

TEST(TemplateRecord, OlderVersionsRestoreWithoutIdentifier)
{
    struct Row {
        std::string record;
        bool extentValid;
        Extent extent;  // xMin, yMin, xMax, yMax
    };
    // In the V2 row, 7:-1:2:-3:4 gives xMin -1, xMax 2, yMin -3, yMax 4, and a flag of 7 counts as
    // valid just as 1 does. In the V3.2 row the flag is 0: the numbers are still taken over, but
    // the extent is not valid. Without a version there is no extent, and the colon after the text
    // may be absent.
    const Row rows[] = {
        {"V3.1:8:ABS(1,2):1:0:100:0:50:" + kTrailer, true, {0, 0, 100, 50}},
        {"V2:8:ABS(1,2):7:-1:2:-3:4:" + kTrailer, true, {-1, -3, 2, 4}},
        {"V3.2:8:ABS(1,2):0:1:2:3:4:a00000000-0000-4000-8000-000000000001:" + kTrailer, false, {1, 3, 2, 4}},
        {"8:ABS(1,2):" + kTrailer, false, {0, 0, 0, 0}},  // no version at all
        {"8:ABS(1,2)" + kTrailer, false, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        CTemplate t(nullptr);
        CIStream is(row.record);
        t.Restore(is);
        ASSERT_FALSE(is.fail());
        ASSERT_NE(t.GetTemplateString(), nullptr);
        EXPECT_STREQ(t.GetTemplateString(), "ABS(1,2)");
        EXPECT_EQ(t.GetTemplateLength(), 8);
        EXPECT_EQ(t.IsExtentValid(), row.extentValid);
        EXPECT_EQ(ExtentOf(t), row.extent);
        // Of these versions only V3.2 carries an identifier.
        EXPECT_EQ(t.HasUuid(), row.record.rfind("V3.2", 0) == 0);
        EXPECT_TRUE(is.AtEnd());
    }
}

TEST(TemplateRecord, BadRecordsFailAndChangeNothing)
{
    struct Row {
        std::string record;
        bool throws1793;
    };
    // There are two ways to fail. A malformed field leaves the stream failed, while a length that
    // is negative or larger than the input throws code 1793. "V3.2:9:ABS(1,2)" claims 9 bytes
    // where 8 are left.
    const Row rows[] = {
        {"V3.3:8:ABS(1,2):1:0:100:0:50:" + kTrailer, false},  // newer than we know
        {"V3.2:x:ABS(1,2):0:0:0:0:0:", false},
        {"V3.2:8:ABS(1,2):0:0:zero:0:0:", false},
        {"V3.1:8:ABS(1,2)!0:0:0:0:0:", false},  // text not closed by ':'
        {"V3.2:-1:ABS(1,2):0:0:0:0:0:", true},
        {"V3.2:9:ABS(1,2)", true},  // one byte past the input
        {"V3.2:2000000000:ABS", true},
        {"V3.2:99999999999:ABS", true},
        {"-3:abc", true},
        {"99999999:abc", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        CTemplate t(nullptr, "keep", 4);
        const std::string before = Stored(t);
        CIStream is(row.record);
        g_largestAllocation = 0;
        // Tracking starts after the template and stream exist, so their allocations are not
        // counted, and stops before the checks below.
        g_trackAllocations = true;
        bool threw = false;
        try {
            t.Restore(is);
        } catch (const PPersistent::Exception& e) {
            threw = true;
            EXPECT_EQ(e.code, 1793);
        }
        g_trackAllocations = false;
        EXPECT_EQ(threw, row.throws1793);
        if (!threw) {
            EXPECT_TRUE(is.fail());
        }
        // The limit is 1 MiB (1,048,576 bytes). A record claiming 2,000,000,000 bytes would go far
        // beyond it if the length were believed before being compared with the input.
        EXPECT_LT(g_largestAllocation.load(), 1u << 20);
        // The stored form covers text, extent and identifier in one comparison, so a partly
        // applied record would show.
        EXPECT_EQ(Stored(t), before);
    }
}

TEST(TemplateRecord, AttributesAndEntryNames)
{
    CTemplate t(nullptr, "ABS(1,2)", 8);
    std::string value;
    EXPECT_TRUE(t.GetAttribute("TemplateString", value));
    EXPECT_EQ(value, "ABS(1,2)");
    EXPECT_FALSE(t.GetAttribute("Text", value));

    EXPECT_TRUE(t.SetAttribute("TemplateString", "REL(3,4)"));
    EXPECT_STREQ(t.GetTemplateString(), "REL(3,4)");
    EXPECT_TRUE(t.SetAttribute("UUID", "a11111111-2222-4333-8444-555555555555xyz"));
    // Only the first 37 characters are kept, a letter and the 36 after it; the trailing "xyz" is
    // dropped without an error.
    EXPECT_EQ(t.GetUuid(), "a11111111-2222-4333-8444-555555555555");
    EXPECT_FALSE(t.SetAttribute("Name", "x"));

    CTemplate empty(nullptr);
    // Asking for a text that is not there succeeds and gives an empty string, and this also has to
    // overwrite what "value" held before.
    EXPECT_TRUE(empty.GetAttribute("TemplateString", value));
    EXPECT_EQ(value, "");

    EXPECT_FALSE(t.IsStoredUnder("DirectTemplate"));
    EXPECT_TRUE(t.IsStoredUnder("Direct"));
    EXPECT_TRUE(t.IsStoredUnder(""));
    EXPECT_STREQ(t.GetClassName(), "CTemplate");
}

TEST(TemplateRecord, AssignCopiesTextExtentAndUuid)
{
    CTemplate source(nullptr);
    const std::string record = "V3.2:4:ABS(:1:5:6:7:8:a00000000-0000-4000-8000-000000000002:" + kTrailer;
    CIStream is(record);
    source.Restore(is);
    ASSERT_FALSE(is.fail());
    CTemplate target(nullptr, "other", 5);
    // The text "ABS(" could not be parsed, which does not matter here: a template is copied
    // without building it. The target's own identifier is replaced too, so both now store the same
    // record.
    target.Assign(source);
    EXPECT_STREQ(target.GetTemplateString(), "ABS(");
    EXPECT_TRUE(target.IsExtentValid());
    EXPECT_EQ(ExtentOf(target), (Extent{5, 7, 6, 8}));
    EXPECT_EQ(target.GetUuid(), "a00000000-0000-4000-8000-000000000002");
    EXPECT_EQ(Stored(target), Stored(source));
}

// --- building -------------------------------------------------------------------------------

TEST(TemplateBuild, ParseErrorFailsTheBuildWithOneLineAndTheDefaultExtent)
{
    CTemplate t(nullptr, "XYZ(1)", 6);
    // The reader reads its size limit from the configuration, which reports a missing
    // file once per process: let that happen before the capture.
    (void)CQxConfig::Instance();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool built = t.Build();
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(built);
    EXPECT_EQ(err, "CTemplate::Assign::Parse exception (CTemplate, CTemplate, 65539, 3)\n");
    EXPECT_EQ(t.GetPathList(), nullptr);
    EXPECT_EQ(t.GetPolygroupList(), nullptr);
    EXPECT_EQ(t.GetDrawingPaths(), nullptr);
    // A failed build adds no holder, so there is nothing to release after it.
    EXPECT_EQ(t.GetBuildCount(), 0);
    EXPECT_FALSE(t.IsBuilt());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    t.CalcExtent();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // A template that cannot be built still reports a square of 100 by 100, but marks it as not
    // valid; check the flag before relying on the numbers.
    EXPECT_EQ(ExtentOf(t), (Extent{0, 0, 100, 100}));
    EXPECT_FALSE(t.IsExtentValid());
}

TEST(TemplateBuild, NestedBuildsParseOnceAndReleaseAfterTheLast)
{
    const std::string text = "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0)";
    CTemplate t(nullptr, text.data(), static_cast<int>(text.size()));
    CCountingObserver observer;
    t.Attach(&observer);

    ASSERT_TRUE(t.Build());
    // Keeps the first record's address as its identity. If the second Build parsed again, the list
    // would hold another object.
    const PPath* first = PathCount(t) == 1 ? (*t.GetPathList())[0].get() : nullptr;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(t.Build());
    // Only the first Build parses and notifies; the second one just raises the count from 1 to 2.
    EXPECT_EQ(observer.m_iUpdates, 1);
    EXPECT_EQ(t.GetBuildCount(), 2);
    EXPECT_TRUE(t.IsBuilt());
    EXPECT_EQ((*t.GetPathList())[0].get(), first);  // not parsed again

    auto copies = t.ClonePaths();
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_NE((*copies)[0].get(), first);
    // A copy owns its item or has none, so it does not lean on the template's items.
    EXPECT_TRUE((*copies)[0]->OwnsItem() || (*copies)[0]->GetItem() == nullptr);

    // The count goes from 2 to 1 and the products stay. The next release takes it to 0, and from
    // then on there is nothing to list or clone.
    t.Release();
    EXPECT_EQ(PathCount(t), 1u);
    t.Release();
    EXPECT_EQ(t.GetPathList(), nullptr);
    EXPECT_EQ(t.ClonePaths(), nullptr);
    EXPECT_EQ(t.GetBuildCount(), 0);
    // The observer is declared after the template and is destroyed before it, so it has to be
    // detached or the template would keep a dangling pointer.
    t.Detach(&observer);
}

TEST(TemplateBuild, ForcedBuildParsesAgain)
{
    const std::string text = "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0)";
    CTemplate t(nullptr, text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.Build());
    ASSERT_TRUE(t.Build(true));
    // A forced build replaces the products for the holder that is already there, so the count does
    // not rise to 2.
    EXPECT_EQ(t.GetBuildCount(), 1);
    EXPECT_EQ(PathCount(t), 1u);

    // With a system font pool every build reads the text again.
    CSysFontPool pool;
    t.SetFontPool(&pool);
    (*t.GetPathList())[0]->SetRepeatCount(99);
    ASSERT_TRUE(t.Build());
    EXPECT_EQ(t.GetBuildCount(), 1);
    ASSERT_EQ(PathCount(t), 1u);
    // The 99 set above marked the old record. Reading 1 shows that it was made anew by an unforced
    // Build, and the count is again 1 and not 2.
    EXPECT_EQ((*t.GetPathList())[0]->GetRepeatCount(), 1);
    t.Release();
    EXPECT_EQ(t.GetPathList(), nullptr);
}

TEST(TemplateBuild, WithoutTextTheObjectsOfTheContextStayWithTheTemplate)
{
    // A template whose text is missing (a failed import) still takes the running
    // context over: the objects it hands in must live on with the template.
    CParameterSet set;
    CParseContext context(nullptr);
    context.OwnParameter(set.NewParameter());
    context.OwnSecondParameter(set.NewParameter());
    context.m_FillRecord.Own(std::make_unique<CDrawOptions>());
    CTemplate t(nullptr);
    ASSERT_TRUE(t.Assign(context, true, 1));

    const CParseContext& built = *t.GetContext();
    ASSERT_NE(t.GetLaserParameterList(), nullptr);
    ASSERT_EQ(t.GetLaserParameterList()->size(), 2u);
    // The context has to point at the very objects in the template's lists. If it pointed
    // elsewhere, the state handed to the next job would depend on something the template does not
    // keep alive.
    EXPECT_EQ(built.m_Parameter.GetObject(), (*t.GetLaserParameterList())[0].get());
    EXPECT_EQ(built.m_SecondParameter.GetObject(), (*t.GetLaserParameterList())[1].get());
    ASSERT_NE(t.GetFillParameterList(), nullptr);
    ASSERT_EQ(t.GetFillParameterList()->size(), 1u);
    EXPECT_EQ(built.m_FillRecord.Get(), (*t.GetFillParameterList())[0].get());

    // The state after the template starts the next job.
    CParseContext next(nullptr);
    next.Assign(built);
    ASSERT_NE(next.m_Parameter.GetObject(), nullptr);
    EXPECT_STREQ(next.m_Parameter.GetObject()->GetClassName(), set.NewParameter()->GetClassName());
}

TEST(TemplateBuild, SetTemplateStringNotifiesOnlyForANewText)
{
    const std::string one = "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0)";
    const std::string two = one + " " + one;
    CTemplate t(nullptr, one.data(), static_cast<int>(one.size()));
    ASSERT_TRUE(t.Build());
    CCountingObserver observer;
    t.Attach(&observer);

    // Returns 0 when nothing changes: for the same text, and for the negative length below it. In
    // both cases the build stays and observers are not told.
    EXPECT_EQ(t.SetTemplateString(one.data(), static_cast<int>(one.size())), 0);
    EXPECT_EQ(t.SetTemplateString("x", -1), 0);
    EXPECT_EQ(observer.m_iUpdates, 0);
    EXPECT_TRUE(t.IsBuilt());

    // A new text returns 1, notifies once and drops the build, so the Build below starts from zero
    // and ends with a count of 1.
    EXPECT_EQ(t.SetTemplateString(two.data(), static_cast<int>(two.size())), 1);
    EXPECT_EQ(observer.m_iUpdates, 1);
    EXPECT_TRUE(t.IsModified());
    EXPECT_FALSE(t.IsBuilt());
    ASSERT_TRUE(t.Build());
    EXPECT_EQ(PathCount(t), 2u);
    EXPECT_EQ(t.GetBuildCount(), 1);

    // Null with length 0 clears the text and counts as a change.
    EXPECT_EQ(t.SetTemplateString(nullptr, 0), 1);
    EXPECT_EQ(t.GetTemplateString(), nullptr);
    t.Detach(&observer);
}

TEST(TemplateBuild, TemplateParamExtras)
{
    struct Row {
        const char* text;  // null: never built
        int extra1, extra2;
    };
    // The extras tell three states apart: 2 and 0 before a build, 1 and 0 after a build without
    // TEMPLATEPARAM, and the statement's last two values, here 3 and 4, when it occurs.
    const Row rows[] = {
        {nullptr, 2, 0},
        {"ABS(1,2)", 1, 0},
        {"TEMPLATEPARAM(1,2,3,4,ON,OFF,5,6,7,1,3,4)", 3, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "new");
        CTemplate t(nullptr, row.text, row.text ? static_cast<int>(std::strlen(row.text)) : 0);
        if (row.text) {
            ASSERT_TRUE(t.Build());
        }
        EXPECT_EQ(t.GetTemplateParamExtra1(), row.extra1);
        EXPECT_EQ(t.GetTemplateParamExtra2(), row.extra2);
        EXPECT_EQ(t.GetMaxParameterIndex(), 1);
    }
}

// The last release lets the build go: what needs a build (the extent, a view or a channel
// asking IsBuilt, the store measuring the template) builds it again instead of drawing the
// nothing that is left.
TEST(TemplateBuild, AReleasedTemplateIsBuiltAgainWhenUsedAgain)
{
    const std::string text = "LINE(1000,500)";
    CLineTemplate t(nullptr, text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.Build());
    ASSERT_TRUE(t.Build());
    t.Release();
    EXPECT_TRUE(t.IsBuilt()) << "one build is still held";
    t.Release();
    EXPECT_FALSE(t.IsBuilt());
    EXPECT_FALSE(t.IsPlainBuild());

    // Has to build by itself, since the last release left nothing to measure.
    t.CalcExtent();
    EXPECT_TRUE(t.IsBuilt());
    ASSERT_EQ(PathCount(t), 1u);
    EXPECT_TRUE(t.IsExtentValid());
    EXPECT_EQ(ExtentOf(t), (Extent{0, 0, 1000, 500}));
}

TEST(TemplateBuild, ASubjectChangeRebuildsAndKeepsTheBuildCount)
{
    const std::string text = "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0)";
    CTemplate t(nullptr, text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.Build());
    ASSERT_TRUE(t.Build());
    CCountingObserver observer;
    t.Attach(&observer);
    CPlainSubject font;
    // Makes the template an observer of the subject, the way a build attaches it to the fonts it
    // uses.
    font.Attach(&t);
    (*t.GetPathList())[0]->SetRepeatCount(99);  // marks the old products

    font.Notify();
    // Two updates reach the template's observers: one when the old products become out of date and
    // one when the new ones are ready. An observer must therefore cope with the first one.
    EXPECT_EQ(observer.m_iUpdates, 2);  // the change, then the new build
    EXPECT_TRUE(t.IsBuilt());
    // Both holders keep their claim across the rebuild, so each still has to call Release once.
    EXPECT_EQ(t.GetBuildCount(), 2);
    ASSERT_EQ(PathCount(t), 1u);
    EXPECT_EQ((*t.GetPathList())[0]->GetRepeatCount(), 1);
    t.Detach(&observer);
}

// --- extent, measuring and drawing ---------------------------------------------------------------

TEST(TemplateDraw, ExtentOfTheDrawnItems)
{
    struct Row {
        const char* text;
        Extent extent;
    };
    // The second row grows to the left only, as (-300,40) lies within the height of the first
    // line. In the third, 30 by 20 is below the least size, so both maxima are raised to 100.
    const Row rows[] = {
        {"LINE(1000,500)", {0, 0, 1000, 500}},
        {"LINE(1000,500) LINE(-300,40)", {-300, 0, 1000, 500}},
        {"LINE(30,20)", {0, 0, 100, 100}},  // grown to the least size
        {"LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0)", {0, 0, 100, 100}},  // nothing drawn
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CLineTemplate t(nullptr, row.text, static_cast<int>(std::strlen(row.text)));
        // No Build comes before this, so each row also checks that measuring builds on its own.
        t.CalcExtent();
        EXPECT_TRUE(t.IsBuilt());
        EXPECT_TRUE(t.IsExtentValid());
        EXPECT_EQ(ExtentOf(t), row.extent);
        // Measuring keeps no recording: a large template's records stay as small as read.
        if (const auto* paths = t.GetPathList()) {
            for (const auto& path : *paths)
                EXPECT_FALSE(path->IsDrawn());
        }
        // The products go, the extent stays.
        t.Release();
        EXPECT_FALSE(t.IsBuilt());
        EXPECT_TRUE(t.IsExtentValid());
        EXPECT_EQ(ExtentOf(t), row.extent);
    }
}

// The extent a template measures for itself is that of every point its records draw, though
// a code's raster then hands over only the outer runs of its rows: every text of the corpora,
// drawn once whole into a measuring device and then measured, with a thin line that gives
// the codes many rows.
TEST(TemplateDraw, TheMeasuredExtentIsThatOfEveryPointDrawnOnEveryCorpusText)
{
    // Holds the time still, so that a text showing a date or time cannot change between the two
    // passes being compared.
    const qx::ScopedFixedClock clock(1781000000);
    CPerDatabase db;
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    CParameterSet set;
    // Gives the set four parameters with line widths 10, 20, 30 and 40; only the second also gets
    // an overlap, of 300.
    for (int index = 1; index <= 4; ++index) {
        auto parameter = set.NewParameter();
        ASSERT_TRUE(parameter->SetAttribute("LineWidth", std::to_string(10 * index).c_str()));
        ASSERT_TRUE(parameter->SetAttribute("LineOverlap", index == 2 ? "300" : "0"));
        ASSERT_TRUE(set.SetParameter(std::move(parameter), index));
    }
    int measured = 0, withCodes = 0;
    for (const char* folder : {QX_TEMPLATE_CORPUS, QX_PARSER_CORPUS, QX_ROUNDTRIP_CORPUS}) {
        for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(folder))) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = qx::test::ReadAll(entry.path().string());
            CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
            t.SetOwnerObject(&set);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const bool built = t.Build(false, 1);
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            // Texts that do not build, or give no list, are left out. The minimum counts at the
            // end keep the test from passing with most of the corpora left out.
            if (!built || t.GetPathList() == nullptr)
                continue;
            // One device takes all records of a text, so its extent grows over the whole drawing.
            CInfoDC whole;
            whole.SetParameterSet(&set);
            const CTransMatrix identity;
            bool code = false;
            for (auto& path : *t.GetPathList()) {
                if (!path)
                    continue;
                code = code || (path->GetItem() != nullptr && path->GetItem()->GetKind() == qx::ItemKind::IDMatrix);
                path->DrawOnce(&whole, &identity, true, true);
            }
            Extent expected{};
            // Passes the same least size that a failed template reports, so that small drawings
            // are grown alike on both sides.
            whole.GetClippedExtent(expected.xMin, expected.yMin, expected.xMax, expected.yMax,
                                   CTemplate::kFailedExtentSize);
            t.CalcExtent();
            ASSERT_TRUE(t.IsExtentValid());
            EXPECT_EQ(ExtentOf(t), expected);
            ++measured;
            withCodes += code ? 1 : 0;
        }
    }
    // These floors fail the test if the folders are nearly empty or the codes no longer turn up,
    // where the loop alone would pass without comparing anything.
    EXPECT_GT(measured, 400);
    EXPECT_GT(withCodes, 30);
}

TEST(TemplateDraw, MatrixCellsFlaggedZeroAreNotDrawn)
{
    // Gives three records: one in a cell flagged 0, one in a cell flagged 1 and, after the bare
    // MATRIX(), one outside the matrix.
    const char* text =
        "MATRIX(uid=\"m1\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) "
        "MATRIXCELL(0,0) LINE(10,10) MATRIXCELL(1,1) LINE(20,20) MATRIX() LINE(30,30)";
    CLineTemplate t(nullptr, text, static_cast<int>(std::strlen(text)));
    ASSERT_TRUE(t.Build());
    ASSERT_EQ(PathCount(t), 3u);
    ASSERT_NE(t.GetComponentMap(), nullptr);
    ASSERT_EQ(t.GetComponentMap()->count("m1"), 1u);
    EXPECT_EQ(t.GetComponentMap()->at("m1"), (std::vector<std::int32_t>{0, 1, 1, 1}));

    CCallLogDC dc;
    t.Draw(&dc, CTransMatrix(), false, false);
    std::vector<std::string> ends;
    for (const auto& call : dc.CallsNamed("LineTo"))
        ends.push_back(call.text);
    // The line to (10, 10) is absent because its cell is flagged 0; the record itself is still in
    // the list and is only skipped when drawing.
    EXPECT_EQ(ends, (std::vector<std::string>{"LineTo 20 20", "LineTo 30 30"}));

    // The same cell with index -1 is drawn.
    (*t.GetPathList())[0]->SetCellIndex(-1);
    (*t.GetPathList())[0]->SetChanged(true);
    CCallLogDC again;
    t.Draw(&again, CTransMatrix(), false, false);
    EXPECT_EQ(again.CallsNamed("LineTo").size(), 3u);

    auto map = t.CopyComponentMap();
    ASSERT_NE(map, nullptr);
    // The copy is a separate map with the same content, so it can be kept when the template lets
    // its own go.
    EXPECT_NE(map.get(), t.GetComponentMap());
    EXPECT_EQ(*map, *t.GetComponentMap());
}

TEST(TemplateDraw, DrawUsesTheTransformAndNothingWithoutRecords)
{
    CLineTemplate t(nullptr, "LINE(10,0)", 10);
    ASSERT_TRUE(t.Build());
    CCallLogDC dc;
    t.Draw(&dc, CTransMatrix(2, 0, 0, 2, 5, 7), false, false);
    ASSERT_EQ(dc.CallsNamed("LineTo").size(), 1u);
    // The end point (10, 0) is doubled and then moved by (5, 7): 2 * 10 + 5 = 25 and 2 * 0 + 7 =
    // 7.
    EXPECT_EQ(dc.CallsNamed("LineTo")[0].text, "LineTo 25 7");

    CLineTemplate empty(nullptr, "ABS(1,1)", 8);
    // The text builds without an error but leaves no record, so drawing must not touch the device
    // at all, even with refresh on.
    ASSERT_TRUE(empty.Build());
    CCallLogDC none;
    empty.Draw(&none, CTransMatrix(), true, false);
    EXPECT_TRUE(none.Calls().empty());
}

TEST(TemplateDraw, MeasureAndCountNeedAParameterSet)
{
    CLineTemplate t(nullptr, "LINE(10000,0) LINE(0,10000)", 27);
    ASSERT_TRUE(t.Build());
    // Without a parameter set there is nothing to compute times from; both calls answer 0 instead
    // of failing.
    EXPECT_EQ(t.Measure(), 0);
    EXPECT_EQ(t.CountMarkVectors(), 0);

    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(set.NewParameter(), 1));
    t.SetOwnerObject(&set);
    // Each of the two lines is one vector. The set is found through the owner object, and the
    // build made before it was set is used as it is.
    EXPECT_EQ(t.CountMarkVectors(), 2);
    const std::int64_t once = t.Measure();
    EXPECT_GT(once, 0);
    EXPECT_EQ(t.Measure(), once);  // a dry run changes nothing
}

TEST(TemplateDraw, MeasureDrawsEachRecordAsOftenAsItsLayerRepeats)
{
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(set.NewParameter(), 1));
    // Builds a new template for each text, with one parameter set for both, so the two times
    // differ by the layer's repeat value (1 or 3) alone.
    auto timeOf = [&set](const std::string& text) {
        CLineTemplate t(nullptr, text.data(), static_cast<int>(text.size()));
        EXPECT_TRUE(t.Build());
        t.SetOwnerObject(&set);
        return t.Measure();
    };
    const std::int64_t once = timeOf("LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0) LINE(10000,0)");
    const std::int64_t thrice = timeOf("LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,3,0,0) LINE(10000,0)");
    EXPECT_GT(once, 0);
    // Asks for more than twice the time and not exactly three times, which leaves room for a share
    // that does not grow with the repeats.
    EXPECT_GT(thrice, 2 * once);
}

// --- copies ----------------------------------------------------------------------------------------

TEST(TemplateCopy, ClonedRecordsAreOwningCopiesInOrder)
{
    CLineTemplate t(nullptr, "LINE(10,0) LINE(20,0)", 21);
    ASSERT_TRUE(t.Build());
    auto copies = t.ClonePaths();
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PPath& copy = *(*copies)[i];
        EXPECT_TRUE(copy.OwnsItem());
        ASSERT_NE(copy.GetItem(), nullptr);
        EXPECT_NE(copy.GetItem(), (*t.GetPathList())[i]->GetItem());
    }
    // Released before the drawing below, so a copy that still used one of the template's items
    // would be caught.
    t.Release();
    // The copies outlive the template's products.
    CCallLogDC dc;
    for (auto& copy : *copies)
        copy->Draw(&dc, nullptr, false, true);
    EXPECT_EQ(dc.CallsNamed("MoveTo").size(), 2u);
    // A template without fields or lines gives null, not an empty list.
    EXPECT_EQ(t.CloneDynamics(), nullptr);
    EXPECT_EQ(t.CloneDrawingPaths(), nullptr);
}

// A job's copy of a long text holds one record per glyph: the records of one glyph share one
// copy of it, and each copy still draws as its own record and outlives the font.
TEST(TemplateCopy, RecordsOfOneGlyphShareACopyThatOutlivesTheFont)
{
    CPerDatabase db;
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    const std::string text = "Prompt(4,\"ABAB\")";
    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.Build());
    ASSERT_EQ(PathCount(t), 4u);
    // The expected calls are taken while the template and the font still exist.
    std::vector<std::vector<std::string>> originals;
    for (auto& record : *t.GetPathList()) {
        CCallLogDC dc;
        record->Draw(&dc, nullptr, false, true);
        originals.push_back(dc.Lines());
    }
    auto copies = t.ClonePaths();
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->size(), 4u);
    const auto item = [&](std::size_t i) { return (*copies)[i]->GetItem(); };
    // The text is ABAB: records 0 and 2 are the glyph A, 1 and 3 the glyph B, so each pair shares
    // one item and the pairs differ.
    EXPECT_EQ(item(0), item(2));
    EXPECT_EQ(item(1), item(3));
    EXPECT_NE(item(0), item(1));
    EXPECT_NE(item(0), (*t.GetPathList())[0]->GetItem()) << "a copy, not the font's glyph";

    // One record given another item lets its share go; the others keep drawing the glyph.
    (*copies)[0]->SetItem(nullptr);
    t.Release();
    ASSERT_EQ(db.EraseEntry("Font", "STAND-1L"), 1);
    // Starts at 1, because record 0 has just had its item taken away. Record 2 shared that item
    // and must still draw it.
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE((*copies)[i]->OwnsItem());
        CCallLogDC dc;
        (*copies)[i]->Draw(&dc, nullptr, false, true);
        EXPECT_EQ(dc.Lines(), originals[i]);
    }
}

// A job keeps the copies of its records' items beside its list: the records borrow them and
// own nothing, and still draw as the owning copies do once the template and its font are
// gone, whether the template's records were drawn before (each has a part of its own then)
// or not (the copy of a glyph's record stays as small as the record).
TEST(TemplateCopy, KeptCopiesDrawAsOwningCopiesAfterTheTemplateAndFontAreGone)
{
    for (const bool drawnFirst : {false, true}) {
        SCOPED_TRACE(drawnFirst ? "records drawn before" : "records never drawn");
        CPerDatabase db;
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        const std::string text = "Prompt(4,\"ABAB\") LINE(10,0)";
        CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
        ASSERT_TRUE(t.Build());
        // Four glyph records and one for the line.
        ASSERT_EQ(PathCount(t), 5u);
        if (drawnFirst)
            for (auto& record : *t.GetPathList()) {
                CCallLogDC dc;
                record->Draw(&dc, nullptr, false, true);
            }
        auto owning = t.ClonePaths();
        // Holds the items that the kept records borrow, so it must live at least as long as they
        // do.
        auto items = std::make_unique<PPath::Copies>();
        auto kept = t.ClonePaths(*items);
        ASSERT_NE(owning, nullptr);
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(kept->size(), 5u);
        const auto item = [&](std::size_t i) { return (*kept)[i]->GetItem(); };
        EXPECT_EQ(item(0), item(2));
        EXPECT_NE(item(0), item(1));
        EXPECT_NE(item(0), (*t.GetPathList())[0]->GetItem()) << "a copy, not the font's glyph";
        for (std::size_t i = 0; i < kept->size(); ++i) {
            EXPECT_FALSE((*kept)[i]->OwnsItem());
            // A copy takes over whether its record was drawn, which is why both states are run.
            EXPECT_EQ((*kept)[i]->IsDrawn(), drawnFirst);
        }

        t.Release();
        ASSERT_EQ(db.EraseEntry("Font", "STAND-1L"), 1);
        for (std::size_t i = 0; i < kept->size(); ++i) {
            SCOPED_TRACE(i);
            CCallLogDC expected, got;
            (*owning)[i]->Draw(&expected, nullptr, false, true);
            (*kept)[i]->Draw(&got, nullptr, false, true);
            // Without this, two records that both draw nothing would count as equal.
            EXPECT_FALSE(expected.Lines().empty());
            EXPECT_EQ(got.Lines(), expected.Lines());
        }
        // The borrowing records go first and the items after them; the reverse order would leave
        // the records with dangling pointers.
        kept.reset();
        items.reset();
    }
}

// A field that notes its updates; clones note into the same log.
class CNotingField : public PDynamic {
public:
    explicit CNotingField(std::vector<int>* log) : m_pLog(log) {}
    // Only notes the mode; the order of the entries shows which updates a call sends to the
    // fields.
    bool Update(int mode) override
    {
        m_pLog->push_back(mode);
        return true;
    }
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override
    {
        auto copy = std::make_unique<CNotingField>(m_pLog);
        CopySettingsTo(*copy, newUuid);
        return copy;
    }
    std::vector<int>* m_pLog;
};

std::unique_ptr<STLpIntVector> ListOf(std::initializer_list<PPath*> records)
{
    auto list = std::make_unique<STLpIntVector>();
    for (PPath* record : records)
        list->Add(record);
    return list;
}

// A null list reads as an empty one, so a comparison fails cleanly instead of crashing.
std::vector<const PPath*> RecordsOf(const STLpIntVector* list)
{
    std::vector<const PPath*> records;
    for (int i = 0; list != nullptr && i < list->Count(); ++i)
        records.push_back(list->GetPtrAt<PPath>(i));
    return records;
}

// RECT() makes a block of two chained lines holding records 1-2 and 3, and two
// fields: one on record 2 of the first line, one on record 3 of the second.
class CBlockReader : public CParser {
public:
    CBlockReader(CPerDatabase* database, const char* text, int length, std::uint8_t flags, std::vector<int>* log)
        : CParser(database, text, length, flags), m_pLog(log)
    {
    }
    void ParseRect() override
    {
        if (!ReadParenthesis(0) || !ReadParenthesis(1))
            Error(kErrParenthesis);
        PPath* r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = EmitItem(new CStandInItem(ItemKind::GraphObject, 10 * (i + 1), 0), CTransMatrix(), false, false);
        // The lines and fields are filed under the sequence number of the current layer, the key
        // that both maps of the parser use.
        const int mseq = m_pContext->m_pLayerRecord->m_iMSeq;
        auto first = std::make_unique<CLinePath>();
        auto second = std::make_unique<CLinePath>();
        first->SetPaths(ListOf({r[0], r[1]}));
        second->SetPaths(ListOf({r[2]}));
        // The chain is linked both ways: the first line knows the next, the second knows the head.
        // The head's own first pointer stays null, which the relink test checks.
        first->SetNext(second.get());
        second->SetFirst(first.get());
        auto a = std::make_unique<CNotingField>(m_pLog);
        a->SetPaths(ListOf({r[1]}));
        a->SetDrawingPath(first.get());
        auto b = std::make_unique<CNotingField>(m_pLog);
        b->SetPaths(ListOf({r[2]}));
        b->SetDrawingPath(second.get());
        // Moving the owners into the lists does not move the objects, so the raw pointers set
        // between lines and fields above stay valid.
        m_LayerDrawingPaths[mseq].push_back(std::move(first));
        m_LayerDrawingPaths[mseq].push_back(std::move(second));
        m_LayerDynamics[mseq].push_back(std::move(a));
        m_LayerDynamics[mseq].push_back(std::move(b));
    }
    std::vector<int>* m_pLog;
};

class CBlockTemplate : public CTemplate {
public:
    CBlockTemplate() : CTemplate(nullptr, "RECT()", 6) {}
    std::vector<int> m_Log;

protected:
    // Every build gets a reader that writes to this template's log. The cast is needed because
    // NewParser is const while the fields have to append to m_Log.
    std::unique_ptr<CParser> NewParser(const char* text, int length, std::uint8_t flags) const override
    {
        return std::make_unique<CBlockReader>(GetDatabase(), text, length, flags,
                                              const_cast<std::vector<int>*>(&m_Log));
    }
};

TEST(TemplateCopy, CopiesAreRelinkedAmongThemselves)
{
    CBlockTemplate t;
    ASSERT_TRUE(t.Build());
    ASSERT_EQ(PathCount(t), 3u);
    ASSERT_NE(t.GetDrawingPaths(), nullptr);
    ASSERT_EQ(t.GetDrawingPaths()->size(), 2u);
    ASSERT_NE(t.GetDynamicList(), nullptr);

    auto paths = t.ClonePaths();
    auto fields = t.CloneDynamics();
    auto lines = t.CloneDrawingPaths();
    ASSERT_TRUE(paths && fields && lines);
    // The clones come without links to each other. Lines are matched to the copied records here;
    // the fields after that need both copies, as a field points to its records and to its line.
    t.RelinkDrawingPaths(paths.get(), lines.get());
    t.RelinkDynamics(paths.get(), fields.get(), lines.get());

    auto* first = dynamic_cast<CLinePath*>((*lines)[0].get());
    auto* second = dynamic_cast<CLinePath*>((*lines)[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(first->GetFirst(), nullptr);
    EXPECT_EQ(second->GetFirst(), first);
    // The template's first line lists records 0 and 1, so its copy has to list copies 0 and 1:
    // places carry over, not addresses.
    EXPECT_EQ(RecordsOf(first->GetPaths()), (std::vector<const PPath*>{(*paths)[0].get(), (*paths)[1].get()}));
    EXPECT_EQ(RecordsOf(second->GetPaths()), (std::vector<const PPath*>{(*paths)[2].get()}));
    EXPECT_EQ(RecordsOf((*fields)[0]->GetPaths()), (std::vector<const PPath*>{(*paths)[1].get()}));
    EXPECT_EQ(RecordsOf((*fields)[1]->GetPaths()), (std::vector<const PPath*>{(*paths)[2].get()}));
    EXPECT_EQ((*fields)[0]->GetDrawingPath(), first);
    EXPECT_EQ((*fields)[1]->GetDrawingPath(), second);
    // The template's own links are untouched.
    EXPECT_EQ((*t.GetDynamicList())[0]->GetDrawingPath(), (*t.GetDrawingPaths())[0].get());
    EXPECT_EQ(RecordsOf((*t.GetDynamicList())[1]->GetPaths()),
              (std::vector<const PPath*>{(*t.GetPathList())[2].get()}));

    // The copies outlive the template; each object goes once (sanitizer builds check).
    t.Release();
    // Released from the outside in: fields point to lines and records, and lines point to records.
    fields.reset();
    lines.reset();
    paths.reset();
}

// RECT() makes `count` records and one line listing them in a given order; -1 stands for a
// record the template does not list.
class COrderedLineReader : public CParser {
public:
    COrderedLineReader(CPerDatabase* database, const char* text, int length, std::uint8_t flags, int count,
                       const std::vector<int>& order, PPath* foreign)
        : CParser(database, text, length, flags), m_iCount(count), m_Order(order), m_pForeign(foreign)
    {
    }
    void ParseRect() override
    {
        if (!ReadParenthesis(0) || !ReadParenthesis(1))
            Error(kErrParenthesis);
        std::vector<PPath*> r;
        for (int i = 0; i < m_iCount; ++i)
            r.push_back(
                EmitItem(new CStandInItem(ItemKind::GraphObject, 10 * (i + 1), 0), CTransMatrix(), false, false));
        auto line = std::make_unique<CLinePath>();
        auto listed = std::make_unique<STLpIntVector>();
        // A negative entry lists the foreign record. A repeated index lists the same record again,
        // and the relink has to keep both.
        for (int i : m_Order)
            listed->Add(i < 0 ? m_pForeign : r[static_cast<std::size_t>(i)]);
        line->SetPaths(std::move(listed));
        m_LayerDrawingPaths[m_pContext->m_pLayerRecord->m_iMSeq].push_back(std::move(line));
    }
    int m_iCount;
    std::vector<int> m_Order;
    PPath* m_pForeign;
};

class COrderedLineTemplate : public CTemplate {
public:
    COrderedLineTemplate(int count, std::vector<int> order)
        : CTemplate(nullptr, "RECT()", 6), m_iCount(count), m_Order(std::move(order))
    {
    }
    int m_iCount;
    std::vector<int> m_Order;
    // A record that is not in the template's list. As a member it keeps a valid address from the
    // build until the relink.
    PPath m_Foreign;

protected:
    std::unique_ptr<CParser> NewParser(const char* text, int length, std::uint8_t flags) const override
    {
        return std::make_unique<COrderedLineReader>(GetDatabase(), text, length, flags, m_iCount, m_Order,
                                                    const_cast<PPath*>(&m_Foreign));
    }
};

// A line's records mostly stand one after another in the template's list, a few apart at
// most; the relink finds those near the one before and the others anywhere in the list.
TEST(TemplateCopy, ALineListsTheCopiesAtItsRecordsPlacesInAnyOrder)
{
    // {2, -1, 0} has to become copies 2 and 0, and {-1} an empty list. In the row starting with
    // 30, eight entries give seven: 30, 31, 5, 6, 39, 39, 38, with a jump back after 31 and the
    // repeat kept.
    const struct {
        int count;
        std::vector<int> order;
    } rows[] = {
        {3, {0, 1, 2}},
        {3, {2, 1, 0}},
        {3, {1, 2, 0}},
        {3, {1, 1}},
        {3, {2, -1, 0}},
        {3, {-1}},
        {3, {}},
        {40, {0, 1, 3, 6, 10, 15, 21, 28, 36, 39}},  // gaps the relink steps over
        {40, {39, 0}},                               // from the end back to the front
        {40, {30, 31, -1, 5, 6, 39, 39, 38}},
        {40, {0, 20, 20, 19, 1, 37}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.order));
        COrderedLineTemplate t(row.count, row.order);
        ASSERT_TRUE(t.Build());
        ASSERT_EQ(PathCount(t), static_cast<std::size_t>(row.count));
        auto paths = t.ClonePaths();
        auto lines = t.CloneDrawingPaths();
        ASSERT_TRUE(paths && lines);
        t.RelinkDrawingPaths(paths.get(), lines.get());
        std::vector<const PPath*> expected;
        for (int i : row.order)
            if (i >= 0)
                expected.push_back((*paths)[static_cast<std::size_t>(i)].get());  // the foreign one is left out
        EXPECT_EQ(RecordsOf((*lines)[0]->GetPaths()), expected);
    }
}

TEST(TemplateCopy, DynamicFieldUpdatesOfBuildDrawAndReset)
{
    CBlockTemplate t;
    ASSERT_TRUE(t.Build());
    // There are two fields, so one round of updates makes two entries.
    EXPECT_EQ(t.m_Log, (std::vector<int>{0, 0}));  // laid out once after the build
    struct Row {
        const char* what;
        std::function<void()> run;
        std::vector<int> modes;
    };
    CCallLogDC dc;
    // The rows run in order on the same built template. The reset has to give 3, 2, 3, 2; a round
    // of 3 for both fields followed by a round of 2 would read 3, 3, 2, 2 and fail.
    const Row rows[] = {
        {"draw with refresh", [&] { t.Draw(&dc, CTransMatrix(), true, false); }, {1, 1}},
        {"draw without refresh", [&] { t.Draw(&dc, CTransMatrix(), false, false); }, {}},
        {"reset", [&] { t.ResetDynamics(); }, {3, 2, 3, 2}},
        {"refresh", [&] { t.RefreshDrawingPaths(); }, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the build or the row before has noted, so each row compares only its own
        // updates.
        t.m_Log.clear();
        row.run();
        EXPECT_EQ(t.m_Log, row.modes);
    }
}

// --- needs -----------------------------------------------------------------------------------------

TEST(TemplateNeeds, ATemplateWithoutFontsOrLogosNeedsNothing)
{
    CTemplate t(nullptr, "ABS(1,2)", 8);
    // Asked through the interface, as a caller that does not know the template class would do it.
    const qx::IEntryNeeds& needs = t;
    EXPECT_TRUE(needs.GetNeededObjects().empty());
    CTemplate broken(nullptr, "XYZ(1)", 6);
    testing::internal::CaptureStdout();
    // A text that cannot be parsed needs nothing, and asking is no error; the list is simply
    // empty.
    EXPECT_TRUE(broken.GetNeededObjects().empty());
    testing::internal::GetCapturedStdout();
}

}  // namespace
