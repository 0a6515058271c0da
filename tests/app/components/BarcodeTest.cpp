/*
 * Checks the barcode component's points, copies and archive form, and the property set behind it,
 * without an editor session. The property tests work on a bare set: they write a value through a
 * setter or by sub-id, then compare the whole set with a copy that had only the expected field
 * changed. By-id access has three outcomes: an answer, a false for an id with nothing behind it,
 * and an exception for the wrong number type. The archive tests share one class factory.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/EditorBase.h"
#include "core/templatetext/CParser.h"
#include "platform/diagram/Node.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"
#include "platform/sys/TextCatalog.h"

using qx::diagram::IntPoint;

namespace {

// Built once, on the first call, by the lambda that is invoked in place; later calls return the
// same object, so the archives that are handed it agree on the registered classes.
qx::platform::ClassFactory& Factory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        return f;
    }();
    return factory;
}

}  // namespace

TEST(BarcodeComponent, ResetAndAddPointsWriteInOrder)
{
    CGraphBarcodeComponent code;
    // ResetPoints fixes the number of points and AddPointUnits then fills them from the front, so
    // the count has to be known before the first add.
    code.ResetPoints(4);
    const std::vector<IntPoint> corners = {{0, 0}, {0, 50000}, {100000, 50000}, {100000, 0}};
    for (IntPoint p : corners)
        code.AddPointUnits(p);
    EXPECT_EQ(code.GetPoints(), corners);
#ifdef NDEBUG
    // One more than there is room for is not taken.
    code.AddPointUnits({7, 7});
    // The extra point neither lengthened the list nor replaced a corner. This holds where NDEBUG
    // is defined, so a debug build leaves the call out.
    EXPECT_EQ(code.GetPoints(), corners);
#endif
    code.ResetPoints(2);
    code.AddPointUnits({1, 2});
    // One add after ResetPoints(2) still gives two points: the size comes from the reset, not from
    // the number of adds.
    ASSERT_EQ(code.GetPoints().size(), 2u);
    EXPECT_EQ(code.GetPoints()[0], (IntPoint{1, 2}));
}

TEST(BarcodeComponent, CopiesKeepThePoints)
{
    CGraphBarcodeComponent code;
    code.ResetPoints(3);
    const std::vector<IntPoint> points = {{1, 2}, {3, 4}, {5, -6}};
    for (IntPoint p : points)
        code.AddPointUnits(p);
    code.GetSymbology()->m_iCodeType = 20;
    // The transform is set as well, because the copy below has to carry it along with the points
    // and the symbology.
    code.SetTransform(qx::diagram::Xform::Translation(10, 20));

    CGraphBarcodeComponent other;
    other.CopyPointComponent(code);
    EXPECT_EQ(other.GetPoints(), points);
    EXPECT_EQ(other.GetTransform(), code.GetTransform());
    ASSERT_NE(other.GetSymbology(), nullptr);
    // The copy needs a symbology set of its own. With a shared one, editing the copy would change
    // the original too, and the check of the code type could not tell the difference.
    EXPECT_NE(other.GetSymbology(), code.GetSymbology());
    EXPECT_EQ(other.GetSymbology()->m_iCodeType, 20);

    std::unique_ptr<CGraphTemplateComponent> dup = code.Duplicate(false);
    EXPECT_EQ(dup->GetPoints(), points);
    std::unique_ptr<qx::diagram::Node> clone = code.Clone();
    // Clone hands back the base type and this cast is unchecked, so it relies on the clone having
    // the same class as its source.
    EXPECT_EQ(static_cast<CGraphBarcodeComponent&>(*clone).GetPoints(), points);
}

TEST(BarcodeComponent, RuntimeClassAndArchive)
{
    CGraphBarcodeComponent code;
    const CComponentClass& cls = code.GetRuntimeClass();
    EXPECT_EQ(cls.name, "CGraphBarcodeComponent");
    EXPECT_EQ(cls.GetSchemaNumber(), 1u);
    EXPECT_TRUE(cls.IsVersionable());
    // Derivation runs one way: the barcode class derives from the point component class, and the
    // reverse question on the next line must be false.
    EXPECT_TRUE(cls.IsDerivedFrom(&GetPointComponentClass()));
    EXPECT_FALSE(GetPointComponentClass().IsDerivedFrom(&CGraphBarcodeComponent::GetThisClass()));

    code.ResetPoints(1);
    code.AddPointUnits({5, 6});
    qx::platform::BinArchive out(Factory());
    code.Serialize(out);
    // The schema word follows the base's part.
    const auto& bytes = out.GetBytes();
    ASSERT_GE(bytes.size(), 4u);
    // Schema 1 is stored low byte first as 1, 0, 0, 0. Finding it in the last four bytes also
    // shows that the component writes nothing after it.
    EXPECT_EQ(bytes[bytes.size() - 4], 1);
    // The OR of the three high bytes is zero only if each of them is zero.
    EXPECT_EQ(bytes[bytes.size() - 3] | bytes[bytes.size() - 2] | bytes[bytes.size() - 1], 0);

    // Loading re-reads the content from the text: without the editor's reader it
    // cannot (the round trip is in the reader's tests).
    qx::platform::BinArchive whole(Factory());
    whole.WriteObject(&code);
    qx::platform::BinArchive in(whole.GetBytes(), Factory());
    // The reader's exception passes out through ReadOwned, so a caller that loads a barcode
    // without the reader gets the exception and no component.
    EXPECT_THROW(in.ReadOwned<CGraphBarcodeComponent>(), CParser::Exception);
}

TEST(BarcodeProperties, DefaultsAndFlagSetters)
{
    CGraphBarcodeProperties set;
    EXPECT_EQ(set.GetCodeType(), 8);
    EXPECT_EQ(set.GetModuleWidth(), 1.0f);
    EXPECT_EQ(set.GetHeight(), 20.0f);
    EXPECT_EQ(set.GetQuietZone(), 10.0f);
    EXPECT_EQ(set.GetTextPosition(), 2);
    EXPECT_EQ(set.GetCheckDigit(), 1);
    EXPECT_EQ(set.GetModuleGapRatio(), 2.0f);
    EXPECT_EQ(set.GetWideNarrowRatio(), 2.0f);
    EXPECT_EQ(set.GetSeparatorRatio(), 1.0f);
    EXPECT_EQ(set.m_fRssRowValue, 0.1f);
    EXPECT_EQ(set.m_iRssSegments, 22);
    EXPECT_EQ(set.m_bLinearPart, 1);
    EXPECT_EQ(set.GetIdMatrixType(), 12);
    EXPECT_EQ(set.GetQrMode(), -2);
    EXPECT_EQ(set.GetBc128Mode(), -1);
    EXPECT_EQ(set.GetFrameLineWidth(), 2.0f);
    EXPECT_EQ(set.GetExtraValue(), 10.0f);
    EXPECT_EQ(set.GetFrame(), 0);
    EXPECT_EQ(set.GetGap(), 0.0f);

    // The setter stores a flag, not the number: 5 comes back as 1.
    set.SetDotCodeRowColModeFixed(5);
    EXPECT_EQ(set.GetDotCodeRowColModeFixed(), 1);
    set.SetTextPosition(2);
    EXPECT_EQ(set.GetTextPosition(), 2);
    // The flag is written only directly: an int write by id is refused.
    EXPECT_FALSE(set.SetInt(0x2800, 0));
    EXPECT_EQ(set.m_bDotCodeRowColModeFixed, 1);
}

TEST(BarcodeProperties, AccessorTableKeepsTheLastOfEachSubId)
{
    const CGraphBarcodeProperties::AccessorTable& table = CGraphBarcodeProperties::GetAccessorTable();
    // The table is keyed by sub-id, so fields that share one count once among the 25 entries.
    EXPECT_EQ(table.size(), 25u);
    struct Case {
        std::uint32_t subId;
        int textId;
    } cases[] = {{0x1000000, 7816}, {0x2000000, 7814}, {0x4000000, 7815}, {0x8000000, 7399},
                 {0x1, 7323},       {0x2800, 7407},    {0x8, 7326}};
    for (const Case& k : cases) {
        auto it = table.find(k.subId);
        ASSERT_NE(it, table.end()) << k.subId;
        // For a shared sub-id the text shows which registration came last, for example 7816 for
        // 0x1000000.
        EXPECT_EQ(it->second.textId, k.textId) << k.subId;
        EXPECT_FALSE(it->second.name.empty());
    }

    // A sub-id registered again is replaced; a text the catalogue lacks is skipped.
    const qx::platform::TextCatalog& texts = qx::platform::TextCatalog::Instance();
    // A separate table keeps these registrations out of the one the class itself uses.
    CGraphBarcodeProperties::AccessorTable own;
    CGraphBarcodeProperties::Accessor frame;
    frame.subId = 0x1000000;
    frame.textId = 7393;
    frame.getInt = &CGraphBarcodeProperties::GetFrame;
    // Starting from a copy of frame keeps the same sub-id, which is what makes the second
    // registration a replacement.
    CGraphBarcodeProperties::Accessor compaction = frame;
    compaction.textId = 7816;
    compaction.getInt = &CGraphBarcodeProperties::GetCompaction;
    CGraphBarcodeProperties::Accessor extra;
    extra.subId = 0x2000000;
    extra.textId = 7809;
    EXPECT_TRUE(CGraphBarcodeProperties::RegisterAccessor(own, frame, texts));
    // Replacing an entry also answers true; the size of 1 below shows that nothing was added
    // beside it.
    EXPECT_TRUE(CGraphBarcodeProperties::RegisterAccessor(own, compaction, texts));
    // False means the entry was left out, so 0x2000000 does not appear in the table and its size
    // stays 1.
    EXPECT_FALSE(CGraphBarcodeProperties::RegisterAccessor(own, extra, texts));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.at(0x1000000).textId, 7816);
    EXPECT_EQ(own.at(0x1000000).name, "Compaction");

    // The generic access goes through the table: 0x1000000 of a PDF417 code reads the compaction.
    CGraphBarcodeProperties set;
    set.m_iCodeType = 11;
    // Frame and compaction share this sub-id, so they get different values: reading 4 shows that
    // the compaction answered and not the frame.
    set.m_iFrame = 1;
    set.m_iCompaction = 4;
    std::int32_t value = 0;
    EXPECT_TRUE(set.GetInt(0x1000000, value));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(set.GetFrame(), 1);
    float real = 0;
    // 0x4 holds a float, and an int read of it throws instead of rounding 20.0. An id that nothing
    // answers to, as at the end of this test, gives false without an exception.
    EXPECT_THROW(set.GetInt(0x4, value), qx::diagram::PropertyConversionError);
    EXPECT_TRUE(set.GetFloat(0x4, real));
    EXPECT_EQ(real, 20.0f);
    EXPECT_FALSE(set.GetInt(0x10000000, value));
}

// The bits shared between codes read and write the field of the set's own code type.
TEST(BarcodeProperties, SharedBitsAnswerForTheCodeType)
{
    // How a sub-id answers for the code type: as an int, as a float, or not at all.
    enum Kind { Int, Float, Nothing };
    using Set = CGraphBarcodeProperties;
    struct Case {
        int codeType;
        std::uint32_t subId;
        Kind kind;
        double before;  // what the by-id read gives first
        double written;
        // Makes the same change on the expected copy through the named setter. It is null where
        // the write must be refused.
        std::function<void(Set&)> stored;  // the one field the write changes
    };
    // One sub-id reaches different fields: 0x1000000 is the case flag for code type 7, the gap for
    // 9 and the compaction for 11. Rows that write 5 to a flag expect it to be stored as 1.
    const Case cases[] = {
        {7, 0x1000000, Int, 0, 5, [](Set& s) { s.SetQrCaseSensitive(1); }},
        {8, 0x2000000, Int, 11, 5, [](Set& s) { s.SetQrVersion(5); }},
        {7, 0x4000000, Int, 12, 3, [](Set& s) { s.SetQrLevel(3); }},
        {8, 0x8000000, Int, 13, -1, [](Set& s) { s.SetQrMode(-1); }},
        {9, 0x1000000, Float, 0.25, 0.75, [](Set& s) { s.SetGap(0.75f); }},
        {9, 0x2000000, Int, 0, 5, [](Set& s) { s.SetDotCodeLiteral(1); }},
        {9, 0x4000000, Nothing, 0, 1, nullptr},
        {9, 0x8000000, Nothing, 0, 1, nullptr},
        // The bearer switch reads but is not written by id.
        {10, 0x1000000, Int, 7, 5, [](Set&) {}},
        {10, 0x2000000, Int, 0, 5, [](Set& s) { s.SetFrameTopBottomOnly(1); }},
        {10, 0x4000000, Int, 0, 5, [](Set& s) { s.SetFrameOwnLineWidth(1); }},
        {10, 0x8000000, Float, 0.5, 1.5, [](Set& s) { s.SetFrameLineWidth(1.5f); }},
        {11, 0x1000000, Int, 14, 2, [](Set& s) { s.SetCompaction(2); }},
        {11, 0x2000000, Nothing, 0, 1, nullptr},
        {11, 0x4000000, Int, 15, 4, [](Set& s) { s.SetErrorCorrection(4); }},
        {11, 0x8000000, Nothing, 0, 1, nullptr},
        {16, 0x1000000, Int, 0, 5, [](Set& s) { s.SetGpFlag(1); }},
        {16, 0x2000000, Float, 0.125, 4.0, [](Set& s) { s.SetExtraValue(4.0f); }},
        {0, 0x4000000, Nothing, 0, 1, nullptr},
        {20, 0x8000000, Nothing, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.codeType << " id " << std::hex << c.subId);
        Set set;
        set.SetCodeType(c.codeType);
        // The numeric fields get values that differ from one another, so a read that lands on the
        // wrong field shows up as the wrong number. The fractions are exact in binary and can be
        // compared without a tolerance.
        set.SetFrame(7);
        set.SetQrVersion(11);
        set.SetQrLevel(12);
        set.SetQrMode(13);
        set.SetCompaction(14);
        set.SetErrorCorrection(15);
        set.SetAztecMode(16);
        set.SetAztecLayers(17);
        set.SetGap(0.25f);
        set.SetFrameLineWidth(0.5f);
        set.SetExtraValue(0.125f);
        // Copied before the write, so it differs from the set by no more than what the write and
        // the stored step change.
        Set expected(set);
        std::int32_t i = -99;
        float f = -99;
        switch (c.kind) {
        case Int:
            ASSERT_TRUE(set.GetInt(c.subId, i));
            EXPECT_EQ(i, static_cast<std::int32_t>(c.before));
            // Asking for the other number type throws even though the sub-id is valid for this
            // code type.
            EXPECT_THROW(set.GetFloat(c.subId, f), qx::diagram::PropertyConversionError);
            // True means the id was answered, not that a value was stored: the row with code type
            // 10 and 0x1000000 returns true and keeps its 7.
            EXPECT_TRUE(set.SetInt(c.subId, static_cast<std::int32_t>(c.written)));
            break;
        case Float:
            ASSERT_TRUE(set.GetFloat(c.subId, f));
            EXPECT_EQ(f, static_cast<float>(c.before));
            EXPECT_THROW(set.GetInt(c.subId, i), qx::diagram::PropertyConversionError);
            EXPECT_TRUE(set.SetFloat(c.subId, static_cast<float>(c.written)));
            break;
        // All four calls return false and none throws, so a caller can probe an id without
        // catching anything.
        case Nothing:
            EXPECT_FALSE(set.GetInt(c.subId, i));
            EXPECT_FALSE(set.GetFloat(c.subId, f));
            EXPECT_FALSE(set.SetInt(c.subId, 1));
            EXPECT_FALSE(set.SetFloat(c.subId, 1.0f));
            break;
        }
        if (c.stored)
            c.stored(expected);
        // Comparing the whole set also catches a write that reached a second field, and for the
        // refused ids it proves that nothing changed.
        EXPECT_TRUE(set.IsEqual(expected));
    }
}

// Ids whose by-id answer is not their registration's.
TEST(BarcodeProperties, IrregularIdsAnswerByKind)
{
    using Set = CGraphBarcodeProperties;
    Set set;
    set.SetModuleGapRatio(0.5f);
    set.SetSeparatorRatio(2.0f);
    set.SetDotCodeRowColModeFixed(1);
    set.SetJumpDistance(3.0f);
    set.SetLineDisplacement(4.0f);

    // 512 reads and writes the module/gap field, never the separator ratio.
    float f = 0;
    ASSERT_TRUE(set.GetFloat(512, f));
    EXPECT_EQ(f, 0.5f);
    // Taken after the reads and before the write, then given the one change that the write should
    // make.
    Set expected(set);
    EXPECT_TRUE(set.SetFloat(512, 1.25f));
    expected.SetModuleGapRatio(1.25f);
    EXPECT_TRUE(set.IsEqual(expected));
    EXPECT_EQ(set.GetSeparatorRatio(), 2.0f);

    // The DotCode fixed flag reads as an int; an int write is refused and stores nothing.
    std::int32_t i = 0;
    ASSERT_TRUE(set.GetInt(0x2800, i));
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(set.SetInt(0x2800, 0));
    EXPECT_TRUE(set.IsEqual(expected));
    EXPECT_THROW(set.GetFloat(0x2800, f), qx::diagram::PropertyConversionError);

    // The swipe values: a float write stores, a float read throws.
    struct Swipe {
        std::uint32_t id;
        float (Set::*get)() const;
    };
    // The values are checked through their getters, since reading these two ids as floats throws
    // even though the float write is accepted.
    for (const Swipe& s : {Swipe{0x40000000, &Set::GetJumpDistance}, Swipe{0x80000000, &Set::GetLineDisplacement}}) {
        SCOPED_TRACE(testing::Message() << std::hex << s.id);
        EXPECT_TRUE(set.SetFloat(s.id, 7.5f));
        EXPECT_EQ((set.*s.get)(), 7.5f);
        EXPECT_THROW(set.GetFloat(s.id, f), qx::diagram::PropertyConversionError);
        EXPECT_THROW(set.SetInt(s.id, 1), qx::diagram::PropertyConversionError);
    }
}

// A barcode held back from telling its group (while a group scales its members) leaves the
// group's bounds alone; allowed, the group follows it.
TEST(BarcodeComponent, TellsItsGroupOnlyWhenAllowed)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "held back");
        qx::diagram::GroupNode group;
        auto owned = std::make_unique<CGraphBarcodeComponent>();
        owned->ResetPoints(4);
        for (IntPoint p : {IntPoint{0, 0}, IntPoint{0, 50}, IntPoint{100, 50}, IntPoint{100, 0}})
            owned->AddPointUnits(p);
        qx::diagram::Node* code = group.InsertChild(std::move(owned));
        // Gives the group its bounds from the child before they are remembered; notification is
        // switched only after that.
        group.UpdateRegion();
        const qx::diagram::IntRect before = group.GetBounds();
        static_cast<CGraphBarcodeComponent*>(code)->SetNotifyParent(allowed);
        // The move of 1000 is larger than the code's width of 100, so its old and new places do
        // not overlap.
        code->MoveBy(1000, 0);
        // Without a real change of bounds the held-back case would pass for the wrong reason.
        ASSERT_NE(code->GetBounds(), before);
        // The code is the group's only child, so a group that follows has exactly the child's
        // bounds.
        EXPECT_EQ(group.GetBounds(), allowed ? code->GetBounds() : before);
    }
}

TEST(BarcodeProperties, CopyEqualIdTestAndArchive)
{
    CGraphBarcodeProperties a;
    CGraphBarcodeProperties b;
    b.m_fQuietZone = 3.0f;
    b.m_iFillInverted = 1;
    b.m_iFillScalable = 1;
    b.m_bDotCodeRowColModeFixed = 1;
    b.m_iFrame = 1;
    b.m_iCompaction = 2;
    // Mask bits copy fields in bundles: 0x2000 takes both fill values and the DotCode flag, and
    // 0x1000000 takes frame and compaction whatever the code type. The mask 0xffff copies frame
    // and compaction too, although it lacks the 0x1000000 bit.
    struct Case {
        std::uint32_t mask;
        bool quiet, fill, dotFixed, frame;
    } cases[] = {{0x8, true, false, false, false},
                 {0x2000, false, true, true, false},
                 {0x1000000, false, false, false, true},
                 {0xffff, true, true, true, true},
                 {0x10000000, false, false, false, false}};
    for (const Case& k : cases) {
        // A fresh target for each mask, so values copied by an earlier row cannot satisfy a later
        // one.
        CGraphBarcodeProperties c;
        c.CopyValues(&b, k.mask);
        EXPECT_EQ(c.m_fQuietZone == 3.0f, k.quiet) << k.mask;
        EXPECT_EQ(c.m_iFillInverted == 1 && c.m_iFillScalable == 1, k.fill) << k.mask;
        EXPECT_EQ(c.m_bDotCodeRowColModeFixed == 1, k.dotFixed) << k.mask;
        EXPECT_EQ(c.m_iFrame == 1 && c.m_iCompaction == 2, k.frame) << k.mask;
    }
    CGraphBarcodeProperties d;
    d.m_bDotCodeRowColModeFixed = 1;
    // The two sets differ in this one flag, so equality has to take it into account.
    EXPECT_FALSE(a.IsEqual(d));
    a = d;
    EXPECT_TRUE(a.IsEqual(d));
    // Both ends of the range belong to the set: 65584 and 81968 are claimed, their outer
    // neighbours are not.
    EXPECT_TRUE(a.CompareId(65584));
    EXPECT_TRUE(a.CompareId(81968));
    EXPECT_FALSE(a.CompareId(65583));
    EXPECT_FALSE(a.CompareId(81969));

    qx::platform::BinArchive out(Factory());
    b.Serialize(out);
    // Property base (schema, id), own schema, 39 four-byte values and 6 one-byte flags: 48 items.
    EXPECT_EQ(out.GetBytes().size(), 12u + 39 * 4 + 6);
    qx::platform::BinArchive in(out.GetBytes(), Factory());
    CGraphBarcodeProperties read;
    read.Serialize(in);
    EXPECT_TRUE(read.IsEqual(b));
    const std::vector<std::uint8_t>& bytes = out.GetBytes();
    // Tries each length from empty to one byte short. A load that breaks off must throw and leave
    // the target at its defaults, so Serialize may not store values into the set while it is still
    // reading.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        qx::platform::BinArchive partIn(part, Factory());
        CGraphBarcodeProperties target;
        EXPECT_THROW(target.Serialize(partIn), qx::platform::ArchiveError) << cut;
        EXPECT_TRUE(target.IsEqual(CGraphBarcodeProperties())) << cut;
    }
}

TEST(BarcodeComponent, ExactIdFindsTheProjectionSetInsideTheSymbologyRange)
{
    CGraphBarcodeProperties symbology;
    struct Case {
        std::uint32_t id;
        bool claimed;
    } cases[] = {{65584, true}, {81968, true}, {65583, false}, {81969, false}};
    for (const Case& c : cases)
        EXPECT_EQ(symbology.CompareId(c.id), c.claimed) << c.id;

    CGraphBarcodeComponent code;
    // 65600 lies inside the range the symbology set claims (65584 to 81968), yet another set has
    // it as its exact id. Find must prefer the exact match, or this lookup would return the
    // symbology.
    EXPECT_NE(dynamic_cast<CGraphComponentProperties*>(code.GetProperties().Find(65600)), nullptr);
    EXPECT_NE(dynamic_cast<CGraphBarcodeProperties*>(code.GetProperties().Find(65584)), nullptr);
    std::int32_t value = 0;
    EXPECT_THROW(symbology.GetInt(0x4, value), qx::diagram::PropertyConversionError);
    EXPECT_FALSE(symbology.GetInt(0x10000000, value));
}
