#include "core/graphics/paths/PPath.h"

#include "core/graphics/polygroups/CDynamicPoly.h"
#include "core/geometry/CPlane.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CDrawOptions.h"
#include "tests/core/graphics/polygroups/StandInItem.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using qx::ItemKind;
using qx::test::CCallLogDC;
using qx::test::CStandInItem;

namespace {

// The drawing calls only (no parameter or option calls).
std::vector<std::string> PathStrokes(const CCallLogDC& dc)
{
    std::vector<std::string> lines;
    for (const auto& call : dc.Calls())
        if (call.name == "MoveTo" || call.name == "LineTo")
            lines.push_back(call.text);
    return lines;
}

CTransMatrix Scaled(float s)
{
    CTransMatrix m;
    m.Scale(s, s);
    return m;
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path.Init(CTransMatrix(1, 0, 0, 1, 100, 0), &m_item, ParamRef::Object(&m_parameter), 1, 0, 0, false,
                    false, nullptr, 0, ParamRef());
    }

    // The transform bent onto a tilted plane.
    static CTransMatrix OnPlane(CTransMatrix m)
    {
        CPlane plane;
        plane.Set(CPoint3F(0, 0, 1000), CPoint3F(0.2f, 0, 0));
        m.SetProjection(&plane);
        return m;
    }

    // Draws into the call log (cleared first) as a template would.
    void DrawOnce(const CTransMatrix& outer = CTransMatrix())
    {
        m_dc.Clear();
        m_path.Draw(&m_dc, &outer, false, true);
    }

    CNdYAGParameter m_parameter;
    CStandInItem m_item{ItemKind::GraphObject};
    CCallLogDC m_dc;
    PPath m_path;
};

TEST_F(PathTest, TwoDrawsRenderOnceAndReplayTheSameCalls)
{
    m_path.SetTexts("a-uid", "Text 2");
    DrawOnce();
    const std::vector<std::string> first = m_dc.Lines();
    DrawOnce();
    EXPECT_EQ(m_item.m_iDraws, 1);
    EXPECT_EQ(m_dc.Lines(), first);
    EXPECT_EQ(PathStrokes(m_dc), (std::vector<std::string>{"MoveTo 100 0 2", "LineTo 1100 500"}));
    EXPECT_FALSE(m_path.IsChanged());
    EXPECT_TRUE(m_path.IsDrawn());
    EXPECT_EQ(m_dc.CallsNamed("SetObjectIds").at(0).text, "SetObjectIds a-uid|Text 2");
}

// Every drawn record keeps its recording: a small one must not hold the room a
// recording starts with (a template of a million glyphs would hold a gigabyte of it).
TEST_F(PathTest, ADrawnRecordKeepsOnlyTheRoomItsRecordingFills)
{
    DrawOnce();
    const CCacheDC& recording = m_path.GetRecording();
    ASSERT_GT(recording.GetOperationCount(), 0u);
    EXPECT_LE(recording.GetOperationCapacity(), recording.GetOperationCount() + 9);
    EXPECT_LE(recording.GetValueCapacity(), 9u + 3u * recording.GetOperationCount());
    EXPECT_LE(recording.GetObjectCapacity(), 9u + recording.GetOperationCount());
    // The trimmed recording still replays as it was recorded.
    const std::vector<std::string> first = PathStrokes(m_dc);
    DrawOnce();
    EXPECT_EQ(m_item.m_iDraws, 1);
    EXPECT_EQ(PathStrokes(m_dc), first);
}

TEST_F(PathTest, MoveUnderScaledOuterTransformShiftsTheRecording)
{
    const CTransMatrix outer = Scaled(0.5f);
    DrawOnce(outer);
    ASSERT_EQ(PathStrokes(m_dc), (std::vector<std::string>{"MoveTo 50 0 2", "LineTo 550 250"}));

    m_path.SetPosition(m_path.GetMatrix()->tx + 10, m_path.GetMatrix()->ty);
    EXPECT_FALSE(m_path.IsChanged());
    DrawOnce(outer);
    EXPECT_EQ(m_item.m_iDraws, 1);
    EXPECT_EQ(PathStrokes(m_dc), (std::vector<std::string>{"MoveTo 55 0 2", "LineTo 555 250"}));
}

TEST_F(PathTest, SetMatrixShiftsOnlyForANewTranslation)
{
    CTransMatrix rotated(1, 0, 0, 1, 100, 0);
    rotated.Rotate(std::numbers::pi / 6);
    struct Row {
        const char* name;
        CTransMatrix matrix;
        bool allowShift;
        bool changedBefore;
        bool renders;
        std::vector<std::string> strokes;
    };
    const std::vector<Row> rows = {
        {"same matrix", CTransMatrix(1, 0, 0, 1, 100, 0), true, false, false, {"MoveTo 50 0 2", "LineTo 550 250"}},
        {"new translation, shift allowed", CTransMatrix(1, 0, 0, 1, 110, 20), true, false, false,
         {"MoveTo 55 10 2", "LineTo 555 260"}},
        {"new translation, shift not allowed", CTransMatrix(1, 0, 0, 1, 110, 20), false, false, true,
         {"MoveTo 55 10 2", "LineTo 555 260"}},
        {"new translation on a changed record", CTransMatrix(1, 0, 0, 1, 110, 20), true, true, true,
         {"MoveTo 55 10 2", "LineTo 555 260"}},
        {"rotated", rotated, true, false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        m_item.m_iDraws = 0;
        DrawOnce(Scaled(0.5f));
        if (row.changedBefore)
            m_path.SetChanged(true);
        m_path.SetMatrix(row.matrix, row.allowShift);
        EXPECT_EQ(m_path.IsChanged(), row.renders);
        DrawOnce(Scaled(0.5f));
        EXPECT_EQ(m_item.m_iDraws, row.renders ? 2 : 1);
        if (!row.strokes.empty()) {
            EXPECT_EQ(PathStrokes(m_dc), row.strokes);
        }
        EXPECT_EQ(*m_path.GetMatrix(), row.matrix);
    }
}

TEST_F(PathTest, ProjectionIgnoresTheOffsetAndNeverShifts)
{
    m_path.Init(OnPlane(CTransMatrix(1, 0, 0, 1, 100, 0)), &m_item, ParamRef::Object(&m_parameter), 1, 0, 0,
                false, false, nullptr, 0, ParamRef());
    DrawOnce();
    const std::vector<std::string> plain = PathStrokes(m_dc);

    m_path.SetOffset(5000, 0);
    DrawOnce();
    EXPECT_EQ(m_item.m_iDraws, 2);
    EXPECT_EQ(PathStrokes(m_dc), plain);

    float x = 0, y = 0;
    m_path.GetPosition(x, y);
    EXPECT_EQ(x, 5100.0f);
    m_path.SetPosition(200, 0);
    EXPECT_TRUE(m_path.IsChanged());
    DrawOnce();
    EXPECT_EQ(m_item.m_iDraws, 3);

    CTransMatrix moved(*m_path.GetMatrix());
    moved.tx = 300;
    m_path.SetMatrix(moved, true);
    EXPECT_TRUE(m_path.IsChanged());
    EXPECT_NE(m_path.GetMatrix()->GetProjection(), nullptr);
}

// The projection is kept apart from the six numbers of the transform: it must
// still be the record's own (one object, not a copy per look), follow every
// move, survive a new plain transform and go with Init and assignment.
TEST_F(PathTest, ProjectionStaysTheRecordsOwnThroughEveryChange)
{
    const CTransMatrix projected = OnPlane(CTransMatrix(2, 0, 0, 2, 100, 0));
    m_path.Init(projected, &m_item, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, nullptr, 0,
                ParamRef());
    const PProjection* own = m_path.GetMatrix()->GetProjection();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, projected.GetProjection());
    EXPECT_EQ(m_path.GetMatrix()->GetProjection(), own);
    const CTransMatrix copied = *m_path.GetMatrix();
    EXPECT_NE(copied.GetProjection(), nullptr);
    EXPECT_NE(copied.GetProjection(), own);
    EXPECT_EQ(copied, projected);

    // Moved, or given a plain transform: the same projection, the new numbers.
    m_path.SetPosition(300, 40);
    EXPECT_EQ(m_path.GetMatrix()->GetProjection(), own);
    EXPECT_EQ(*m_path.GetMatrix(), CTransMatrix(2, 0, 0, 2, 300, 40));
    m_path.SetMatrix(CTransMatrix(3, 0, 0, 3, 500, 60), true);
    EXPECT_EQ(m_path.GetMatrix()->GetProjection(), own);
    EXPECT_EQ(*m_path.GetMatrix(), CTransMatrix(3, 0, 0, 3, 500, 60));

    // It draws as a record made there with the projection.
    DrawOnce();
    const std::vector<std::string> moved = PathStrokes(m_dc);
    const CTransMatrix there = OnPlane(CTransMatrix(3, 0, 0, 3, 500, 60));
    PPath fresh;
    fresh.Init(there, &m_item, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, nullptr, 0, ParamRef());
    CCallLogDC dc;
    fresh.Draw(&dc, nullptr, false, true);
    EXPECT_EQ(PathStrokes(dc), moved);

    // An assigned copy has its own; Init with a plain transform drops it.
    PPath copy;
    copy = m_path;
    ASSERT_NE(copy.GetMatrix()->GetProjection(), nullptr);
    EXPECT_NE(copy.GetMatrix()->GetProjection(), own);
    EXPECT_EQ(*copy.GetMatrix(), *m_path.GetMatrix());
    m_path.Init(CTransMatrix(1, 0, 0, 1, 7, 8), &m_item, ParamRef::Object(&m_parameter), 1, 0, 0, false, false,
                nullptr, 0, ParamRef());
    EXPECT_EQ(m_path.GetMatrix()->GetProjection(), nullptr);
    EXPECT_EQ(*m_path.GetMatrix(), CTransMatrix(1, 0, 0, 1, 7, 8));
    EXPECT_NE(copy.GetMatrix()->GetProjection(), nullptr);
}

