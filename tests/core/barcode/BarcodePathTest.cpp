#include "core/barcode/linear/CBC128.h"
#include "core/barcode/CBarcodePath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/persist/STLpIntVector.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A field that shows a fixed text and notes the glyph layouts it is asked for.
class ShownField : public PDynamic {
public:
    struct Layout {
        STLpIntVector* records;
        std::string text;
        int limit;
    };
    explicit ShownField(const char* shown, bool composite = false)
    {
        SetValue(shown);
        SetLength(static_cast<int>(std::strlen(shown)));
        SetMaxLength(GetLength());
        SetOption(composite);
    }
    bool LayoutGlyphs(STLpIntVector* records, const char* text, int limit, int direction,
                      float* widthChange) override
    {
        m_layouts.push_back({records, text != nullptr ? text : "", limit});
        return PDynamic::LayoutGlyphs(records, text, limit, direction, widthChange);
    }
    std::vector<Layout> m_layouts;
};

// The human-readable line, noting the steps it receives.
class LoggingLine : public CLinePath {
public:
    struct Step {
        int type;
        float advance;
        PDynamic* field;
    };
    LoggingLine() : CLinePath(0.0f, false, 2.0f, 0.2f, CPointF(), 3, CIntPair(), CTransMatrix(), 0.0f, nullptr) {}
    void Update(int type, float advance, PDynamic* field) override
    {
        m_steps.push_back({type, advance, field});
        CLinePath::Update(type, advance, field);
    }
    std::vector<Step> m_steps;
};

std::unique_ptr<CBC128> MakeCode128(bool gs1 = false)
{
    auto code = std::make_unique<CBC128>();
    code->SetSize(250.0f, 10000.0f);
    code->SetGS1(gs1);
    return code;
}

// A barcode statement as the template reader builds it: the template owns the
// text records and, once the statement ends, the segment records it takes from
// the combined list; it detaches the items before it releases the records.
struct Statement {
    explicit Statement(int textRecords, bool withText = true, std::unique_ptr<CBarcode> code = MakeCode128(),
                       const CTransMatrix& transform = CTransMatrix(), CPointF position = CPointF(12.0f, 5.0f))
    {
        std::unique_ptr<PDrawingPath> text;
        if (withText) {
            auto line = std::make_unique<LoggingLine>();
            m_line = line.get();
            text = std::move(line);
        }
        m_code = code.get();
        m_path = std::make_unique<CBarcodePath>(10.0f, transform, position, 1.0f, std::move(code), std::move(text));
        for (int i = 0; i < textRecords; ++i) {
            m_text.push_back(std::make_unique<PPath>());
            m_path->AddPath(m_text.back().get());
        }
    }

    void Field(PDynamic* field)
    {
        m_path->AddDynamic(field);
        m_path->Update(1, 0.0f, nullptr);
    }

    // The end of the statement: the template takes the combined list.
    void End()
    {
        m_path->Update(1, 0.0f, nullptr);
        m_path->CopyBarcodePaths();
        const STLpIntVector* combined = m_path->GetPaths();
        for (int i = m_path->GetRecordCount(); combined != nullptr && i < combined->Count(); ++i)
            m_segments.push_back(combined->GetPtrAt<PPath>(i));
    }

    ~Statement()
    {
        if (m_path)
            m_path->DetachItems();
        for (PPath* record : m_segments)
            delete record;
    }

    std::vector<std::unique_ptr<PPath>> m_text;
    std::vector<PPath*> m_segments;
    std::unique_ptr<CBarcodePath> m_path;
    LoggingLine* m_line = nullptr;
    CBarcode* m_code = nullptr;
};

std::string Data(const CBarcode& code)
{
    return std::string(code.GetDataText(), static_cast<std::size_t>(code.GetDataLength()));
}

std::vector<PPolygroup*> Items(const STLpIntVector* records)
{
    std::vector<PPolygroup*> items;
    for (int i = 0; records != nullptr && i < records->Count(); ++i)
        items.push_back(records->GetPtrAt<PPath>(i)->GetItem());
    return items;
}

