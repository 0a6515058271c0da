#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A copyable item that counts how many of it are alive, so that record
// deletion can be followed through the items owning records delete.
class CountedItem : public PPolygroup {
public:
    static inline int s_live = 0;
    explicit CountedItem(int32_t width = 600, int32_t height = 1000)
    {
        ++s_live;
        m_iWidth = width;
        m_iHeight = height;
    }
    ~CountedItem() override { --s_live; }
    void Draw(PDC*, const CTransMatrix*, float, ParamRef, ParamRef) override {}
    bool IsEmpty() const override { return false; }
    qx::ItemKind GetKind() const override { return qx::ItemKind::GraphObject; }
    std::unique_ptr<PPolygroup> CopyByKind() const override
    {
        auto copy = std::make_unique<CountedItem>();
        copy->CopyBoxFrom(*this);
        return copy;
    }
    std::unique_ptr<PPolygroup> NewOfKind() const override { return std::make_unique<CountedItem>(); }
};

class FailingCode : public CIDMatrix {
public:
    int Encode(int) override { return 0; }
};

class StandInField : public PDynamic {
public:
    explicit StandInField(std::string text, bool binary = false) : m_text(std::move(text)), m_binary(binary) {}
    bool Update(int mode) override
    {
        m_modes.push_back(mode);
        return true;
    }
    const char* GetTrimmedText() const override { return m_text.c_str(); }
    bool IsBinaryPrompt() const override { return m_binary; }

    std::string m_text;
    bool m_binary;
    std::vector<int> m_modes;
};

// Stands in for the line path: lays out with the common modes, notes what the
// code path tells it, and copies like a line (fields only, no records).
class StandInLine : public PDrawingPath {
public:
    struct Call {
        int mode;
        float value;
        PDynamic* field;
    };
    explicit StandInLine(qx::PathKind kind = qx::PathKind::Line) : m_kind(kind) {}
    StandInLine(float height, qx::PathKind kind = qx::PathKind::Line)
        : PDrawingPath(height, 0.5f, 3, CTransMatrix(1, 0, 0, 1, 7, 8)), m_kind(kind)
    {
    }

    std::unique_ptr<PDrawingPath> Clone() const override
    {
        std::unique_ptr<StandInLine> clone(new StandInLine(*this));
        if (const STLpIntVector* records = GetPaths())
            clone->SetPaths(std::make_unique<STLpIntVector>(*records));
        return clone;
    }
    void Update(int mode, float value, PDynamic* field) override
    {
        m_calls.push_back({mode, value, field});
        StepLayout(mode);
    }
    qx::PathKind GetPathKind() const override { return m_kind; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override
    {
        auto copy = std::make_unique<StandInLine>(m_kind);
        copy->Assign(*this);
        copy->m_fWidthLimit = m_fWidthLimit;
        return copy;
    }
    void SetWidthLimit(float width) override
    {
        m_fWidthLimit = width;
        ++m_iWidthLimitCalls;
    }

    qx::PathKind m_kind;
    std::vector<Call> m_calls;
    float m_fWidthLimit = 0.0f;
    int m_iWidthLimitCalls = 0;
    int m_iMeasures = 0;
    int m_iPlacements = 0;

protected:
    StandInLine(const StandInLine&) = default;
    void Measure() override { ++m_iMeasures; }
    void Place() override { ++m_iPlacements; }
};

// Records of a template: the test owns them, as the template would.
struct TemplateRecords {
    std::vector<std::unique_ptr<PPolygroup>> items;
    std::vector<std::unique_ptr<PPath>> records;

    PPath* Add(std::unique_ptr<PPolygroup> item)
    {
        auto record = std::make_unique<PPath>();
        record->Init(CTransMatrix(), item.get(), ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());
        items.push_back(std::move(item));
        records.push_back(std::move(record));
        return records.back().get();
    }
};

std::vector<float> HeightsOf(const PDrawingPath& path)
{
    const std::vector<float>* heights = path.GetHeights();
    return heights ? *heights : std::vector<float>{};
}

}  // namespace