TEST_F(PathTest, OffsetMovesTheItemWithoutProjection)
{
    m_path.SetOffset(5, 7);
    DrawOnce(Scaled(2.0f));
    EXPECT_EQ(PathStrokes(m_dc), (std::vector<std::string>{"MoveTo 210 14 2", "LineTo 2210 1014"}));
}

TEST_F(PathTest, RefreshDrawsNothingUnlessNeeded)
{
    CNdYAGParameter other;
    m_dc.SetParameter(ParamRef::Object(&other));
    m_dc.Clear();
    m_path.Refresh(&m_dc);
    EXPECT_TRUE(m_dc.Calls().empty());
    EXPECT_EQ(m_item.m_iDraws, 0);

    DrawOnce(Scaled(0.5f));
    m_dc.SetParameter(ParamRef::Object(&other));
    m_dc.Clear();
    m_path.Refresh(&m_dc);
    EXPECT_TRUE(m_dc.Calls().empty());
    EXPECT_EQ(m_dc.GetCurrentParameter(), m_path.GetParameter());

    // A stale record is drawn again with the outer transform it last had.
    m_path.SetChanged(true);
    m_path.Refresh(&m_dc);
    EXPECT_EQ(m_item.m_iDraws, 2);
    EXPECT_EQ(PathStrokes(m_dc), (std::vector<std::string>{"MoveTo 50 0 2", "LineTo 550 250"}));
}