TEST(BarcodePathTest, DataIsTheDisplayTextsInFieldOrder)
{
    Statement s(7);
    ShownField serial("0042");
    auto literal = CPrompt::MakeConstant("ABC");
    s.Field(&serial);
    s.Field(literal.get());
    EXPECT_EQ(serial.GetIndex(), 0);
    EXPECT_EQ(literal->GetIndex(), 1);
    EXPECT_EQ(Data(*s.m_code), "0042ABC");
    // The reservation counts the prompt's store size (4 bytes a character)
    // and the serial's value length: Code 128 then needs 2 x 16 + 3 records.
    EXPECT_EQ(s.m_code->GetPaths()->Count(), 35);
    EXPECT_TRUE(s.m_path->IsValid());
    EXPECT_FALSE(s.m_path->NeedsLayout());
}

TEST(BarcodePathTest, CompositeFieldsStayOutOfTheMainData)
{
    Statement s(6);
    ShownField first("12");
    ShownField composite("34", true);
    ShownField last("56");
    s.Field(&first);
    s.Field(&composite);
    s.Field(&last);
    EXPECT_EQ(Data(*s.m_code), "1256");
}

// A longer text is cut to the field's length; a field that shows fewer characters
// than its length gives just those: a gap of zeros would end the code's data there,
// and what follows it would be lost.
TEST(BarcodePathTest, FieldsTakeTheirLength)
{
    Statement s(6);
    ShownField shortText("7");
    shortText.SetLength(3);
    ShownField longText("ABCDEF");
    longText.SetLength(2);
    ShownField after("X");
    s.Field(&longText);
    s.Field(&shortText);
    s.Field(&after);
    EXPECT_EQ(Data(*s.m_code), "AB7X");
}

TEST(BarcodePathTest, GroupsRegenerateTheirOwnFields)
{
    Statement s(8);
    ShownField a("11");
    ShownField b("22");
    ShownField c("33");
    ShownField d("44");
    s.m_path->AddDynamic(&a);
    s.m_path->AddDynamic(&b);
    s.m_path->AttachDynamic(1, 0.0f, nullptr, 1);
    EXPECT_EQ(Data(*s.m_code), "1122");
    EXPECT_EQ(s.m_path->GetGroupStart(), 2);
    s.m_path->AddDynamic(&c);
    s.m_path->AddDynamic(&d);
    s.m_path->AttachDynamic(1, 0.0f, nullptr, 2);
    EXPECT_EQ(Data(*s.m_code), "3344");
}

TEST(BarcodePathTest, TextLengthDoublesForGs1)
{
    struct Case {
        std::unique_ptr<CBarcode> code;
        int expected;
    };
    std::vector<Case> cases;
    cases.push_back({MakeCode128(true), 14});
    cases.push_back({MakeCode128(false), 7});
    cases.push_back({nullptr, 7});
    for (Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CBarcodePath path(10.0f, CTransMatrix(), CPointF(), 1.0f, std::move(c.code), nullptr);
        const PDrawingPath& base = path;
        EXPECT_EQ(base.GetTextLength(7), c.expected);
    }
}

TEST(BarcodePathTest, SameOwnerTwiceMarksDirtyOnce)
{
    Statement s(2);
    ShownField field("12");
    s.Field(&field);
    ASSERT_FALSE(s.m_path->IsDirty());
    CParameterSet owner;
    EXPECT_TRUE(s.m_path->SetOwnerObject(&owner));
    EXPECT_TRUE(s.m_path->NeedsLayout());
    s.m_path->Update(2, 0.0f, nullptr);
    EXPECT_FALSE(s.m_path->IsDirty());
    EXPECT_FALSE(s.m_path->SetOwnerObject(&owner));
    EXPECT_FALSE(s.m_path->IsDirty());
    EXPECT_EQ(s.m_code->GetOwnerObject(), &owner);
}

