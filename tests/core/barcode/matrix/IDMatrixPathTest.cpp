#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "tests/core/graphics/paths/DrawingPathTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qx::drawingtest;

namespace {

// Stands for a code whose encoding fails: Encode returns 0 whatever the data, which lets the
// validity test fail a path without having to find an input the real encoder refuses.
class FailingCode : public CIDMatrix {
public:
    int Encode(int) override { return 0; }
};

}  // namespace

// A code path owns its records: the drawing path deletes them once.
TEST(DrawingPath, DeletePathsDeletesEveryRecordAndTheList)
{
    // Taken before the first item exists. The count of before + 4 further down is two items in
    // source plus two in the copy; the clone adds none, since it lists the copy's records.
    const int before = CountedItem::s_live;
    TemplateRecords source;
    source.Add(std::make_unique<CountedItem>());
    source.Add(std::make_unique<CountedItem>());
    CIDMatrixPath original;
    for (auto& r : source.records)
        original.AddPath(r.get());

    CIDMatrixPath copy;
    copy.Copy(original);  // owns copies of both records and their items
    auto clone = copy.Clone();
    EXPECT_EQ(CountedItem::s_live, before + 4);
    // Deletes the records at once although the clone still lists them, so from here on the clone
    // may only be destroyed, not read. The two items left are those of source, which the original
    // path merely borrowed.
    copy.DeletePaths();
    EXPECT_EQ(copy.GetPaths(), nullptr);
    EXPECT_EQ(CountedItem::s_live, before + 2);
    clone.reset();  // the records are gone already; nothing is deleted twice
    EXPECT_EQ(CountedItem::s_live, before + 2);

    // A record listed twice (the reader's records, not owned) goes once.
    auto twice = std::make_unique<PPath>();
    StandInLine plain(1.0f);
    plain.AddPath(twice.get());
    // release() hands over the same pointer that get() gave a line earlier and empties the
    // unique_ptr, so DeletePaths is the only one left to delete the record.
    plain.AddPath(twice.release());
    plain.DeletePaths();
    EXPECT_EQ(plain.GetRecordCount(), 0);
}

TEST(IDMatrixPath, DataOfTheFieldTexts)
{
    struct Row {
        const char* text;
        bool binary;
        std::vector<int32_t> expected;
    };
    // Hexadecimal digits are taken in pairs and a missing second digit counts as 0, so "F" gives
    // 0xF0, a positive 240. Plain text gives signed bytes instead: 0xE9 is 233, which becomes 233
    // - 256 = -23.
    const Row rows[] = {
        {"41Z", true, {0x41, 0x00}},  // Z and the terminating zero count as 0
        {"4a", true, {0x40}},         // lower case counts as 0
        {"0A1B", true, {0x0A, 0x1B}},
        {"F", true, {0xF0}},
        {"", true, {}},
        {"AB", false, {0x41, 0x42}},
        {"\xE9", false, {-23}},
        {"\x80\x7F", false, {-128, 127}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<int32_t> data;
        if (row.binary)
            CIDMatrixPath::AppendHexText(data, row.text);
        else
            CIDMatrixPath::AppendText(data, row.text);
        EXPECT_EQ(data, row.expected);
    }
    // Starts with one value, so the check shows both that a null text adds nothing and that it
    // doesn't clear what was gathered before.
    std::vector<int32_t> data{1};
    CIDMatrixPath::AppendText(data, nullptr);
    CIDMatrixPath::AppendHexText(data, nullptr);
    EXPECT_EQ(data, (std::vector<int32_t>{1}));
}

// A 2-D code path as the reader leaves it: the code record and two glyph
// records of the fields' text.
class IDMatrixPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto code = std::make_unique<CIDMatrix>();
        // A reference point away from the origin makes a placement that ignores it visible. The
        // width of 2000 comes back later as the end point's distance and as the width limit of the
        // text line.
        code->SetRefPoint(100, -50);
        code->SetWidth(2000);
        code->SetHeight(2000);
        // Must be read before the move below, which leaves code empty. The item then belongs to
        // m_tpl, so the pointer is good as long as the fixture lives.
        m_pCode = code.get();
        m_tpl.Add(std::move(code));
        m_tpl.Add(std::make_unique<CountedItem>());
        m_tpl.Add(std::make_unique<CountedItem>());
    }

    // Gives the path the three records as raw pointers: they stay the property of m_tpl, which has
    // to outlive the path. Passing nullptr for linked makes a path without a readable text line.
    std::unique_ptr<CIDMatrixPath> MakePath(std::unique_ptr<PDrawingPath> linked)
    {
        // The diagonal is 0 and the other two factors are -2 and 2, a quarter turn with a scale of
        // 2, followed by a shift of 30 and 40. Swapped axes or a lost shift would therefore show.
        CTransMatrix transform(0.0f, -2.0f, 2.0f, 0.0f, 30.0f, 40.0f);  // turned and scaled
        auto path = std::make_unique<CIDMatrixPath>(3.0f, transform, CPointF(10.0f, 20.0f), 0.75f, m_pCode,
                                                    std::move(linked));
        for (auto& r : m_tpl.records)
            path->AddPath(r.get());
        return path;
    }

    TemplateRecords m_tpl;
    // Borrowed from record 0 of m_tpl; tests use it to see what a path has written into the code.
    CIDMatrix* m_pCode = nullptr;
};