TEST(DrawingPath, MaxHeightIsTheLargestHeightOrThePathHeight)
{
    struct Row {
        const char* name;
        std::vector<float> heights;
        bool hasArray;
        float expected;
    };
    const Row rows[] = {
        {"no heights", {}, false, 2.5f},
        {"empty array", {}, true, 2.5f},
        {"largest entry", {1.0f, 4.0f, 3.0f}, true, 4.0f},
        {"entry below the path height", {0.5f}, true, 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInLine path(2.5f);
        const float none = 0.0f;  // an array of no entries is still an array
        const float* array = row.heights.empty() ? &none : row.heights.data();
        path.SetHeights(row.hasArray ? array : nullptr, static_cast<int>(row.heights.size()));
        EXPECT_EQ(path.HasHeights(), row.hasArray);
        EXPECT_EQ(path.GetMaxHeight(), row.expected);
    }
}

TEST(DrawingPath, HeightsStayParallelToTheRecords)
{
    PPath a, b, c;
    StandInLine plain(2.0f);
    plain.AddPath(&a);
    plain.AddPath(&b);
    EXPECT_EQ(plain.GetRecordCount(), 2);
    EXPECT_FALSE(plain.HasHeights()) << "no array, no heights";

    StandInLine mixed(2.0f);
    mixed.AddPathWithHeight(&a, 3.0f);  // makes the array
    mixed.AddPath(&b);                  // the path's own height
    mixed.AddPathWithHeight(&c, 1.0f);
    EXPECT_EQ(mixed.GetRecordCount(), 3);
    EXPECT_EQ(HeightsOf(mixed), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(mixed.GetPaths()->GetPtrAt<PPath>(1), &b);
}

TEST(DrawingPath, SetHeightsKeepsItsOwnCopy)
{
    std::vector<float> given{1.0f, 2.0f};
    StandInLine path(1.0f);
    path.SetHeights(given.data(), 2);
    given[0] = 9.0f;
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{1.0f, 2.0f}));
    path.AppendHeight(5.0f);
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{1.0f, 2.0f, 5.0f}));
    path.SetHeights(nullptr, 3);
    EXPECT_FALSE(path.HasHeights());
}

TEST(DrawingPath, AssignToItselfChangesNothing)
{
    PPath record;
    StandInLine path(2.0f);
    path.AddPathWithHeight(&record, 4.0f);
    path.Assign(path);
    EXPECT_EQ(path.GetRecordCount(), 1);
    EXPECT_FALSE(path.OwnsRecords());
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{4.0f}));
    EXPECT_EQ(path.GetHeight(), 2.0f);
}

TEST(DrawingPath, AssignLeavesAnOwningPathWithoutRecordsAndItsOwnHeights)
{
    PPath r1, r2;
    StandInLine source(2.0f);
    source.AddPathWithHeight(&r1, 4.0f);
    source.AddPathWithHeight(&r2, 6.0f);
    source.Update(1, 0.0f, nullptr);  // measured state 2, not copied

    StandInLine target;
    PPath old;
    target.AddPath(&old);
    target.Assign(source);

    EXPECT_EQ(target.GetPaths(), nullptr);
    EXPECT_EQ(target.GetRecordCount(), 0);
    EXPECT_TRUE(target.OwnsRecords());
    EXPECT_EQ(HeightsOf(target), (std::vector<float>{4.0f, 6.0f}));
    EXPECT_NE(target.GetHeights(), source.GetHeights());
    source.AppendHeight(1.0f);
    EXPECT_EQ(HeightsOf(target).size(), 2u);
    EXPECT_EQ(target.GetHeight(), 2.0f);
    EXPECT_EQ(target.GetSpacing(), 0.5f);
    EXPECT_EQ(target.GetAlignment(), 3);
    EXPECT_EQ(target.GetTransform(), CTransMatrix(1, 0, 0, 1, 7, 8));
    EXPECT_EQ(target.GetMeasuredState(), PDrawingPath::kStateNew);
}