// Steps on a path that is not dirty: only 0 and 1 touch the barcode; every
// step reaches the text path, without the field.
TEST(BarcodePathTest, StepsReachTheTextPath)
{
    struct Case {
        int type;
        bool regenerates;
        bool dirtyAfter;
    } cases[] = {{2, false, false}, {0, false, true}, {1, true, false}, {3, false, false}, {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Statement s(4);
        ShownField field("1234");
        s.Field(&field);
        const std::vector<PPolygroup*> before = Items(s.m_code->GetPaths());
        // A new text the path was not told about shows whether it regenerated.
        field.SetValue("9876");
        s.m_line->m_steps.clear();
        EXPECT_EQ(s.m_path->AttachDynamic(c.type, 0.5f, nullptr, 1), 1);
        EXPECT_EQ(Data(*s.m_code), c.regenerates ? "9876" : "1234");
        if (!c.regenerates) {
            EXPECT_EQ(Items(s.m_code->GetPaths()), before);
        }
        EXPECT_EQ(s.m_path->IsDirty(), c.dirtyAfter);
        ASSERT_EQ(s.m_line->m_steps.size(), 1u);
        EXPECT_EQ(s.m_line->m_steps[0].type, c.type);
        EXPECT_FLOAT_EQ(s.m_line->m_steps[0].advance, 0.5f);
        EXPECT_EQ(s.m_line->m_steps[0].field, nullptr);
    }
}

TEST(BarcodePathTest, NothingHappensWithoutRecordsOrBarcode)
{
    ShownField field("12");
    Statement noRecords(0);
    noRecords.m_path->AddDynamic(&field);
    EXPECT_EQ(noRecords.m_path->AttachDynamic(1, 0.0f, &field, 1), 0);
    EXPECT_EQ(noRecords.m_code->GetDataText(), nullptr);
    EXPECT_TRUE(noRecords.m_line->m_steps.empty());

    auto line = std::make_unique<LoggingLine>();
    LoggingLine* steps = line.get();
    CBarcodePath noCode(10.0f, CTransMatrix(), CPointF(), 1.0f, nullptr, std::move(line));
    PPath record;
    noCode.AddPath(&record);
    EXPECT_EQ(noCode.AttachDynamic(1, 0.0f, &field, 1), 0);
    EXPECT_TRUE(steps->m_steps.empty());
    EXPECT_TRUE(noCode.IsValid());
}

TEST(BarcodePathTest, GivenFieldReplacesTheEntryAtItsIndex)
{
    Statement s(4);
    ShownField a("12");
    ShownField b("34");
    s.Field(&a);
    s.Field(&b);
    ShownField replacement("56");
    replacement.SetIndex(0);
    s.m_path->Update(2, 0.0f, &replacement);  // a changed entry makes the path dirty
    EXPECT_EQ(s.m_path->GetDynamic(0), &replacement);
    EXPECT_EQ(Data(*s.m_code), "5634");

    // An index the list does not hold appends instead of overwriting the last field.
    ShownField stray("78");
    stray.SetIndex(9);
    s.m_path->Update(1, 0.0f, &stray);
    EXPECT_EQ(s.m_path->GetDynamicCount(), 3);
    EXPECT_EQ(stray.GetIndex(), 2);
    EXPECT_EQ(Data(*s.m_code), "563478");

    ShownField copyOfB("34");
    s.m_path->ReplaceDynamic(&b, &copyOfB);
    EXPECT_EQ(copyOfB.GetIndex(), 1);
    EXPECT_EQ(s.m_path->GetDynamic(1), &copyOfB);
}

TEST(BarcodePathTest, WithoutTextPathRegenerationClearsOwnRecords)
{
    Statement s(3, false);
    CPolygroup glyph;
    ShownField field("123");
    s.m_path->AddDynamic(&field);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (auto& record : s.m_text)
            record->SetItem(&glyph);
        s.m_path->Update(1, 0.0f, nullptr);
        for (auto& record : s.m_text)
            EXPECT_EQ(record->GetItem(), nullptr);
    }
    EXPECT_TRUE(field.m_layouts.empty());
}

TEST(BarcodePathTest, TextRecordsGetTheShownTextAndTheWidth)
{
    auto code = MakeCode128(true);
    Statement s(8, true, std::move(code));
    ShownField field("0112345678901231");
    s.Field(&field);
    ASSERT_FALSE(field.m_layouts.empty());
    const ShownField::Layout& layout = field.m_layouts.back();
    EXPECT_EQ(layout.text, "(01)12345678901231");
    EXPECT_EQ(layout.limit, 8);
    EXPECT_EQ(layout.records, s.m_line->GetPaths());
    // The line fits its text into the bars: the width less one quiet zone.
    const float width = s.m_path->GetEndPoint().x - s.m_path->GetPosition().x;
    EXPECT_NEAR(s.m_line->GetWidthLimit(), width - 10.0f * 250.0f / 1000.0f, 1e-4f);
}