TEST_F(IDMatrixPathTest, RebuildEncodesTheFieldTextsInListOrder)
{
    auto path = MakePath(nullptr);
    StandInField text("AB"), hex("0A1", true), last("\xFF");
    path->AddDynamic(&text);
    path->AddDynamic(&hex);
    path->AddDynamic(&last);
    // AddDynamic numbers the fields by their place in the list, starting at 0; Update later uses
    // this index to find the entry a changed field belongs to.
    EXPECT_EQ(hex.GetIndex(), 1);
    EXPECT_EQ(last.GetIndex(), 2);

    path->Update(1, 0.0f, nullptr);
    // "AB" gives 0x41 and 0x42, the hexadecimal "0A1" gives 0x0A and 0x10 because its last digit
    // has no partner, and "\xFF" gives the signed byte -1.
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{0x41, 0x42, 0x0A, 0x10, -1}));
    EXPECT_TRUE(m_pCode->IsBinary());
    // The field is refreshed exactly once and with mode 3, not with the mode 1 the path itself was
    // called with.
    EXPECT_EQ(text.m_modes, (std::vector<int>{3}));  // refreshed before reading
    EXPECT_FALSE(path->IsDirty());

    // One binary field among the three was enough to make the code binary. With none left the next
    // rebuild must take the flag back, so it is worked out anew and doesn't stick.
    hex.m_binary = false;
    path->Update(1, 0.0f, nullptr);
    EXPECT_FALSE(m_pCode->IsBinary());
}

// Without a linked path there is no text line to draw, so a rebuild takes the items out of the
// glyph records and leaves just the code. With a linked path the glyph records must keep theirs.
TEST_F(IDMatrixPathTest, WithoutLinkedPathOnlyTheCodeKeepsItsItem)
{
    auto path = MakePath(nullptr);
    path->Update(1, 0.0f, nullptr);
    EXPECT_EQ(m_tpl.records[0]->GetItem(), m_pCode);
    EXPECT_EQ(m_tpl.records[1]->GetItem(), nullptr);
    EXPECT_EQ(m_tpl.records[2]->GetItem(), nullptr);

    TemplateRecords other;
    other.Add(std::make_unique<CIDMatrix>());
    other.Add(std::make_unique<CountedItem>());
    auto linked = std::make_unique<StandInLine>(1.0f);
    // The cast holds because the first item added to other is the CIDMatrix; other keeps owning it
    // and is declared before the path that uses it.
    CIDMatrixPath withText(1.0f, CTransMatrix(), CPointF(), 1.0f,
                           static_cast<CIDMatrix*>(other.items[0].get()), std::move(linked));
    for (auto& r : other.records)
        withText.AddPath(r.get());
    withText.Update(1, 0.0f, nullptr);
    EXPECT_EQ(other.records[1]->GetItem(), other.items[1].get());
}