TEST(PathStaleness, WhatMakesTheRecordingStale)
{
    struct Setup {
        CNdYAGParameter parameter;
        CStandInItem item{ItemKind::GraphObject};
        CCallLogDC dc;
        CDrawOptions options;
        CParameterSet set;
        PPath path;
        CTransMatrix outer;
    };
    struct Row {
        const char* name;
        std::function<void(Setup&)> change;
        bool renders;
    };
    const std::vector<Row> rows = {
        {"nothing", [](Setup&) {}, false},
        {"outer transform of the drawing", [](Setup& s) { s.outer = Scaled(2.0f); }, true},
        {"fill-line distance raised by the device", [](Setup& s) { s.dc.m_fMinResolution = 20000; }, true},
        {"curve step raised by the device", [](Setup& s) { s.dc.m_fMinCurveResolution = 5000; }, true},
        {"device minimum below the record's", [](Setup& s) { s.dc.m_fMinResolution = 100; }, false},
        {"line width", [](Setup& s) { s.parameter.SetAttribute("LineWidth", "20"); }, true},
        {"line overlap", [](Setup& s) { s.parameter.SetAttribute("LineOverlap", "500"); }, true},
        {"mark speed", [](Setup& s) { s.parameter.SetAttribute("vMark", "2000"); }, false},
        {"same offset", [](Setup& s) { s.path.SetOffset(0, 0); }, false},
        {"new offset", [](Setup& s) { s.path.SetOffset(0, 1); }, true},
        {"same outer transform", [](Setup& s) { s.path.SetOuterTransform(CTransMatrix()); }, false},
        {"new outer transform", [](Setup& s) { s.path.SetOuterTransform(Scaled(3.0f)); }, true},
        {"fill parameters", [](Setup& s) { s.path.SetDrawOptions(&s.options); }, true},
        {"parameter set", [](Setup& s) { s.path.SetParameterSet(&s.set); }, true},
        {"changed flag", [](Setup& s) { s.path.SetChanged(true); }, true},
        {"device rotation", [](Setup& s) { s.dc.SetRotation(45.0f); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Setup s;
        s.path.Init(CTransMatrix(), &s.item, ParamRef::Object(&s.parameter), 1, 0, 0, false, false, nullptr, 0,
                    ParamRef());
        s.path.SetDrawOptions(&s.options);
        s.path.Draw(&s.dc, &s.outer, false, true);
        ASSERT_EQ(s.item.m_iDraws, 1);
        row.change(s);
        s.path.Draw(&s.dc, &s.outer, false, true);
        EXPECT_EQ(s.item.m_iDraws, row.renders ? 2 : 1);
        EXPECT_FALSE(s.path.IsChanged());
    }
}

TEST_F(PathTest, RotationMattersForCodesBarcodesAndBitmapsOnly)
{
    struct Row {
        ItemKind kind;
        float rotation;
        bool renders;
    };
    const Row rows[] = {
        {ItemKind::IDMatrix, 0.0001f, true},     {ItemKind::IDMatrix, 0.000001f, false},
        {ItemKind::Barcode, 0.0001f, true},      {ItemKind::ScaleBitmap, 0.0001f, true},
        {ItemKind::Polygroup, 0.0001f, false},   {ItemKind::GraphObject, 0.0001f, false},
        {ItemKind::PolyPoint, 0.0001f, false},   {ItemKind::DynamicPoly, 90.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        SCOPED_TRACE(row.rotation);
        CStandInItem item(row.kind);
        PPath path;
        path.Init(CTransMatrix(), &item, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, nullptr, 0,
                  ParamRef());
        CCallLogDC dc;
        path.Draw(&dc, nullptr, false, true);
        EXPECT_EQ(path.GetRotation(), 0.0f);
        dc.SetRotation(row.rotation);
        path.Draw(&dc, nullptr, false, true);
        EXPECT_EQ(item.m_iDraws, row.renders ? 2 : 1);
        if (row.renders) {
            EXPECT_EQ(path.GetRotation(), row.rotation);
        }
    }
}

TEST_F(PathTest, PolygroupReplaysAfterARotationOfTheDevice)
{
    CPolygroup glyph;
    glyph.BeginContour(0, 0);
    glyph.AddPoint(10, 20);
    m_path.Init(CTransMatrix(), &glyph, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, nullptr, 0,
                ParamRef());
    DrawOnce();
    const std::vector<std::string> first = m_dc.Lines();
    m_dc.SetRotation(0.0001f);
    DrawOnce();
    EXPECT_EQ(m_dc.Lines(), first);
    EXPECT_EQ(m_path.GetRotation(), 0.0f);  // stored only when rendering
}

TEST_F(PathTest, BitmapKeepsAClonedParameterAndRendersWhenTheSettingsChange)
{
    CStandInItem bitmap(ItemKind::ScaleBitmap);
    EXPECT_EQ(m_path.SetItem(&bitmap), 0.0f);  // same aspect as the vector stand-in
    DrawOnce();
    ASSERT_NE(m_path.GetCachedParameter(), nullptr);
    EXPECT_NE(m_path.GetCachedParameter(), &m_parameter);
    EXPECT_TRUE(*m_path.GetCachedParameter() == m_parameter);

    DrawOnce();
    EXPECT_EQ(bitmap.m_iDraws, 1);

    ASSERT_TRUE(m_parameter.SetAttribute("vMark", "2500"));
    DrawOnce();
    EXPECT_EQ(bitmap.m_iDraws, 2);
    EXPECT_EQ(m_path.GetCachedParameter()->GetMarkSpeed(), 2500);

    // A vector object keeps no clone.
    m_path.Init(CTransMatrix(), &m_item, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, nullptr, 0,
                ParamRef());
    DrawOnce();
    EXPECT_EQ(m_path.GetCachedParameter(), nullptr);
}

TEST_F(PathTest, UnresolvedParameterRendersWithDefaultWidthAndOverlap)
{
    CParameterSet set;
    auto level3 = set.NewParameter();
    ASSERT_TRUE(level3->SetAttribute("LineWidth", "40"));
    ASSERT_TRUE(level3->SetAttribute("LineOverlap", "500"));
    ASSERT_TRUE(set.SetParameter(std::move(level3), 3));
    m_path.Init(CTransMatrix(), &m_item, ParamRef::Index(3), 1, 0, 0, false, false, nullptr, 0, ParamRef());
    m_dc.SetParameterSet(&set);
    DrawOnce();
    EXPECT_EQ(m_path.GetLineWidth(), 40);
    EXPECT_EQ(m_path.GetLineOverlap(), 0.5f);
    EXPECT_EQ(m_item.m_fLastLineWidth, 40.0f);

    CCallLogDC bare;
    m_path.SetChanged(true);
    m_path.Draw(&bare, nullptr, false, true);
    EXPECT_EQ(m_path.GetLineWidth(), 10);
    EXPECT_EQ(m_path.GetLineOverlap(), 1.0f);
    EXPECT_EQ(m_item.m_fLastLineWidth, 10.0f);
    EXPECT_EQ(m_item.m_LastParameter, ParamRef::Index(3));
}

TEST_F(PathTest, EmptyItemDrawsNothingButTakesTheOuterTransform)
{
    m_item.m_bEmpty = true;
    DrawOnce(Scaled(4.0f));
    EXPECT_TRUE(m_dc.Calls().empty());
    EXPECT_EQ(m_path.GetOuterTransform(), Scaled(4.0f));
    EXPECT_TRUE(m_path.IsChanged());
    EXPECT_TRUE(m_path.IsDrawn());
}

TEST_F(PathTest, FillParametersDuringTheDrawing)
{
    CDrawOptions own;
    own.m_bInverted = 1;
    m_path.SetDrawOptions(&own);

    // The record's own options, fill switched off for the time of the drawing.
    m_dc.Clear();
    m_path.Draw(&m_dc, nullptr, false, false);
    EXPECT_EQ(m_item.m_iFillSeen, 0);
    EXPECT_EQ(own.m_bFillingActive, 1);
    EXPECT_EQ(m_dc.GetDrawOptions(), &own);
    EXPECT_EQ(m_path.GetFillLineDistance(), own.m_fLineSpace);
    EXPECT_EQ(m_path.GetCurveStep(), own.m_fCurveStep);

    // The device's options, taking the record's inverted flag.
    CDrawOptions device;
    m_dc.SetDrawOptions(&device);
    m_path.SetChanged(true);
    m_path.Draw(&m_dc, nullptr, true, true);
    EXPECT_EQ(m_item.m_iFillSeen, 1);
    EXPECT_EQ(m_dc.GetDrawOptions(), &device);
    EXPECT_EQ(device.m_bInverted, 1);
}

// A measuring or previewing device draws a never-drawn record once: the device sees what
// a first Draw gives it, and the record is left as it was (no recording, still changed and
// never drawn); a drawn record replays.
TEST(PathDrawOnce, ANeverDrawnRecordDrawsAsAFirstDrawAndStaysUndrawn)
{
    struct Setup {
        CNdYAGParameter parameter;
        CParameterSet set;
        CStandInItem item{ItemKind::GraphObject};
        CDrawOptions own, device;
        CCallLogDC dc;
        PPath path;
    };
    struct Row {
        const char* name;
        std::function<void(Setup&)> prepare;
        bool useDeviceOptions, keepFill;
    };
    const std::vector<Row> rows = {
        {"parameter object, no fill", [](Setup&) {}, false, true},
        {"own fill, switched off while drawn",
         [](Setup& s) {
             s.own.m_bInverted = 1;
             s.path.SetDrawOptions(&s.own);
         },
         false, false},
        {"the device's fill takes the record's inverted flag",
         [](Setup& s) {
             s.own.m_bInverted = 1;
             s.path.SetDrawOptions(&s.own);
             s.dc.SetDrawOptions(&s.device);
         },
         true, false},
        {"parameter by index of the device's set",
         [](Setup& s) {
             auto level = s.set.NewParameter();
             ASSERT_TRUE(level->SetAttribute("LineWidth", "40"));
             ASSERT_TRUE(s.set.SetParameter(std::move(level), 2));
             s.dc.SetParameterSet(&s.set);
             s.path.SetParameters(ParamRef::Index(2), ParamRef());
         },
         false, true},
        {"an unresolved index draws with the default width",
         [](Setup& s) { s.path.SetParameters(ParamRef::Index(7), ParamRef()); }, false, true},
        {"offset, labels and texts",
         [](Setup& s) {
             s.path.SetOffset(30, -20);
             s.path.SetTexts("a-uid", "Text 1");
         },
         false, true},
    };
    const CTransMatrix outer(2, 0, 0, 2, 5, 7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Setup drawn, once;
        for (Setup* s : {&drawn, &once}) {
            s->path.Init(CTransMatrix(1, 0, 0, 1, 100, 0), &s->item, ParamRef::Object(&s->parameter), 1, 0, 0, false,
                         false, nullptr, 0, ParamRef());
            row.prepare(*s);
            s->dc.Clear();
        }
        drawn.path.Draw(&drawn.dc, &outer, row.useDeviceOptions, row.keepFill);
        once.path.DrawOnce(&once.dc, &outer, row.useDeviceOptions, row.keepFill);
        EXPECT_EQ(once.dc.Lines(), drawn.dc.Lines());
        EXPECT_EQ(once.item.m_iDraws, 1);
        EXPECT_EQ(once.item.m_fLastLineWidth, drawn.item.m_fLastLineWidth);
        EXPECT_EQ(once.item.m_iFillSeen, drawn.item.m_iFillSeen);
        EXPECT_EQ(once.own.m_bFillingActive, drawn.own.m_bFillingActive);
        EXPECT_EQ(once.device.m_bInverted, drawn.device.m_bInverted);
        EXPECT_TRUE(once.path.IsChanged());
        EXPECT_FALSE(once.path.IsDrawn());
        EXPECT_EQ(once.path.GetRecording().GetOperationCount(), 0u);
        EXPECT_EQ(once.path.GetLineWidth(), PPath::kDefaultLineWidth);
        // A drawn record replays its recording.
        drawn.dc.Clear();
        drawn.path.DrawOnce(&drawn.dc, &outer, row.useDeviceOptions, row.keepFill);
        EXPECT_EQ(drawn.item.m_iDraws, 1);
        EXPECT_EQ(PathStrokes(drawn.dc), PathStrokes(once.dc));
    }
}

TEST_F(PathTest, SetItemReportsTheChangeOfAspect)
{
    CStandInItem wide(ItemKind::GraphObject, 200, 100);
    CStandInItem square(ItemKind::GraphObject, 100, 100);
    m_path.Init(CTransMatrix(), &wide, ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());
    m_path.SetChanged(false);
    EXPECT_EQ(m_path.SetItem(&wide), 0.0f);
    EXPECT_FALSE(m_path.IsChanged());
    EXPECT_EQ(m_path.SetItem(&square), -1.0f);
    EXPECT_TRUE(m_path.IsChanged());
    EXPECT_EQ(m_path.GetItem(), &square);
    EXPECT_EQ(m_path.SetItem(nullptr), 0.0f - 1.0f);
    EXPECT_EQ(m_path.GetItem(), nullptr);

    // A copy made by assignment draws what it is given next (a job's field shows a new
    // value) and lets its own copy go.
    PPath owning;
    m_path.SetItem(&wide);
    owning = m_path;
    ASSERT_NE(owning.GetItem(), nullptr);
    ASSERT_TRUE(owning.OwnsItem());
    EXPECT_EQ(owning.SetItem(&square), -1.0f);
    EXPECT_EQ(owning.GetItem(), &square);
    EXPECT_FALSE(owning.OwnsItem());
    EXPECT_TRUE(owning.IsChanged());
}

// What a record seldom has is made at first use, whatever makes it: the item
// stays the one set before and a new one set after is the one kept.
TEST(PathItem, TheItemStaysThroughWhateverMakesTheRarePart)
{
    CStandInItem first(ItemKind::GraphObject), second(ItemKind::GraphObject);
    CCallLogDC dc;
    const std::pair<const char*, std::function<void(PPath&)>> makers[] = {
        {"nothing", [](PPath&) {}},
        {"cell index", [](PPath& p) { p.SetCellIndex(3); }},
        {"second parameter", [](PPath& p) { p.SetParameters(ParamRef::Index(1), ParamRef::Index(2)); }},
        {"changed flag", [](PPath& p) { p.SetChanged(false); }},
        {"drawing", [&](PPath& p) { p.Draw(&dc, nullptr, false, true); }},
        {"projection", [](PPath& p) {
             CPlane plane;
             plane.Set(CPoint3F(0, 0, 1000), CPoint3F(0.2f, 0, 0));
             CTransMatrix m(1, 0, 0, 1, 4, 5);
             m.SetProjection(&plane);
             p.SetMatrix(m, false);
         }}};
    for (const auto& [what, make] : makers) {
        SCOPED_TRACE(what);
        auto path = std::make_unique<PPath>();
        path->Init(CTransMatrix(), &first, ParamRef::Index(1), 1, 0, 0, false, false, nullptr, 0, ParamRef());
        make(*path);
        EXPECT_EQ(path->GetItem(), &first);
        path->SetItem(&second);
        EXPECT_EQ(path->GetItem(), &second);
        EXPECT_FALSE(path->OwnsItem());
        std::unique_ptr<PPath> clone = path->Clone();
        EXPECT_EQ(clone->GetItem(), &second);
        clone->SetCellCounter(2);
        EXPECT_EQ(clone->GetItem(), &second);
    }
}

TEST_F(PathTest, CopyGivesADeepOwningRecord)
{
    CDrawOptions options;
    options.m_fLineSpace = 1234.0f;
    CNdYAGParameter second;
    m_item.m_iContent = 7;
    m_path.Init(CTransMatrix(2, 0, 0, 2, 30, 40), &m_item, ParamRef::Object(&m_parameter), 3, 15, 4, true, false,
                "a0123456789abcdef0123456789abcdef01234", 1, ParamRef::Object(&second));
    m_path.SetDrawOptions(&options);
    m_path.SetTexts("uid-1", "Text 1");
    m_path.SetCellIndex(2);
    m_path.SetCellCounter(9);
    m_path.SetComponentName("Matrix");
    m_path.SetZOffset(-250);
    m_path.SetOffset(1, 2);
    DrawOnce(Scaled(0.5f));

    PPath copy;
    copy = m_path;
    EXPECT_TRUE(copy.OwnsItem());
    ASSERT_NE(copy.GetItem(), nullptr);
    EXPECT_NE(copy.GetItem(), &m_item);
    EXPECT_EQ(copy.GetItem()->GetKind(), ItemKind::GraphObject);
    EXPECT_EQ(static_cast<CStandInItem*>(copy.GetItem())->m_iContent, 7);
    ASSERT_NE(copy.GetDrawOptions(), nullptr);
    EXPECT_NE(copy.GetDrawOptions(), &options);
    EXPECT_EQ(*copy.GetDrawOptions(), options);
    EXPECT_EQ(copy.GetParameter(), m_path.GetParameter());
    EXPECT_EQ(copy.GetSecondParameter(), m_path.GetSecondParameter());
    EXPECT_EQ(*copy.GetMatrix(), *m_path.GetMatrix());
    EXPECT_EQ(copy.GetOuterTransform(), Scaled(0.5f));
    EXPECT_EQ(copy.GetRepeatCount(), 3);
    EXPECT_EQ(copy.GetLayerDelay(), 15);
    EXPECT_EQ(copy.GetLayerSequence(), 4);
    EXPECT_TRUE(copy.HasStartScript());
    EXPECT_FALSE(copy.HasEndScript());
    EXPECT_EQ(copy.IsControllerScript(), 1);
    EXPECT_STREQ(copy.GetLayerUid(), m_path.GetLayerUid());
    EXPECT_EQ(copy.GetTexts(), m_path.GetTexts());
    EXPECT_EQ(copy.GetCellIndex(), 2);
    EXPECT_EQ(copy.GetCellCounter(), 9);
    EXPECT_STREQ(copy.GetComponentName(), "Matrix");
    EXPECT_EQ(copy.GetZOffset(), -250);
    EXPECT_EQ(copy.GetOffset().y, 2.0f);
    EXPECT_EQ(copy.IsDrawn(), true);
    EXPECT_EQ(copy.IsChanged(), false);
    EXPECT_EQ(copy.GetFillLineDistance(), 1234.0f);
    EXPECT_EQ(copy.GetRecording().GetOperationCount(), 0u);

    // Without a recording the copy renders its own item on its first drawing.
    CCallLogDC dc;
    const CTransMatrix outer = Scaled(0.5f);
    copy.Draw(&dc, &outer, false, true);
    EXPECT_EQ(PathStrokes(dc), PathStrokes(m_dc));
    EXPECT_EQ(static_cast<CStandInItem*>(copy.GetItem())->m_iDraws, 1);

    PPath& same = copy;
    copy = same;
    EXPECT_NE(copy.GetItem(), nullptr);
}

// A copy of an empty record owns nothing: it takes an item a field points it at and gives it
// up again, where a copy of a filled record keeps its own.
TEST_F(PathTest, CopyOfAnEmptyRecordTakesAndDropsItems)
{
    PPath empty;
    empty.Init(CTransMatrix(), nullptr, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, " ", 0, ParamRef());
    PPath copy;
    copy = empty;
    EXPECT_EQ(copy.GetItem(), nullptr);
    copy.SetItem(&m_item);
    EXPECT_EQ(copy.GetItem(), &m_item);
    EXPECT_FALSE(copy.OwnsItem());
    copy.SetItem(nullptr);
    EXPECT_EQ(copy.GetItem(), nullptr);

    // A filled copy left empty (a shorter code needs fewer bars) draws nothing.
    PPath filled;
    filled = m_path;
    ASSERT_NE(filled.GetItem(), nullptr);
    filled.SetItem(nullptr);
    EXPECT_EQ(filled.GetItem(), nullptr);
    EXPECT_FALSE(filled.OwnsItem());
}

TEST_F(PathTest, CopyByKindOfTheItem)
{
    const struct {
        ItemKind kind;
        bool copied;
    } rows[] = {
        {ItemKind::GraphObject, true}, {ItemKind::PolyPoint, true}, {ItemKind::IDMatrix, true},
        {ItemKind::ScaleBitmap, true}, {ItemKind::Polygroup, true}, {ItemKind::Barcode, false},
        {ItemKind::None, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        CStandInItem item(row.kind);
        m_path.Init(CTransMatrix(), &item, ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());
        PPath copy;
        copy = m_path;
        EXPECT_EQ(copy.GetItem() != nullptr, row.copied);
        if (copy.GetItem() != nullptr) {
            EXPECT_EQ(copy.GetItem()->GetKind(), row.kind);
        }
    }
    m_path.Init(CTransMatrix(), nullptr, ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());
    PPath copy;
    copy = m_path;
    EXPECT_EQ(copy.GetItem(), nullptr);
}

TEST_F(PathTest, CopyOfAWrapperHasANewInnerItemWithOnlyTheBox)
{
    CStandInItem inner(ItemKind::GraphObject, 300, 400);
    inner.SetRefPoint(-5, 6);
    inner.m_iContent = 42;
    CDynamicPoly wrapper;
    wrapper.SetInner(&inner);
    wrapper.SetWidth(77);
    m_path.Init(CTransMatrix(), &wrapper, ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());

    PPath copy;
    copy = m_path;
    ASSERT_NE(copy.GetItem(), nullptr);
    ASSERT_EQ(copy.GetItem()->GetKind(), ItemKind::DynamicPoly);
    auto* copiedWrapper = static_cast<CDynamicPoly*>(copy.GetItem());
    EXPECT_NE(copiedWrapper, &wrapper);
    EXPECT_EQ(copiedWrapper->GetWidth(), 77);
    auto* copiedInner = static_cast<CStandInItem*>(copiedWrapper->GetInner());
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, &inner);
    EXPECT_EQ(copiedInner->GetRefX(), -5);
    EXPECT_EQ(copiedInner->GetRefY(), 6);
    EXPECT_EQ(copiedInner->GetWidth(), 300);
    EXPECT_EQ(copiedInner->GetHeight(), 400);
    EXPECT_EQ(copiedInner->m_iContent, 0);
    // Both the wrapper and its inner item go with the copy (leak check).
}

TEST_F(PathTest, CachedParameterIsCopiedByClass)
{
    struct Row {
        const char* name;
        std::unique_ptr<PParameter> parameter;
        bool copied;
    };
    std::vector<Row> rows;
    rows.push_back({"CO2", std::make_unique<CCO2Parameter>(), true});
    rows.push_back({"Nd:YAG", std::make_unique<CNdYAGParameter>(), true});
    rows.push_back({"simple", std::make_unique<CSimpleParameter>(), false});
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStandInItem code(ItemKind::IDMatrix);
        m_path.Init(CTransMatrix(), &code, ParamRef::Object(row.parameter.get()), 1, 0, 0, false, false,
                    nullptr, 0, ParamRef());
        DrawOnce();
        ASSERT_NE(m_path.GetCachedParameter(), nullptr);
        PPath copy;
        copy = m_path;
        ASSERT_EQ(copy.GetCachedParameter() != nullptr, row.copied);
        if (row.copied) {
            EXPECT_NE(copy.GetCachedParameter(), m_path.GetCachedParameter());
            EXPECT_STREQ(copy.GetCachedParameter()->GetClassName(), row.parameter->GetClassName());
        }
    }
}

TEST_F(PathTest, AssignmentIntoAnOwningRecordFreesWhatItOwned)
{
    CDrawOptions options;
    CStandInItem code(ItemKind::IDMatrix);
    m_path.Init(CTransMatrix(), &code, ParamRef::Object(&m_parameter), 1, 0, 0, false, false, nullptr, 0,
                ParamRef());
    m_path.SetDrawOptions(&options);
    DrawOnce();

    PPath target;
    target = m_path;  // owns an item, fill parameters and a cached parameter
    ASSERT_NE(target.GetCachedParameter(), nullptr);
    target.Draw(&m_dc, nullptr, false, true);
    CStandInItem other(ItemKind::Polygroup, 30, 40);
    PPath second;
    second.Init(CTransMatrix(), &other, ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());
    CCallLogDC dc;
    second.Draw(&dc, nullptr, false, true);
    target = second;  // the first copies go (leak check)
    ASSERT_NE(target.GetItem(), nullptr);
    // The old recording showed the old item; the copy draws its own.
    dc.Clear();
    target.Draw(&dc, nullptr, false, true);
    EXPECT_EQ(PathStrokes(dc), (std::vector<std::string>{"MoveTo 0 0 2", "LineTo 30 40"}));
    EXPECT_EQ(target.GetItem()->GetKind(), ItemKind::Polygroup);
    EXPECT_EQ(target.GetDrawOptions(), nullptr);
    EXPECT_EQ(target.GetCachedParameter(), nullptr);

    // A clone shares the owning record's item; copying it back must not read
    // the item after freeing it (address check).
    std::unique_ptr<PPath> clone = target.Clone();
    EXPECT_EQ(clone->GetItem(), target.GetItem());
    target = *clone;
    ASSERT_NE(target.GetItem(), nullptr);
    EXPECT_EQ(target.GetItem()->GetKind(), ItemKind::Polygroup);
}

TEST_F(PathTest, LayerUidIsCutTo37Characters)
{
    const std::string uid40(40, 'x');
    const struct {
        const char* given;
        const char* kept;
    } rows[] = {
        {uid40.c_str(), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"a1", "a1"},
        {"", ""},
        {nullptr, nullptr},
    };
    for (const auto& row : rows) {
        m_path.Init(CTransMatrix(), &m_item, ParamRef(), 1, 0, 0, false, false, row.given, 0, ParamRef());
        if (row.kept == nullptr)
            EXPECT_EQ(m_path.GetLayerUid(), nullptr);
        else
            EXPECT_STREQ(m_path.GetLayerUid(), row.kept);
    }
}

TEST_F(PathTest, CloneSharesTheItemAndStartsAfresh)
{
    m_parameter.SetAttribute("LineWidth", "25");
    CDrawOptions options;
    m_path.SetDrawOptions(&options);
    m_path.SetTexts("uid", "name");
    m_path.SetCellIndex(4);
    m_path.SetComponentName("M1");
    m_path.SetZOffset(12);
    m_path.SetOffset(3, 4);
    DrawOnce(Scaled(2.0f));
    ASSERT_EQ(m_path.GetLineWidth(), 25);

    std::unique_ptr<PPath> clone = m_path.Clone();
    EXPECT_EQ(clone->GetItem(), &m_item);
    EXPECT_FALSE(clone->OwnsItem());
    EXPECT_TRUE(clone->IsChanged());
    EXPECT_EQ(clone->GetRecording().GetOperationCount(), 0u);
    EXPECT_EQ(clone->GetLineWidth(), 10);
    EXPECT_EQ(clone->GetLineOverlap(), 1.0f);
    EXPECT_EQ(clone->GetDrawOptions(), &options);
    EXPECT_EQ(clone->GetOuterTransform(), Scaled(2.0f));
    EXPECT_TRUE(clone->IsDrawn());
    EXPECT_EQ(clone->GetTexts(), m_path.GetTexts());
    EXPECT_EQ(clone->GetCellIndex(), 4);
    EXPECT_STREQ(clone->GetComponentName(), "M1");
    EXPECT_EQ(clone->GetZOffset(), 12);
    EXPECT_EQ(clone->GetOffset().x, 3.0f);
    EXPECT_EQ(*clone->GetMatrix(), *m_path.GetMatrix());
    // The texts are the clone's own: changing or dropping the source's leaves them.
    m_path.SetComponentName("M2");
    m_path.SetTexts("other", "");
    EXPECT_STREQ(clone->GetComponentName(), "M1");
    EXPECT_EQ(clone->GetTexts()[0], "uid");
    m_path.SetComponentName(nullptr);
    EXPECT_STREQ(clone->GetComponentName(), "M1");
}

TEST(PathDefaults, ConstructionAndInit)
{
    PPath path;
    EXPECT_EQ(path.GetItem(), nullptr);
    EXPECT_TRUE(path.GetParameter().IsNone());
    EXPECT_TRUE(path.IsChanged());
    EXPECT_FALSE(path.IsDrawn());
    EXPECT_FALSE(path.OwnsItem());
    EXPECT_EQ(path.GetLineWidth(), 10);
    EXPECT_EQ(path.GetLineOverlap(), 1.0f);
    EXPECT_EQ(path.GetCellIndex(), -1);
    EXPECT_EQ(path.GetCellCounter(), -1);
    EXPECT_EQ(path.GetComponentName(), nullptr);
    EXPECT_EQ(path.GetLayerUid(), nullptr);
    EXPECT_EQ(path.GetDrawOptions(), nullptr);
    EXPECT_EQ(*path.GetMatrix(), CTransMatrix());
    int32_t x = 0, y = 0;
    EXPECT_FALSE(path.GetFirstPoint(x, y));

    CStandInItem item(ItemKind::GraphObject);
    CCallLogDC dc;
    path.Init(CTransMatrix(1, 0, 0, 1, -7, 9), &item, ParamRef::Index(2), 1, 0, 0, false, false, nullptr, 0,
              ParamRef());
    path.Draw(&dc, nullptr, false, true);
    ASSERT_TRUE(path.GetFirstPoint(x, y));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 9);
    path.SetComponentName(nullptr);
    EXPECT_EQ(path.GetComponentName(), nullptr);

    // Marked unchanged and back, before and after Init.
    PPath other;
    other.SetChanged(true);
    EXPECT_TRUE(other.IsChanged());
    other.SetChanged(false);
    EXPECT_FALSE(other.IsChanged());
    other.Init(CTransMatrix(), &item, ParamRef(), 0, 0, 0, false, false, nullptr, 0, ParamRef());
    EXPECT_TRUE(other.IsChanged());
    EXPECT_FALSE(other.IsDrawn());
}

}  // namespace