// Height H/1000 mm makes the frame real size; the bars stand on the position.
TEST(BarcodePathTest, PlacementPutsTheBarsOnThePosition)
{
    struct Case {
        CTransMatrix transform;
        float scale;
    } cases[] = {{CTransMatrix(), 1.0f}, {CTransMatrix(2.0f, 0.0f, 0.0f, 2.0f, 3.0f, 4.0f), 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Statement s(4, true, MakeCode128(), c.transform);
        ShownField field("ABC123");
        s.Field(&field);
        s.End();

        const float realWidth = s.m_code->GetWidth(true) / 1000.0f;
        int fx = 0, fy = 0, fw = 0, fh = 0;
        s.m_code->GetFrame(fx, fy, fw, fh);
        EXPECT_NEAR(s.m_path->GetEndPoint().x, 12.0f + fw * (10.0f / fh), 1e-4f);
        EXPECT_NEAR(s.m_path->GetEndPoint().x - 12.0f, realWidth, 0.01f);
        EXPECT_FLOAT_EQ(s.m_path->GetEndPoint().y, 5.0f);

        qx::test::CCallLogDC device;
        const CTransMatrix toDevice(10000.0f, 0.0f, 0.0f, 10000.0f, 0.0f, 0.0f);
        for (PPath* record : s.m_segments)
            record->Draw(&device, &toDevice, false, false);
        int64_t lowest = std::numeric_limits<int64_t>::max();
        int64_t highest = std::numeric_limits<int64_t>::min();
        int64_t left = lowest;
        int64_t right = highest;
        for (const auto& call : device.Calls()) {
            if (call.name != "MoveTo" && call.name != "LineTo")
                continue;
            lowest = std::min(lowest, call.values[1]);
            highest = std::max(highest, call.values[1]);
            left = std::min(left, call.values[0]);
            right = std::max(right, call.values[0]);
        }
        const float baseY = c.transform.a22 * 5.0f + c.transform.ty;
        const float startX = c.transform.a11 * 12.0f + c.transform.tx;
        EXPECT_NEAR(lowest / 10000.0, baseY, 0.002 * c.scale);
        EXPECT_NEAR(highest / 10000.0, baseY + 10.0 * c.scale, 0.002 * c.scale);
        // The bars lie between the position and the end point, after the
        // leading quiet zone (the first stroke runs half a line width in).
        const float endX = c.transform.a11 * s.m_path->GetEndPoint().x + c.transform.tx;
        EXPECT_NEAR(left / 10000.0, startX + 10.0f * 0.25f * c.scale, 0.006 * c.scale);
        EXPECT_LT(right / 10000.0, endX);
    }
}

TEST(BarcodePathTest, CopyKeepsTheSymbologyAndItsSettings)
{
    Statement s(4, true, MakeCode128(true), CTransMatrix(1, 0, 0, 1, 2, 3), CPointF(7.0f, 8.0f));
    ShownField field("0112345678901231");
    s.Field(&field);

    CBarcodePath copy;
    copy.Copy(*s.m_path);
    EXPECT_TRUE(copy.IsCopy());
    const auto* code = dynamic_cast<const CBC128*>(copy.GetBarcode());
    ASSERT_NE(code, nullptr);
    EXPECT_NE(code, s.m_code);
    EXPECT_TRUE(code->IsGS1());
    EXPECT_EQ(code->GetSegments(), nullptr);
    EXPECT_EQ(copy.GetPosition().x, 7.0f);
    EXPECT_EQ(copy.GetPosition().y, 8.0f);
    EXPECT_EQ(copy.GetTransform(), s.m_path->GetTransform());
    EXPECT_EQ(copy.GetGroupStart(), 1);
    EXPECT_EQ(copy.GetRecordCount(), 0);
    EXPECT_EQ(copy.GetPaths(), nullptr);
    EXPECT_EQ(copy.GetDynamicCount(), 0);  // the copier re-binds its own fields
    ASSERT_NE(copy.GetTextPath(), nullptr);
    EXPECT_EQ(copy.GetTextPath()->GetPathKind(), qx::PathKind::Line);
    EXPECT_NE(copy.GetTextPath(), s.m_line);
    EXPECT_EQ(copy.GetBarcode()->GetTextPath(), copy.GetTextPath());

    std::unique_ptr<PDrawingPath> byKind = s.m_path->CopyByKind();
    ASSERT_EQ(byKind->GetPathKind(), qx::PathKind::Barcode);
    EXPECT_NE(dynamic_cast<const CBC128*>(static_cast<CBarcodePath&>(*byKind).GetBarcode()), nullptr);

    copy.Copy(copy);  // self-assignment only marks the copy
    EXPECT_TRUE(copy.IsCopy());
    EXPECT_NE(copy.GetBarcode(), nullptr);
}

// The copy owns records appended to it and shares them with its clones: each
// record goes exactly once, whichever path goes first (checked under ASan).
TEST(BarcodePathTest, RecordsOfACopyAreDeletedOnce)
{
    for (bool cloneFirst : {false, true}) {
        SCOPED_TRACE(cloneFirst);
        Statement s(2);
        ShownField field("12");
        s.Field(&field);
        auto copy = std::make_unique<CBarcodePath>();
        copy->Copy(*s.m_path);
        copy->AddPath(new PPath());
        copy->AddPath(new PPath());
        copy->AddDynamic(&field);
        copy->Update(1, 0.0f, nullptr);
        EXPECT_EQ(Data(*copy->GetBarcode()), "12");
        std::unique_ptr<PDrawingPath> clone = copy->Clone();
        EXPECT_EQ(clone->GetRecordCount(), 2);
        if (cloneFirst) {
            clone.reset();
            copy.reset();
        } else {
            copy.reset();
            clone.reset();
        }
    }
}

TEST(BarcodePathTest, CloneHasItsOwnBarcodeOnTheSameTextRecords)
{
    Statement s(4);
    ShownField field("1234");
    s.Field(&field);
    s.End();
    std::unique_ptr<PDrawingPath> copy = s.m_path->Clone();
    auto& clone = static_cast<CBarcodePath&>(*copy);
    EXPECT_NE(clone.GetBarcode(), s.m_code);
    EXPECT_STREQ(clone.GetBarcode()->GetDataText(), "1234");
    EXPECT_NE(clone.GetTextPath(), s.m_line);
    EXPECT_EQ(clone.GetBarcode()->GetTextPath(), clone.GetTextPath());
    EXPECT_NE(clone.GetOwnPaths(), s.m_path->GetOwnPaths());
    EXPECT_EQ(clone.GetOwnPaths()->GetPtrAt<PPath>(0), s.m_text[0].get());
    EXPECT_EQ(clone.GetDynamic(0), &field);
    // The combined list: the same text records, then the clone's own segments.
    const STLpIntVector* combined = clone.GetPaths();
    ASSERT_NE(combined, nullptr);
    const int segments = clone.GetBarcode()->GetPaths()->Count();
    EXPECT_EQ(combined->Count(), 4 + segments);
    EXPECT_EQ(combined->GetPtrAt<PPath>(4), clone.GetBarcode()->GetPaths()->GetPtrAt<PPath>(0));
    EXPECT_NE(combined->GetPtrAt<PPath>(4), s.m_segments[0]);
}

// Template path, a clone, DetachItems on both and both destroyed, in both
// orders: every item and record goes once (ASan, LSan).
TEST(BarcodePathTest, CloneAndTemplateReleaseEverythingOnce)
{
    for (bool detachClone : {true, false}) {
        for (bool cloneFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << detachClone << cloneFirst);
            auto s = std::make_unique<Statement>(3);
            ShownField field("123");
            s->Field(&field);
            s->End();
            std::unique_ptr<PDrawingPath> clone = s->m_path->Clone();
            auto& barcodeClone = static_cast<CBarcodePath&>(*clone);
            if (detachClone) {
                barcodeClone.DetachItems();
                for (PPolygroup* item : Items(barcodeClone.GetBarcode()->GetPaths()))
                    EXPECT_EQ(item, nullptr);
            }
            if (cloneFirst) {
                clone.reset();
                s.reset();
            } else {
                s.reset();
                clone.reset();
            }
        }
    }
}