TEST_F(IDMatrixPathTest, TheCodeReferencePointLandsOnThePosition)
{
    auto path = MakePath(nullptr);
    path->Update(1, 0.0f, nullptr);

    // The path's position (10, 20) goes through the path's transform, the code's reference point
    // (100, -50) through the matrix of record 0. Both must reach the same point, so the record's
    // matrix has to take the reference point out before it places the code.
    const CTransMatrix& pathTransform = path->GetTransform();
    float px = 10.0f, py = 20.0f;
    pathTransform.TransformXY(px, py);
    float rx = 100.0f, ry = -50.0f;
    m_tpl.records[0]->GetMatrix()->TransformXY(rx, ry);
    EXPECT_FLOAT_EQ(rx, px);
    EXPECT_FLOAT_EQ(ry, py);
    // Same linear part as the path: the code is turned and scaled with it.
    EXPECT_EQ(m_tpl.records[0]->GetMatrix()->a12, -2.0f);
    EXPECT_TRUE(m_tpl.records[0]->IsChanged());

    // The end point lies one code width beyond the position, 10 + 2000, in the path's own
    // coordinates: neither the transform nor the horizontal scale of 0.75 enters it.
    EXPECT_EQ(path->GetEndPoint().x, 10.0f + 2000.0f);
    EXPECT_EQ(path->GetEndPoint().y, 20.0f);
}

// Mode 1 rebuilds even a clean path, mode 2 just a changed one, and modes 0 and 3 don't rebuild.
// Mode 0 also marks a clean path as dirty, while mode 3 leaves a dirty one dirty.
TEST_F(IDMatrixPathTest, UpdateModes)
{
    struct Row {
        int mode;
        bool changedBefore;
        bool rebuilds;
        bool dirtyAfter;
    };
    const Row rows[] = {
        {0, false, false, true},
        {1, false, true, false},
        {2, true, true, false},
        {2, false, false, false},
        {3, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + (row.changedBefore ? " changed" : " clean"));
        auto path = MakePath(std::make_unique<StandInLine>(1.0f));
        StandInField field("X");
        path->AddDynamic(&field);
        // A path fresh from MakePath already counts as changed, so the clean rows need one full
        // Update first. The logs it fills are cleared below, so that just the call under test is
        // judged.
        if (!row.changedBefore)
            path->Update(1, 0.0f, nullptr);
        field.m_modes.clear();
        auto* linked = static_cast<StandInLine*>(path->GetLinkedPath());
        linked->m_calls.clear();

        path->Update(row.mode, 0.25f, nullptr);
        EXPECT_EQ(!field.m_modes.empty(), row.rebuilds);
        EXPECT_EQ(path->IsDirty(), row.dirtyAfter);
        // The linked path gets one call with the same mode and value in every row, including those
        // where the code itself isn't rebuilt.
        ASSERT_EQ(linked->m_calls.size(), 1u);
        EXPECT_EQ(linked->m_calls[0].mode, row.mode);
        EXPECT_EQ(linked->m_calls[0].value, 0.25f);
        EXPECT_EQ(linked->m_calls[0].field, nullptr);
    }
}

// A rebuild passes the code's width, 2000, to a linked straight line as its width limit. A circle
// gets no limit, and neither does an Update that doesn't rebuild.
TEST_F(IDMatrixPathTest, TheTextLineIsFittedToTheCodeWidth)
{
    for (qx::PathKind kind : {qx::PathKind::Line, qx::PathKind::Circle}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto path = MakePath(std::make_unique<StandInLine>(1.0f, kind));
        auto* linked = static_cast<StandInLine*>(path->GetLinkedPath());
        path->Update(0, 0.0f, nullptr);
        EXPECT_EQ(linked->m_iWidthLimitCalls, 0) << "no rebuild, no limit";
        path->Update(1, 0.0f, nullptr);
        if (kind == qx::PathKind::Line) {
            EXPECT_EQ(linked->m_iWidthLimitCalls, 1);
            EXPECT_EQ(linked->m_fWidthLimit, 2000.0f);
        } else {
            EXPECT_EQ(linked->m_iWidthLimitCalls, 0);
        }
    }
}