namespace {

// Layer uid and component name are kept together and shared between records
// made one after another; the per-record values that almost no record has are
// kept apart. Each record must still see only its own values, and Init must
// bring back the defaults.
TEST(PathLabels, EachRecordKeepsItsOwnLayerNameAndMarks)
{
    CStandInItem item(ItemKind::GraphObject);
    PPath a, b;
    a.Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, true, false, "L1", 3, ParamRef());
    a.SetComponentName("C1");
    b.Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, "L1", 0, ParamRef());
    EXPECT_STREQ(b.GetLayerUid(), "L1");
    EXPECT_EQ(b.GetComponentName(), nullptr);
    b.SetComponentName("C2");
    b.SetZOffset(7);
    b.SetCellIndex(2);
    b.SetCellCounter(5);
    EXPECT_STREQ(a.GetComponentName(), "C1");
    EXPECT_STREQ(a.GetLayerUid(), "L1");
    EXPECT_EQ(a.GetZOffset(), 0);
    EXPECT_EQ(a.GetCellIndex(), -1);
    EXPECT_TRUE(a.HasStartScript());
    EXPECT_EQ(a.IsControllerScript(), 3);
    EXPECT_FALSE(b.HasStartScript());
    EXPECT_EQ(b.IsControllerScript(), 0);

    // Dropping the name keeps the layer; the other record keeps both.
    a.SetComponentName(nullptr);
    EXPECT_EQ(a.GetComponentName(), nullptr);
    EXPECT_STREQ(a.GetLayerUid(), "L1");
    EXPECT_STREQ(b.GetComponentName(), "C2");

    // An assigned copy takes every value; Init gives the defaults back.
    PPath c;
    c = b;
    EXPECT_STREQ(c.GetLayerUid(), "L1");
    EXPECT_STREQ(c.GetComponentName(), "C2");
    EXPECT_EQ(c.GetZOffset(), 7);
    EXPECT_EQ(c.GetCellIndex(), 2);
    EXPECT_EQ(c.GetCellCounter(), 5);
    b.Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, true, nullptr, 0, ParamRef());
    EXPECT_EQ(b.GetLayerUid(), nullptr);
    EXPECT_EQ(b.GetComponentName(), nullptr);
    EXPECT_EQ(b.GetZOffset(), 0);
    EXPECT_EQ(b.GetCellIndex(), -1);
    EXPECT_EQ(b.GetCellCounter(), -1);
    EXPECT_TRUE(b.HasEndScript());
    EXPECT_EQ(c.GetZOffset(), 7);
}