// An order gives its clone copies of the template's records: the clone keeps
// the first m as its own, the next ones become the segments (emptied), and its
// own generated records go.
TEST(BarcodePathTest, SetPathsTakesOverTheOrdersRecords)
{
    Statement s(3);
    ShownField field("123");
    s.Field(&field);
    s.End();
    std::unique_ptr<PDrawingPath> cloned = s.m_path->Clone();
    auto& clone = static_cast<CBarcodePath&>(*cloned);

    std::vector<std::unique_ptr<PPath>> orderRecords;
    auto list = std::make_unique<STLpIntVector>();
    const STLpIntVector* combined = s.m_path->GetPaths();
    for (int i = 0; i < combined->Count(); ++i) {
        orderRecords.push_back(combined->GetPtrAt<PPath>(i)->Clone());
        list->Add(orderRecords.back().get());
    }
    const int segments = combined->Count() - 3;
    STLpIntVector* given = list.get();
    clone.SetPaths(std::move(list));
    EXPECT_EQ(clone.GetPaths(), given);
    ASSERT_EQ(clone.GetRecordCount(), 3);
    EXPECT_EQ(clone.GetOwnPaths()->GetPtrAt<PPath>(2), orderRecords[2].get());
    EXPECT_EQ(clone.GetTextPath()->GetPaths()->GetPtrAt<PPath>(0), orderRecords[0].get());
    const STLpIntVector* newSegments = clone.GetBarcode()->GetPaths();
    ASSERT_EQ(newSegments->Count(), segments);
    EXPECT_EQ(newSegments->GetPtrAt<PPath>(0), orderRecords[3].get());
    for (PPolygroup* item : Items(newSegments))
        EXPECT_EQ(item, nullptr);
    // The template's records still draw the template's items.
    EXPECT_NE(s.m_segments[0]->GetItem(), nullptr);

    // The clone regenerates into the order's records.
    field.SetValue("456");
    clone.Update(1, 0.0f, nullptr);
    EXPECT_NE(orderRecords[3]->GetItem(), nullptr);
    EXPECT_EQ(clone.GetBarcode()->GetPaths()->Count(), segments);
    // The order detaches the items before it deletes its records.
    clone.DetachItems();
    cloned.reset();
}