// With no records or no code, Update leaves before it takes in the field, and a path without
// records doesn't call its linked path either. The path without a code stays dirty, so a later
// Update with mode 2 would still find it changed.
TEST_F(IDMatrixPathTest, UpdateWithoutRecordsOrCodeDoesNothing)
{
    StandInField field("A");
    CIDMatrixPath noRecords(1.0f, CTransMatrix(), CPointF(), 1.0f, m_pCode, std::make_unique<StandInLine>(1.0f));
    noRecords.Update(1, 0.0f, &field);
    EXPECT_EQ(noRecords.GetDynamicCount(), 0);
    EXPECT_TRUE(static_cast<StandInLine*>(noRecords.GetLinkedPath())->m_calls.empty());

    CIDMatrixPath noCode;
    // A record on the stack will do, because a path doesn't delete what AddPath gave it.
    PPath record;
    noCode.AddPath(&record);
    noCode.Update(1, 0.0f, &field);
    EXPECT_EQ(noCode.GetDynamicCount(), 0);
    EXPECT_TRUE(noCode.IsDirty());
}

TEST_F(IDMatrixPathTest, UpdateTakesTheChangedField)
{
    auto path = MakePath(nullptr);
    StandInField a("A"), b("B"), c("C");
    path->Update(1, 0.0f, &a);  // empty list: appended
    EXPECT_EQ(path->GetDynamicCount(), 1);
    EXPECT_EQ(path->GetDynamic(0), &a);
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{'A'}));

    b.SetIndex(0);  // another field at the same position replaces it
    // Mode 2 rebuilds here although the path was clean: swapping in another field counts as a
    // change. This rebuild is the single refresh that b has logged when the next call is checked.
    path->Update(2, 0.0f, &b);
    EXPECT_EQ(path->GetDynamic(0), &b);
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{'B'}));

    path->Update(2, 0.0f, &b);  // the same field: nothing changed, no rebuild
    EXPECT_EQ(b.m_modes.size(), 1u);

    c.SetIndex(5);  // beyond the list: appended, never written over another entry
    path->Update(1, 0.0f, &c);
    EXPECT_EQ(path->GetDynamicCount(), 2);
    EXPECT_EQ(c.GetIndex(), 1);
    // Field c asked for index 5 in a list of one, so it became entry 1 and its byte follows that
    // of b.
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{'B', 'C'}));
}

// The index of the old field picks the entry, and the new field takes over that index. An old
// index of 2 in a list of two is just past the end, so d is appended and its own index 7 is
// overwritten with 2.
TEST(IDMatrixPathFields, ReplaceDynamic)
{
    CIDMatrixPath path;
    StandInField a("a"), b("b"), c("c"), d("d");
    path.AddDynamic(&a);
    path.AddDynamic(&b);
    path.ReplaceDynamic(&a, &c);
    EXPECT_EQ(path.GetDynamic(0), &c);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(path.GetDynamic(1), &b);

    d.SetIndex(7);
    StandInField outside("x");
    outside.SetIndex(2);
    path.ReplaceDynamic(&outside, &d);  // index not below the count: appended
    EXPECT_EQ(path.GetDynamicCount(), 3);
    EXPECT_EQ(path.GetDynamic(2), &d);
    EXPECT_EQ(d.GetIndex(), 2);
}