// The component's texts are kept with the layer and name: set in any order, each
// record keeps its own, a share outlives the record that made it, and more sets
// in a row than are remembered for sharing still each stay right.
TEST(PathLabels, TextsStayWithTheirRecordAndOutliveTheOneThatMadeThem)
{
    CStandInItem item(ItemKind::GraphObject);
    auto label = [&](PPath& path, const char* layer, const char* name, std::string_view uid) {
        path.Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, layer, 0, ParamRef());
        path.SetComponentName(name);
        path.SetTexts(uid, "n");
    };
    auto first = std::make_unique<PPath>();
    PPath second, copy;
    label(*first, "L1", "C1", "u1");
    label(second, "L1", "C1", "u1");
    second.SetTexts("u2", "");
    EXPECT_EQ(first->GetTexts()[0], "u1");
    EXPECT_EQ(first->GetTexts()[1], "n");
    EXPECT_EQ(second.GetTexts()[0], "u2");
    EXPECT_EQ(second.GetTexts()[1], "");
    EXPECT_STREQ(second.GetComponentName(), "C1");
    copy = *first;
    first.reset();
    EXPECT_STREQ(copy.GetLayerUid(), "L1");
    EXPECT_STREQ(copy.GetComponentName(), "C1");
    EXPECT_EQ(copy.GetTexts()[0], "u1");
    // A new name keeps the texts; Init drops them and the name.
    copy.SetComponentName("C3");
    EXPECT_EQ(copy.GetTexts()[0], "u1");
    copy.Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, "L2", 0, ParamRef());
    EXPECT_STREQ(copy.GetLayerUid(), "L2");
    EXPECT_EQ(copy.GetComponentName(), nullptr);
    EXPECT_EQ(copy.GetTexts()[0], "");

    std::array<PPath, 12> run;
    for (std::size_t i = 0; i < run.size(); ++i)
        label(run[i], i % 2 == 0 ? "L1" : nullptr, i % 3 == 0 ? nullptr : "C", std::to_string(i % 5));
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run[i].GetLayerUid() != nullptr, i % 2 == 0);
        EXPECT_EQ(run[i].GetComponentName() != nullptr, i % 3 != 0);
        EXPECT_EQ(run[i].GetTexts()[0], std::to_string(i % 5));
    }
}