TEST(BarcodePathTest, RefusedDataIsReportedAndKeepsTheBars)
{
    auto code = MakeCode128();
    code->SetCodeSet(2);
    Statement s(5, true, std::move(code));
    ShownField field("1234");
    s.Field(&field);
    EXPECT_TRUE(s.m_path->IsValid());
    const std::vector<PPolygroup*> before = Items(s.m_code->GetPaths());
    field.SetValue("12345");
    field.SetLength(5);
    s.m_path->Update(1, 0.0f, nullptr);
    EXPECT_FALSE(s.m_path->IsValid());
    std::vector<PPolygroup*> after = Items(s.m_code->GetPaths());
    after.resize(before.size());  // the reservation grew with the field
    EXPECT_EQ(after, before);
}

// The last holder of everything: own records, segment records and items go.
TEST(BarcodePathTest, ReleaseItemsLeavesNoRecords)
{
    CBarcodePath path(10.0f, CTransMatrix(), CPointF(), 1.0f, MakeCode128(), std::make_unique<CLinePath>());
    path.AddPath(new PPath());
    path.AddPath(new PPath());
    ShownField field("12");
    path.AddDynamic(&field);
    path.Update(1, 0.0f, nullptr);
    path.CopyBarcodePaths();
    ASSERT_GT(path.GetPaths()->Count(), 2);
    path.ReleaseItems();
    EXPECT_EQ(path.GetPaths(), nullptr);
    EXPECT_EQ(path.GetOwnPaths(), nullptr);
    EXPECT_EQ(path.GetTextPath()->GetPaths(), nullptr);
    EXPECT_EQ(path.GetBarcode()->GetPaths(), nullptr);
}

}  // namespace