TEST_F(IDMatrixPathTest, SetPathsTakesTheCodeAndFeedsTheLinkedPath)
{
    CIDMatrixPath path;
    // Set before SetPaths, so that there is a linked path to receive the glyph records when the
    // list arrives.
    path.SetLinkedPath(std::make_unique<StandInLine>(1.0f));
    // The list object itself passes to the path, while the records in it remain the property of
    // m_tpl.
    auto list = std::make_unique<STLpIntVector>();
    for (auto& r : m_tpl.records)
        list->Add(r.get());
    path.SetPaths(std::move(list));
    EXPECT_EQ(path.GetCode(), m_pCode);
    const STLpIntVector* text = path.GetLinkedPath()->GetPaths();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Count(), 2);
    // The linked path's entries are shifted by one against the path's own: its entry 0 is record
    // 1, since record 0 is the code.
    EXPECT_EQ(text->GetPtrAt<PPath>(0), m_tpl.records[1].get());

    // A first record that is not a code leaves the code alone.
    CIDMatrixPath glyphFirst;
    auto swapped = std::make_unique<STLpIntVector>();
    swapped->Add(m_tpl.records[1].get());
    glyphFirst.SetPaths(std::move(swapped));
    EXPECT_EQ(glyphFirst.GetCode(), nullptr);
}

// Adding records one at a time must split them just as SetPaths does with a whole list: the path
// lists all three, its linked path the last two.
TEST_F(IDMatrixPathTest, AddPathFeedsTheLinkedPathFromTheSecondRecordOn)
{
    auto path = MakePath(std::make_unique<StandInLine>(1.0f));
    EXPECT_EQ(path->GetRecordCount(), 3);
    const STLpIntVector* text = path->GetLinkedPath()->GetPaths();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Count(), 2);
    EXPECT_EQ(text->GetPtrAt<PPath>(0), m_tpl.records[1].get());
    EXPECT_EQ(text->GetPtrAt<PPath>(1), m_tpl.records[2].get());
}

TEST_F(IDMatrixPathTest, ValidityFollowsTheEncoder)
{
    // A path without a code has nothing that could fail and counts as valid; with a code, the
    // outcome of its Encode decides.
    EXPECT_TRUE(CIDMatrixPath().IsValid());
    auto withData = MakePath(nullptr);
    m_pCode->SetData(std::vector<int32_t>{0x41, 0x42});
    EXPECT_TRUE(withData->IsValid());
    // A code without data has nothing to encode.
    m_pCode->SetData(std::vector<int32_t>{});
    EXPECT_FALSE(withData->IsValid());
    FailingCode failing;
    CIDMatrixPath path(1.0f, CTransMatrix(), CPointF(), 1.0f, &failing, nullptr);
    EXPECT_FALSE(path.IsValid());
}

TEST_F(IDMatrixPathTest, CopyOwnsCopiesOfTheRecordsAndCopiesTheLinkedPathByClass)
{
    // The fixture's own two counted items are already in this number, so before + 2 below means
    // the copies alone.
    const int before = CountedItem::s_live;
    auto source = MakePath(std::make_unique<StandInLine>(1.5f));
    StandInField field("A");
    source->AddDynamic(&field);
    source->Update(0, 0.0f, nullptr);

    CIDMatrixPath copy;
    copy.Copy(*source);
    EXPECT_TRUE(copy.OwnsRecords());
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_EQ(copy.GetPosition().x, 10.0f);
    EXPECT_EQ(copy.GetScaleX(), 0.75f);
    EXPECT_EQ(copy.GetTransform(), source->GetTransform());
    EXPECT_EQ(copy.GetDynamicCount(), 0) << "the copier re-binds the fields";
    ASSERT_EQ(copy.GetRecordCount(), 3);
    // None of the copied records may be one of the source's, or the copy, which owns its records,
    // would delete a record of m_tpl.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(copy.GetPaths()->GetPtrAt<PPath>(i), m_tpl.records[i].get());
    EXPECT_EQ(CountedItem::s_live, before + 2);
    // The code is the copied record's own code item.
    ASSERT_NE(copy.GetCode(), nullptr);
    EXPECT_NE(copy.GetCode(), m_pCode);
    // The code pointer has to follow the copied record. One still pointing at the source's code
    // would write its data into the source and dangle once that is gone.
    EXPECT_EQ(copy.GetCode(), copy.GetPaths()->GetPtrAt<PPath>(0)->GetItem());
    EXPECT_EQ(copy.GetCode()->GetWidth(), 2000);

    auto* linked = dynamic_cast<StandInLine*>(copy.GetLinkedPath());
    ASSERT_NE(linked, nullptr);
    EXPECT_NE(linked, source->GetLinkedPath());
    EXPECT_EQ(linked->GetHeight(), 1.5f);
    EXPECT_EQ(linked->GetRecordCount(), 0) << "a line copy has no records";

    // An owning path that freed its records before copying would destroy its own source here, so
    // copying onto itself has to be caught first.
    copy.Copy(copy);  // itself: nothing
    EXPECT_EQ(copy.GetRecordCount(), 3);
}