// Layer numbers and fill parameters are kept with the labels of the run: a
// change to one record (repeat count, fill) leaves the others of its run alone,
// a clone shares the fill, an assigned copy has its own, Init drops it.
TEST(PathLabels, LayerNumbersAndFillStayWithTheirRecord)
{
    CStandInItem item(ItemKind::GraphObject);
    CDrawOptions fill, other;
    fill.m_fLineSpace = 0.25f;
    std::array<PPath, 3> run;
    for (PPath& path : run) {
        path.Init(CTransMatrix(), &item, ParamRef::Index(1), 4, 30, 2, false, false, "L1", 0, ParamRef());
        path.SetComponentName("C1");
        path.SetDrawOptions(&fill);
    }
    run[1].SetRepeatCount(9);
    run[2].SetDrawOptions(&other);
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run[i].GetRepeatCount(), i == 1 ? 9 : 4);
        EXPECT_EQ(run[i].GetLayerDelay(), 30);
        EXPECT_EQ(run[i].GetLayerSequence(), 2);
        EXPECT_EQ(run[i].GetDrawOptions(), i == 2 ? &other : &fill);
        EXPECT_STREQ(run[i].GetComponentName(), "C1");
    }

    std::unique_ptr<PPath> clone = run[1].Clone();
    EXPECT_EQ(clone->GetDrawOptions(), &fill);
    EXPECT_EQ(clone->GetRepeatCount(), 9);
    PPath copy;
    copy = run[0];
    ASSERT_NE(copy.GetDrawOptions(), nullptr);
    EXPECT_NE(copy.GetDrawOptions(), &fill);
    EXPECT_EQ(copy.GetDrawOptions()->m_fLineSpace, 0.25f);
    EXPECT_EQ(copy.GetRepeatCount(), 4);
    EXPECT_EQ(run[0].GetDrawOptions(), &fill);

    copy.Init(CTransMatrix(), &item, ParamRef::Index(1), 0, 0, 0, false, false, nullptr, 0, ParamRef());
    EXPECT_EQ(copy.GetDrawOptions(), nullptr);
    EXPECT_EQ(copy.GetRepeatCount(), 0);
    EXPECT_EQ(copy.GetLayerSequence(), 0);
    EXPECT_EQ(run[0].GetRepeatCount(), 4);
}