TEST(DrawingPath, UpdateModes)
{
    struct Row {
        int startMode;  // -1: a new path
        int mode;
        int measures;
        int placements;
        int state;
    };
    const Row rows[] = {
        {-1, 0, 0, 0, PDrawingPath::kStateChanged},
        {-1, 1, 1, 1, PDrawingPath::kStateMeasured},
        {-1, 2, 0, 0, PDrawingPath::kStateNew},       // not marked: nothing
        {-1, 3, 0, 1, PDrawingPath::kStateMeasured},  // not marked: place only
        {0, 1, 1, 1, PDrawingPath::kStateMeasured},
        {0, 2, 1, 1, PDrawingPath::kStateMeasured},
        {0, 3, 1, 1, PDrawingPath::kStateMeasured},
        {1, 2, 0, 0, PDrawingPath::kStateMeasured},
        {1, 0, 0, 0, PDrawingPath::kStateChanged},
        {-1, 7, 0, 0, PDrawingPath::kStateNew},       // unknown mode
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.startMode) + " then " + std::to_string(row.mode));
        StandInLine path(1.0f);
        if (row.startMode >= 0)
            path.Update(row.startMode, 0.0f, nullptr);
        path.m_iMeasures = path.m_iPlacements = 0;
        path.Update(row.mode, 0.0f, nullptr);
        EXPECT_EQ(path.m_iMeasures, row.measures);
        EXPECT_EQ(path.m_iPlacements, row.placements);
        EXPECT_EQ(path.GetMeasuredState(), row.state);
        EXPECT_EQ(path.IsDirty(), row.state == PDrawingPath::kStateChanged);
    }
}

TEST(DrawingPath, DeletePathsDeletesEveryRecordAndTheList)
{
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
    copy.DeletePaths();
    EXPECT_EQ(copy.GetPaths(), nullptr);
    EXPECT_EQ(CountedItem::s_live, before + 2);
    clone.reset();  // the records are gone already; nothing is deleted twice
    EXPECT_EQ(CountedItem::s_live, before + 2);

    // A record listed twice (the reader's records, not owned) goes once.
    auto twice = std::make_unique<PPath>();
    StandInLine plain(1.0f);
    plain.AddPath(twice.get());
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
        code->SetRefPoint(100, -50);
        code->SetWidth(2000);
        code->SetHeight(2000);
        m_pCode = code.get();
        m_tpl.Add(std::move(code));
        m_tpl.Add(std::make_unique<CountedItem>());
        m_tpl.Add(std::make_unique<CountedItem>());
    }

    std::unique_ptr<CIDMatrixPath> MakePath(std::unique_ptr<PDrawingPath> linked)
    {
        CTransMatrix transform(0.0f, -2.0f, 2.0f, 0.0f, 30.0f, 40.0f);  // turned and scaled
        auto path = std::make_unique<CIDMatrixPath>(3.0f, transform, CPointF(10.0f, 20.0f), 0.75f, m_pCode,
                                                    std::move(linked));
        for (auto& r : m_tpl.records)
            path->AddPath(r.get());
        return path;
    }

    TemplateRecords m_tpl;
    CIDMatrix* m_pCode = nullptr;
};

TEST_F(IDMatrixPathTest, RebuildEncodesTheFieldTextsInListOrder)
{
    auto path = MakePath(nullptr);
    StandInField text("AB"), hex("0A1", true), last("\xFF");
    path->AddDynamic(&text);
    path->AddDynamic(&hex);
    path->AddDynamic(&last);
    EXPECT_EQ(hex.GetIndex(), 1);
    EXPECT_EQ(last.GetIndex(), 2);

    path->Update(1, 0.0f, nullptr);
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{0x41, 0x42, 0x0A, 0x10, -1}));
    EXPECT_TRUE(m_pCode->IsBinary());
    EXPECT_EQ(text.m_modes, (std::vector<int>{3}));  // refreshed before reading
    EXPECT_FALSE(path->IsDirty());

    hex.m_binary = false;
    path->Update(1, 0.0f, nullptr);
    EXPECT_FALSE(m_pCode->IsBinary());
}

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

    EXPECT_EQ(path->GetEndPoint().x, 10.0f + 2000.0f);
    EXPECT_EQ(path->GetEndPoint().y, 20.0f);
}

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
        if (!row.changedBefore)
            path->Update(1, 0.0f, nullptr);
        field.m_modes.clear();
        auto* linked = static_cast<StandInLine*>(path->GetLinkedPath());
        linked->m_calls.clear();

        path->Update(row.mode, 0.25f, nullptr);
        EXPECT_EQ(!field.m_modes.empty(), row.rebuilds);
        EXPECT_EQ(path->IsDirty(), row.dirtyAfter);
        ASSERT_EQ(linked->m_calls.size(), 1u);
        EXPECT_EQ(linked->m_calls[0].mode, row.mode);
        EXPECT_EQ(linked->m_calls[0].value, 0.25f);
        EXPECT_EQ(linked->m_calls[0].field, nullptr);
    }
}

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