TEST_F(IDMatrixPathTest, CopyIntoAnOwningPathFreesWhatItOwned)
{
    const int before = CountedItem::s_live;
    auto source = MakePath(nullptr);
    CIDMatrixPath copy;
    copy.Copy(*source);
    // The second Copy must free the two items the first one made; if it merely replaced the list,
    // the count would be before + 4.
    copy.Copy(*source);
    EXPECT_EQ(CountedItem::s_live, before + 2);
}

// A clone gets a list of its own with the same record pointers and, unlike a copy, keeps the
// fields and the records of the linked path. It doesn't own the records here because its source
// only borrowed them.
TEST_F(IDMatrixPathTest, CloneSharesTheRecordsAndClonesTheLinkedPath)
{
    auto source = MakePath(std::make_unique<StandInLine>(1.0f));
    StandInField field("A");
    source->AddDynamic(&field);
    auto clone = source->Clone();
    auto* c = dynamic_cast<CIDMatrixPath*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->GetPaths(), source->GetPaths());
    ASSERT_EQ(c->GetRecordCount(), 3);
    EXPECT_EQ(c->GetPaths()->GetPtrAt<PPath>(2), m_tpl.records[2].get());
    EXPECT_EQ(c->GetCode(), m_pCode);
    EXPECT_EQ(c->GetDynamic(0), &field);
    EXPECT_FALSE(c->OwnsRecords());
    ASSERT_NE(c->GetLinkedPath(), nullptr);
    EXPECT_NE(c->GetLinkedPath(), source->GetLinkedPath());
    EXPECT_EQ(c->GetLinkedPath()->GetRecordCount(), 2);
}

// Copies own their records, clones share them; whichever goes first, every
// record (and with it its item) is deleted exactly once. Run under ASan/LSan.
TEST_F(IDMatrixPathTest, EveryRecordIsDeletedExactlyOnce)
{
    // Destruction orders of {copy, clone of the copy, clone of the clone}.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
    // The fixture's items are counted in, so the last check of each round expects exactly this
    // value again: the copies are gone and the fixture's items untouched.
    const int before = CountedItem::s_live;
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        auto source = MakePath(std::make_unique<StandInLine>(1.0f));
        std::vector<std::unique_ptr<PDrawingPath>> paths;
        // Entry 0 owns copies of the records and entries 1 and 2 are clones in a chain. Ownership
        // passes down that chain, so even the clone of the clone reports that it owns the records.
        paths.push_back(source->CopyByKind());
        paths.push_back(paths[0]->Clone());
        paths.push_back(paths[1]->Clone());
        EXPECT_TRUE(paths[2]->OwnsRecords());
        EXPECT_EQ(CountedItem::s_live, before + 2);
        // Destroys all but the last path of the order. Adding 1 to k instead of subtracting 1 from
        // the unsigned size keeps the bound right for an empty order too.
        for (std::size_t k = 0; k + 1 < order.size(); ++k) {
            paths[order[k]].reset();
            EXPECT_EQ(CountedItem::s_live, before + 2) << "still in use by a clone";
        }
        // The survivor can still reach its records.
        PDrawingPath* last = paths[order.back()].get();
        // Reads through the record to its item, so a record freed too early is touched here and
        // shows up under a memory checker even if the counts happened to agree.
        EXPECT_NE(last->GetPaths()->GetPtrAt<PPath>(1)->GetItem(), nullptr);
        paths[order.back()].reset();
        EXPECT_EQ(CountedItem::s_live, before);
    }
}