// The laser parameter and the line's offset are kept with the labels of the
// run too: records of one line share them, and a record given another one (a
// new line, a private parameter) leaves the rest of its run alone. An offset
// keeps its exact bits (-0 is not 0: it can move a sum).
TEST(PathLabels, ParameterAndOffsetStayWithTheirRecord)
{
    CStandInItem item(ItemKind::GraphObject);
    CNdYAGParameter own;
    std::array<PPath, 4> run;
    for (PPath& path : run) {
        path.Init(CTransMatrix(), &item, ParamRef::Index(3), 1, 0, 0, false, false, "L1", 0, ParamRef());
        path.SetOffset(5, -2);
    }
    run[1].SetOffset(-0.0f, 0.0f);
    run[2].SetParameters(ParamRef::Object(&own), ParamRef::Index(2));
    run[3].SetOffset(5, -2);
    struct Row {
        ParamRef parameter, second;
        float x, y;
    };
    const Row rows[] = {{ParamRef::Index(3), ParamRef(), 5, -2},
                        {ParamRef::Index(3), ParamRef(), -0.0f, 0},
                        {ParamRef::Object(&own), ParamRef::Index(2), 5, -2},
                        {ParamRef::Index(3), ParamRef(), 5, -2}};
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run[i].GetParameter(), rows[i].parameter);
        EXPECT_EQ(run[i].GetSecondParameter(), rows[i].second);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(run[i].GetOffset().x), std::bit_cast<std::uint32_t>(rows[i].x));
        EXPECT_EQ(run[i].GetOffset().y, rows[i].y);
        EXPECT_STREQ(run[i].GetLayerUid(), "L1");
    }
    float x = 0, y = 0;
    run[2].GetPosition(x, y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, -2.0f);

    // A clone and an assigned copy take both; Init brings the new parameter and no offset.
    std::unique_ptr<PPath> clone = run[2].Clone();
    EXPECT_EQ(clone->GetParameter(), ParamRef::Object(&own));
    EXPECT_EQ(clone->GetOffset(), CPointF(5, -2));
    PPath copy;
    copy = run[1];
    EXPECT_EQ(std::bit_cast<std::uint32_t>(copy.GetOffset().x), std::bit_cast<std::uint32_t>(-0.0f));
    run[0].Init(CTransMatrix(), &item, ParamRef::Index(4), 1, 0, 0, false, false, "L1", 0, ParamRef());
    EXPECT_EQ(run[0].GetParameter(), ParamRef::Index(4));
    EXPECT_EQ(run[0].GetOffset(), CPointF());
    EXPECT_EQ(run[3].GetParameter(), ParamRef::Index(3));
    EXPECT_EQ(run[3].GetOffset(), CPointF(5, -2));
}

// The linear part of the transform is kept with the labels too: glyphs of one
// size share it, a glyph of another size or slant keeps its own, bit for bit,
// and a new translation alone changes nothing else.
TEST(PathLabels, EachRecordKeepsItsOwnLinearPart)
{
    CStandInItem item(ItemKind::GraphObject);
    const CTransMatrix sizes[] = {CTransMatrix(30, 0, 0, 30, 1, 2), CTransMatrix(30, 0, 0, 30, 3, 4),
                                  CTransMatrix(-0.0f, -2, 0.5f, 0, 5, 6), CTransMatrix(30, 0, 0, 30, 7, 8),
                                  CTransMatrix(1, 0, 0, 1, 9, 10)};
    std::array<PPath, 5> run;
    for (std::size_t i = 0; i < run.size(); ++i) {
        run[i].Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, "L1", 0, ParamRef());
        run[i].SetComponentName("C1");
        run[i].SetMatrix(sizes[i], false);
    }
    run[1].SetPosition(11, 12);
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        const CTransMatrix m = *run[i].GetMatrix();
        CTransMatrix want(sizes[i]);
        if (i == 1)
            want = CTransMatrix(30, 0, 0, 30, 11, 12);
        for (auto [got, expected] : {std::pair{m.a11, want.a11}, {m.a12, want.a12}, {m.a21, want.a21},
                                     {m.a22, want.a22}, {m.tx, want.tx}, {m.ty, want.ty}})
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected));
        EXPECT_STREQ(run[i].GetComponentName(), "C1");
        EXPECT_STREQ(run[i].GetLayerUid(), "L1");
    }
    std::unique_ptr<PPath> clone = run[2].Clone();
    EXPECT_EQ(*clone->GetMatrix(), sizes[2]);
    PPath copy;
    copy = run[2];
    EXPECT_EQ(*copy.GetMatrix(), sizes[2]);
    run[2].Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, "L1", 0, ParamRef());
    EXPECT_EQ(*run[2].GetMatrix(), CTransMatrix());
    EXPECT_EQ(*copy.GetMatrix(), sizes[2]);
}

// A change is found from the one the last record made; records of two runs
// taking the same changes in turn must each still end with their own labels,
// also when the sets they came from are gone and new ones are made.
TEST(PathLabels, RunsTakingTheSameStepsInTurnKeepTheirOwnLabels)
{
    CStandInItem item(ItemKind::GraphObject);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<PPath>> records;
        for (int i = 0; i < 8; ++i) {
            auto path = std::make_unique<PPath>();
            const std::string layer = "L" + std::to_string(round * 2 + i % 2);
            path->Init(CTransMatrix(), &item, ParamRef::Index(1 + i % 2), 1, 0, 0, false, false, layer.c_str(), 0,
                       ParamRef());
            path->SetComponentName(i % 2 == 0 ? "even" : "odd");
            path->SetTexts(i % 2 == 0 ? "u-even" : "u-odd", "");
            path->SetMatrix(CTransMatrix(4, 0, 0, 4, static_cast<float>(i), 0), true);
            path->SetOffset(1, 1);
            path->SetOffset(2, 2);
            records.push_back(std::move(path));
        }
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const PPath& path = *records[static_cast<std::size_t>(i)];
            EXPECT_EQ(path.GetLayerUid(), "L" + std::to_string(round * 2 + i % 2));
            EXPECT_EQ(path.GetParameter(), ParamRef::Index(1 + i % 2));
            EXPECT_STREQ(path.GetComponentName(), i % 2 == 0 ? "even" : "odd");
            EXPECT_EQ(path.GetTexts()[0], i % 2 == 0 ? "u-even" : "u-odd");
            EXPECT_EQ(*path.GetMatrix(), CTransMatrix(4, 0, 0, 4, static_cast<float>(i), 0));
            EXPECT_EQ(path.GetOffset(), CPointF(2, 2));
        }
    }
}

// Records of many components (a geometry object each) share their other
// labels: each keeps its own name (an empty one is still a name) and texts
// through a change of the shared values, its own or another record's.
TEST(PathLabels, ComponentsSharingTheirOtherLabelsKeepTheirOwnNames)
{
    CStandInItem item(ItemKind::GraphObject);
    struct Row {
        const char* name;
        float size, offset;
    };
    const Row rows[] = {{"g-0", 3, 0}, {nullptr, 3, 0}, {"", 3, 5}, {"g-3", 2, 5}, {"g-0", 3, 0}, {"g-5", 3, 0}};
    std::array<PPath, std::size(rows)> run;
    for (std::size_t i = 0; i < run.size(); ++i) {
        run[i].Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, "L1", 0, ParamRef());
        run[i].SetComponentName(rows[i].name);
        run[i].SetTexts(rows[i].name != nullptr ? rows[i].name : "", "n");
        run[i].SetMatrix(Scaled(rows[i].size), false);
        run[i].SetOffset(rows[i].offset, 0);
    }
    run[5].SetRepeatCount(9);
    run[4].SetComponentName("g-4");
    auto check = [&](const PPath& path, std::size_t i) {
        SCOPED_TRACE(i);
        const char* name = i == 4 ? "g-4" : rows[i].name;
        if (name == nullptr)
            EXPECT_EQ(path.GetComponentName(), nullptr);
        else
            EXPECT_STREQ(path.GetComponentName(), name);
        EXPECT_EQ(path.GetTexts()[0], rows[i].name != nullptr ? rows[i].name : "");
        EXPECT_EQ(path.GetTexts()[1], "n");
        EXPECT_EQ(*path.GetMatrix(), Scaled(rows[i].size));
        EXPECT_EQ(path.GetOffset(), CPointF(rows[i].offset, 0));
        EXPECT_EQ(path.GetRepeatCount(), i == 5 ? 9 : 1);
        EXPECT_STREQ(path.GetLayerUid(), "L1");
    };
    for (std::size_t i = 0; i < run.size(); ++i) {
        check(run[i], i);
        check(*run[i].Clone(), i);
        PPath copy;
        copy = run[i];
        check(copy, i);
    }
}