TEST_F(IDMatrixPathTest, UpdateWithoutRecordsOrCodeDoesNothing)
{
    StandInField field("A");
    CIDMatrixPath noRecords(1.0f, CTransMatrix(), CPointF(), 1.0f, m_pCode, std::make_unique<StandInLine>(1.0f));
    noRecords.Update(1, 0.0f, &field);
    EXPECT_EQ(noRecords.GetDynamicCount(), 0);
    EXPECT_TRUE(static_cast<StandInLine*>(noRecords.GetLinkedPath())->m_calls.empty());

    CIDMatrixPath noCode;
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
    path->Update(2, 0.0f, &b);
    EXPECT_EQ(path->GetDynamic(0), &b);
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{'B'}));

    path->Update(2, 0.0f, &b);  // the same field: nothing changed, no rebuild
    EXPECT_EQ(b.m_modes.size(), 1u);

    c.SetIndex(5);  // beyond the list: appended, never written over another entry
    path->Update(1, 0.0f, &c);
    EXPECT_EQ(path->GetDynamicCount(), 2);
    EXPECT_EQ(c.GetIndex(), 1);
    EXPECT_EQ(m_pCode->GetData(), (std::vector<int32_t>{'B', 'C'}));
}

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
    path.SetLinkedPath(std::make_unique<StandInLine>(1.0f));
    auto list = std::make_unique<STLpIntVector>();
    for (auto& r : m_tpl.records)
        list->Add(r.get());
    path.SetPaths(std::move(list));
    EXPECT_EQ(path.GetCode(), m_pCode);
    const STLpIntVector* text = path.GetLinkedPath()->GetPaths();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Count(), 2);
    EXPECT_EQ(text->GetPtrAt<PPath>(0), m_tpl.records[1].get());

    // A first record that is not a code leaves the code alone.
    CIDMatrixPath glyphFirst;
    auto swapped = std::make_unique<STLpIntVector>();
    swapped->Add(m_tpl.records[1].get());
    glyphFirst.SetPaths(std::move(swapped));
    EXPECT_EQ(glyphFirst.GetCode(), nullptr);
}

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
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(copy.GetPaths()->GetPtrAt<PPath>(i), m_tpl.records[i].get());
    EXPECT_EQ(CountedItem::s_live, before + 2);
    // The code is the copied record's own code item.
    ASSERT_NE(copy.GetCode(), nullptr);
    EXPECT_NE(copy.GetCode(), m_pCode);
    EXPECT_EQ(copy.GetCode(), copy.GetPaths()->GetPtrAt<PPath>(0)->GetItem());
    EXPECT_EQ(copy.GetCode()->GetWidth(), 2000);

    auto* linked = dynamic_cast<StandInLine*>(copy.GetLinkedPath());
    ASSERT_NE(linked, nullptr);
    EXPECT_NE(linked, source->GetLinkedPath());
    EXPECT_EQ(linked->GetHeight(), 1.5f);
    EXPECT_EQ(linked->GetRecordCount(), 0) << "a line copy has no records";

    copy.Copy(copy);  // itself: nothing
    EXPECT_EQ(copy.GetRecordCount(), 3);
}

TEST_F(IDMatrixPathTest, CopyIntoAnOwningPathFreesWhatItOwned)
{
    const int before = CountedItem::s_live;
    auto source = MakePath(nullptr);
    CIDMatrixPath copy;
    copy.Copy(*source);
    copy.Copy(*source);
    EXPECT_EQ(CountedItem::s_live, before + 2);
}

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
    const int before = CountedItem::s_live;
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        auto source = MakePath(std::make_unique<StandInLine>(1.0f));
        std::vector<std::unique_ptr<PDrawingPath>> paths;
        paths.push_back(source->CopyByKind());
        paths.push_back(paths[0]->Clone());
        paths.push_back(paths[1]->Clone());
        EXPECT_TRUE(paths[2]->OwnsRecords());
        EXPECT_EQ(CountedItem::s_live, before + 2);
        for (std::size_t k = 0; k + 1 < order.size(); ++k) {
            paths[order[k]].reset();
            EXPECT_EQ(CountedItem::s_live, before + 2) << "still in use by a clone";
        }
        // The survivor can still reach its records.
        PDrawingPath* last = paths[order.back()].get();
        EXPECT_NE(last->GetPaths()->GetPtrAt<PPath>(1)->GetItem(), nullptr);
        paths[order.back()].reset();
        EXPECT_EQ(CountedItem::s_live, before);
    }
}