// A component's labels keep only the parts that are set, so every mix of
// set and unset parts must read back as given, also after a part goes back to
// its default, and the name stays at one address while the record holds it.
// A reader labels a record at once (Init with its naming): it reads back as one labelled
// step by step, whatever of name, uid, fill and layer marks is set.
TEST(PathLabels, NamingGivenToInitReadsBackAsLabelsSetInSteps)
{
    CStandInItem item(ItemKind::GraphObject);
    CNdYAGParameter parameter;
    CDrawOptions fill;
    for (unsigned mix = 0; mix < 32; ++mix) {
        SCOPED_TRACE(mix);
        PPath::Naming naming;
        naming.componentName = (mix & 1) != 0 ? "Text 3" : ((mix & 2) != 0 ? "" : nullptr);
        naming.uid = (mix & 4) != 0 ? "t-uid" : "";
        naming.drawOptions = (mix & 8) != 0 ? &fill : nullptr;
        const bool script = (mix & 16) != 0;
        const CTransMatrix matrix(2, 0, 0, 2, 7, 8);
        PPath atOnce, inSteps;
        atOnce.Init(matrix, &item, ParamRef::Object(&parameter), 2, 5, 1, script, false, "u-layer", 0, ParamRef(),
                    naming);
        inSteps.Init(matrix, &item, ParamRef::Object(&parameter), 2, 5, 1, script, false, "u-layer", 0, ParamRef());
        inSteps.SetComponentName(naming.componentName);
        inSteps.SetTexts(naming.uid, {});
        if (naming.drawOptions != nullptr)
            inSteps.SetDrawOptions(naming.drawOptions);
        for (const PPath* record : {&atOnce, &inSteps}) {
            if (naming.componentName == nullptr)
                EXPECT_EQ(record->GetComponentName(), nullptr);
            else
                EXPECT_STREQ(record->GetComponentName(), naming.componentName);
            EXPECT_EQ(record->GetTexts(), (std::array<std::string_view, 2>{naming.uid, ""}));
            EXPECT_EQ(record->GetDrawOptions(), naming.drawOptions);
            EXPECT_STREQ(record->GetLayerUid(), "u-layer");
            EXPECT_EQ(record->GetRepeatCount(), 2);
            EXPECT_EQ(record->GetLayerDelay(), 5);
            EXPECT_EQ(record->GetLayerSequence(), 1);
            EXPECT_EQ(record->HasStartScript(), script);
            EXPECT_EQ(record->GetParameter(), ParamRef::Object(&parameter));
            EXPECT_EQ(*record->GetMatrix(), matrix);
            EXPECT_TRUE(record->IsChanged());
        }
    }
}

TEST(PathLabels, EveryMixOfSetAndUnsetLabelsReadsBack)
{
    CStandInItem item(ItemKind::GraphObject);
    const std::string longName = "a" + std::string(36, '7');
    for (unsigned mix = 0; mix < 32; ++mix) {
        SCOPED_TRACE(mix);
        const char* name = (mix & 1) != 0 ? longName.c_str() : ((mix & 16) != 0 ? "" : nullptr);
        const std::array<std::string, 2> texts =
            (mix & 2) != 0 ? std::array<std::string, 2>{"", "t1"} : std::array<std::string, 2>{};
        const CPointF offset = (mix & 4) != 0 ? CPointF(-0.0f, 2.5f) : CPointF();
        const CTransMatrix matrix =
            (mix & 8) != 0 ? CTransMatrix(2, 0.5f, -0.5f, 3, 7, 8) : CTransMatrix(1, 0, 0, 1, 7, 8);
        PPath path;
        path.Init(matrix, &item, ParamRef(), 0, 0, 0, false, false, nullptr, 0, ParamRef());
        path.SetComponentName(name);
        path.SetTexts(texts);
        path.SetOffset(offset.x, offset.y);
        auto check = [&](const PPath& record) {
            if (name == nullptr)
                EXPECT_EQ(record.GetComponentName(), nullptr);
            else
                EXPECT_STREQ(record.GetComponentName(), name);
            EXPECT_EQ(record.GetTexts()[0], texts[0]);
            EXPECT_EQ(record.GetTexts()[1], texts[1]);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(record.GetOffset()), std::bit_cast<std::uint64_t>(offset));
            EXPECT_EQ(*record.GetMatrix(), matrix);
        };
        check(path);
        const char* held = path.GetComponentName();
        PPath copy;
        copy = path;
        check(copy);
        check(*path.Clone());
        EXPECT_EQ(path.GetComponentName(), held);
        // Back to the defaults, part by part.
        path.SetOffset(0, 0);
        path.SetTexts("", "");
        path.SetMatrix(CTransMatrix(1, 0, 0, 1, 7, 8), false);
        EXPECT_EQ(path.GetOffset(), CPointF());
        EXPECT_EQ(path.GetTexts(), (std::array<std::string_view, 2>{}));
        EXPECT_EQ(*path.GetMatrix(), CTransMatrix(1, 0, 0, 1, 7, 8));
        if (name != nullptr) {
            EXPECT_STREQ(path.GetComponentName(), name);
        }
        check(copy);
    }
}

// A symbol placed again with new data sizes its glyphs anew: every record
// takes the same size, the next symbol a size seen two symbols ago or a new
// one, and records come and go between symbols. Each must keep exactly its
// own labels, also a record that had none and one that goes back to none.
TEST(PathLabels, SizesGoingBackAndForthKeepEveryRecordsLabels)
{
    CStandInItem item(ItemKind::GraphObject);
    const std::vector<float> sizes{2.0f, 3.0f, 2.0f, 3.0f, 1.0f, 2.5f, 2.0f, 2.5f, 1.0f, 3.0f, 3.0f, 2.0f};
    std::vector<std::unique_ptr<PPath>> records;
    auto named = [](std::size_t i) { return i % 3 != 0; };
    for (std::size_t round = 0; round < sizes.size(); ++round) {
        SCOPED_TRACE(round);
        // One record leaves and a fresh one (no labels) joins at the front.
        if (!records.empty())
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(round % records.size()));
        records.insert(records.begin(), std::make_unique<PPath>());
        while (records.size() < 7)
            records.push_back(std::make_unique<PPath>());
        for (std::size_t i = 0; i < records.size(); ++i) {
            PPath& path = *records[i];
            path.SetItem(&item);
            path.SetComponentName(named(i) ? "digits" : nullptr);
            const float s = sizes[round];
            path.SetMatrix(CTransMatrix(s, 0, 0, s, static_cast<float>(i), 0), false);
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            const PPath& path = *records[i];
            EXPECT_EQ(*path.GetMatrix(), CTransMatrix(sizes[round], 0, 0, sizes[round], static_cast<float>(i), 0));
            if (named(i))
                EXPECT_STREQ(path.GetComponentName(), "digits");
            else
                EXPECT_EQ(path.GetComponentName(), nullptr);
        }
    }
    // Back to the plain transform: the unnamed records hold no labels any more.
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i]->SetMatrix(CTransMatrix(), false);
        EXPECT_EQ(*records[i]->GetMatrix(), CTransMatrix());
        EXPECT_EQ(records[i]->GetComponentName() != nullptr, named(i));
    }
}

// Records sized on a worker thread outlive it: what the thread kept to size
// them faster is given back when it ends, and the records keep their labels
// until they go on another thread.
TEST(PathLabels, RecordsSizedOnAThreadThatEndsKeepTheirLabels)
{
    CStandInItem item(ItemKind::GraphObject);
    std::vector<std::unique_ptr<PPath>> records;
    std::thread worker([&] {
        for (int i = 0; i < 40; ++i) {
            auto path = std::make_unique<PPath>();
            path->Init(CTransMatrix(), &item, ParamRef::Index(1), 1, 0, 0, false, false, "layer", 0, ParamRef());
            path->SetComponentName("worker");
            for (const float s : {2.0f, 3.0f, 4.0f})
                path->SetMatrix(CTransMatrix(s, 0, 0, s, static_cast<float>(i), 0), false);
            path->SetOffset(1, 2);
            records.push_back(std::move(path));
        }
    });
    worker.join();
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*records[i]->GetMatrix(), CTransMatrix(4, 0, 0, 4, static_cast<float>(i), 0));
        EXPECT_STREQ(records[i]->GetComponentName(), "worker");
        EXPECT_STREQ(records[i]->GetLayerUid(), "layer");
        EXPECT_EQ(records[i]->GetOffset(), CPointF(1, 2));
    }
    // Half go, the rest take this thread's steps.
    records.resize(records.size() / 2);
    for (auto& path : records)
        path->SetMatrix(CTransMatrix(5, 0, 0, 5, 0, 0), false);
    for (const auto& path : records) {
        EXPECT_EQ(*path->GetMatrix(), CTransMatrix(5, 0, 0, 5, 0, 0));
        EXPECT_STREQ(path->GetComponentName(), "worker");
    }
}

}  // namespace
