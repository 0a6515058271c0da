/*
 * Parses short texts of transform, parameter, projection, layer and matrix statements and checks
 * the state they leave behind. Statements change the reader's context, and an item such as LINE
 * takes the settings in force when it is read into its path record, so the order within a text
 * decides the result. Layers then reorder the path records, while the item list keeps the order of
 * reading. Transforms hold a factor of 1 as 10000, which explains the large expected numbers. The
 * layer reference test calls the reader's method directly instead of parsing.
 */
#include "core/geometry/CEllipsoid.h"
#include "core/geometry/CPlane.h"
#include "core/model/CNdYAGParameter.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"

#include <gtest/gtest.h>

#include <cstring>

using qx::test::TestReader;
using qx::test::TryParse;

namespace {

// The expected values come in the order a11, a12, a21, a22, tx, ty. The diagonal is compared
// relative to its size. The other four are often zero, where a relative comparison would reject
// tiny rounding errors, so they get a fixed tolerance.
void ExpectTransform(const CTransMatrix& m, std::array<float, 6> want)
{
    EXPECT_FLOAT_EQ(m.a11, want[0]);
    EXPECT_NEAR(m.a12, want[1], 1e-3);
    EXPECT_NEAR(m.a21, want[2], 1e-3);
    EXPECT_FLOAT_EQ(m.a22, want[3]);
    EXPECT_NEAR(m.tx, want[4], 1e-3);
    EXPECT_NEAR(m.ty, want[5], 1e-3);
}

// Parses and expects success.
void ParseOk(CParser& r)
{
    auto outcome = TryParse(r);
    // The message reads the error only when the assertion fails, which is when there is one. A
    // failure leaves just this helper; the calling test goes on with whatever the reader holds.
    ASSERT_FALSE(outcome.error) << "code " << outcome.error->code << " column " << outcome.error->column;
}

// The pen is re-expressed in the new scale so that its place in the output stays put: 10 becomes
// 5, and 5 times 20000 is the same 100000 as 10 times 10000 before.
TEST(StructureTest, ScaleKeepsThePenInPlace)
{
    TestReader r("ABS(10,10) SCALE(2,2)");
    ParseOk(r);
    const CParseContext& c = *r.GetContext();
    EXPECT_FLOAT_EQ(c.m_fStartX, 5.0f);
    EXPECT_FLOAT_EQ(c.m_fStartY, 5.0f);
    ExpectTransform(c.m_Transform, {20000, 0, 0, 20000, 0, 0});
}

TEST(StructureTest, RotateKeepsThePenInPlace)
{
    TestReader r("ABS(10,0) ROTATE(90)");
    ParseOk(r);
    const CParseContext& c = *r.GetContext();
    // The rotated pen coordinates are not checked directly. Sent through the new transform they
    // must give the old place again, 10 times 10000 on x and 0 on y.
    float x = c.m_fCurrentX, y = c.m_fCurrentY;
    c.m_Transform.TransformXY(x, y);
    EXPECT_NEAR(x, 100000.0f, 1.0f);
    EXPECT_NEAR(y, 0.0f, 1.0f);
}

struct CodeCase {
    const char* text;
    int code;
};

TEST(StructureTest, RangeErrors)
{
    // Some of these sit just outside an accepted range: PARAMETER takes 1 to 1024, and ROTATE
    // takes up to 360 degrees either way. Others show that a missing list is not the same as an
    // empty one: TRANSMATRIX without parentheses fails here, while TRANSMATRIX() is a valid reset.
    // A trailing comma is an error too, even where the value after it could have been left out
    // together with its comma.
    const CodeCase cases[] = {
        {"SCALE(0,1)", CParser::kErrBelowMinimum},
        {"SCALE(1,0.000001)", CParser::kErrBelowMinimum},
        {"ROTATE(361)", CParser::kErrAngle},
        {"ROTATE(-360.5)", CParser::kErrAngle},
        {"PARAMETER(0)", CParser::kErrBelowMinimum},
        {"PARAMETER(1025)", CParser::kErrAboveMaximum},
        {"PARAMETER(2,)", CParser::kErrArgument},
        {"PROJECT(PLANE,0,0,0,400,0,0)", CParser::kErrAngle},
        {"PROJECT(CUBE,1)", CParser::kErrKeyword},
        {"PROJECT(PLANE,0,0,0,0)", CParser::kErrArgument},
        {"FIXED_WIDTH(", CParser::kErrStray},
        {"TRANSMATRIX(1,0,0,1,0,)", CParser::kErrSecondNumber},
        {"TRANSMATRIX(1,0 0,1,0,0)", CParser::kErrComma},
        {"TRANSMATRIX", CParser::kErrArgument},
        {"REL", CParser::kErrArgument},
        {"LAYER", CParser::kErrParenthesis},
        {"LAYER(x)", CParser::kErrParenthesis},
        {"MATRIX(uid=\"m\",2000,2000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)", CParser::kErrAboveMaximum},
        {"MATRIX(2,2,0,0,0,0,0,0,0,0,0,0 0)", CParser::kErrComma},
        {"TEMPLATEPARAM(1,2,3,4,ON)", CParser::kErrComma},
        {"TEMPLATEPARAM(1,2,3,4,ON,OFF,5,6,7,1,)", CParser::kErrArgument},
        {"ZOFFSET(", CParser::kErrArgument},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        CParser r(nullptr, c.text, static_cast<int>(std::strlen(c.text)));
        auto outcome = TryParse(r);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
    }
}

TEST(StructureTest, ScaleMirrorsWithANegativeFactor)
{
    // The minimum for SCALE is on the size of the factor, not its sign: 0 is refused, but -1 is
    // accepted and mirrors the axis.
    TestReader r("SCALE(-1,1)");
    ParseOk(r);
    EXPECT_FLOAT_EQ(r.GetContext()->m_Transform.a11, -10000.0f);
    // Both values lie exactly on the limit and must still be accepted.
    TestReader edge("ROTATE(-360) PARAMETER(1024)");
    ParseOk(edge);
    EXPECT_EQ(edge.GetContext()->m_Parameter.GetIndex(), 1024);
}

TEST(StructureTest, TranslateAndTransMatrixAgree)
{
    // TRANSLATE takes text units, so 1.5 becomes 15000. TRANSMATRIX takes its two offsets as they
    // are stored, and only its first four values are multiplied by 10000.
    for (const char* text : {"TRANSLATE(1.5,0)", "TRANSMATRIX(1,0,0,1,15000,0)"}) {
        SCOPED_TRACE(text);
        TestReader r(text);
        ParseOk(r);
        ExpectTransform(r.GetContext()->m_Transform, {10000, 0, 0, 10000, 15000, 0});
    }
}

TEST(StructureTest, EmptyTransMatrixResets)
{
    // The empty form resets more than the matrix: the pen and start positions return to 0, the
    // height is 10, and no last matrix remains.
    TestReader r("ABS(3,4) TRANSMATRIX(2,0,0,2,0,0) TRANSMATRIX()");
    ParseOk(r);
    const CParseContext& c = *r.GetContext();
    ExpectTransform(c.m_Transform, {10000, 0, 0, 10000, 0, 0});
    EXPECT_EQ(c.m_fCurrentX, 0.0f);
    EXPECT_EQ(c.m_fStartY, 0.0f);
    EXPECT_EQ(c.m_fHeight, 10.0f);
    EXPECT_EQ(r.GetLastMatrix(), nullptr);
}

TEST(StructureTest, GroupsComposeTheirTransforms)
{
    // The inner matrix is applied first and the group's matrix after it, so the offset of 100 is
    // doubled to 200 by the outer factor of 2. A group still open at the end of the text is no
    // error.
    TestReader r("TRANSMATRIX(2,0,0,2,0,0) GROUP TRANSMATRIX(1,0,0,1,100,0)");
    ParseOk(r);
    ExpectTransform(r.GetContext()->m_Transform, {20000, 0, 0, 20000, 200, 0});
    ASSERT_NE(r.GetContext()->m_pGroupTransform, nullptr);
    EXPECT_EQ(r.GetGroupDepth(), 1);

    // The second END_GROUP has no group to close and is accepted without effect.
    TestReader closed("TRANSMATRIX(2,0,0,2,0,0) GROUP END_GROUP END_GROUP");
    ParseOk(closed);
    EXPECT_EQ(closed.GetContext()->m_pGroupTransform, nullptr);
    TestReader bare("GROUP");  // nothing to push without a TRANSMATRIX
    ParseOk(bare);
    EXPECT_EQ(bare.GetGroupDepth(), 0);
}

TEST(StructureTest, ParameterReferences)
{
    TestReader r("PARAMETER(2,5)");
    ParseOk(r);
    EXPECT_EQ(r.GetContext()->m_Parameter.GetIndex(), 2);
    EXPECT_EQ(r.GetContext()->m_SecondParameter.GetIndex(), 5);
    EXPECT_EQ(r.GetMaxParameterIndex(), 5);
    // Leaving out the second index clears it instead of keeping the 5 from before. The maximum
    // covers both indices over the whole text, so it does not drop when a smaller reference
    // follows.
    TestReader one("PARAMETER(2,5) PARAMETER(3)");
    ParseOk(one);
    EXPECT_TRUE(one.GetContext()->m_SecondParameter.IsNone());
    EXPECT_EQ(one.GetMaxParameterIndex(), 5);
}

TEST(StructureTest, ZOffsetTruncatesTowardZero)
{
    // The used mark is set by a value that is not zero after truncation: 0.5 becomes 0 and leaves
    // it unset. Once set it stays, even when a bare ZOFFSET puts the offset back to 0.
    struct Case {
        const char* text;
        int z;
        int used;
    } cases[] = {{"ZOFFSET(2.9)", 2, 1}, {"ZOFFSET(-2.9)", -2, 1}, {"ZOFFSET(4) ZOFFSET", 0, 1},
                 {"ZOFFSET(0.5)", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        ParseOk(r);
        EXPECT_EQ(r.GetContext()->m_iZOffset, c.z);
        EXPECT_EQ(r.IsZOffsetUsed(), c.used);
    }
}

TEST(StructureTest, YagStatementsListTheirParameters)
{
    // Each statement appends its own entry, even when the kind repeats, and the context points at
    // the newest one. The list owns the objects; the context only refers to them.
    TestReader r("YAGSPEED(100) YAGSPEED(200) YAGFREQUENCY(20000)");
    ParseOk(r);
    auto* list = r.GetLaserParameterList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 3u);
    auto* second = dynamic_cast<CNdYAGParameter*>((*list)[1].get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetValueKind(), CNdYAGParameter::kKindSpeed);
    EXPECT_EQ(dynamic_cast<CNdYAGParameter*>((*list)[2].get())->GetValueKind(), CNdYAGParameter::kKindFrequency);
    EXPECT_EQ(r.GetContext()->m_Parameter.GetObject(), (*list)[2].get());

    TestReader two("YAGSPEED(100) YAGSPEED(200)");
    // Two of the same kind show that the current parameter moves to the second entry and does not
    // stay with the first speed.
    ParseOk(two);
    EXPECT_EQ(two.GetContext()->m_Parameter.GetObject(), (*two.GetLaserParameterList())[1].get());
}

// The projection maps points as a reference projection made with the expected values.
void ExpectSameProjection(const PProjection* got, const PProjection& want)
{
    ASSERT_NE(got, nullptr);
    for (CPointF p : {CPointF{0, 0}, CPointF{30000, 0}, CPointF{-20000, 45000}}) {
        // Project changes the point it is given, so both projections need their own copy of the
        // same input.
        CPointF a = p, b = p;
        got->Project(a);
        want.Project(b);
        EXPECT_NEAR(a.x, b.x, 0.5f);
        EXPECT_NEAR(a.y, b.y, 0.5f);
    }
}

TEST(StructureTest, ProjectScalesBySettings)
{
    // Lengths are scaled like coordinates, which turns a radius of 10 into 100000.
    TestReader r("PROJECT(SPHERE,0,0,0,10,10,10,0,0,0)");
    ParseOk(r);
    const PProjection* got = r.GetContext()->m_Projection.Get();
    ASSERT_NE(dynamic_cast<const CEllipsoid*>(got), nullptr);
    CEllipsoid want;
    want.Set(CPoint3F{0, 0, 0}, CPoint3F{100000, 100000, 100000}, CPoint3F{0, 0, 0});
    ExpectSameProjection(got, want);

    // The scale in force counts as well: x of 1 gives 20000, and z of 3 gives 60000 with its sign
    // turned. Angles are not scaled but converted from degrees to radians.
    TestReader plane("SCALE(2,2) PROJECT(PLANE,1,0,3,0,0,90)");
    ParseOk(plane);
    ASSERT_NE(dynamic_cast<const CPlane*>(plane.GetContext()->m_Projection.Get()), nullptr);
    CPlane wantPlane;
    wantPlane.Set(CPoint3F{20000, 0, -60000}, CPoint3F{0, 0, 90 * 0.017453292f});
    ExpectSameProjection(plane.GetContext()->m_Projection.Get(), wantPlane);

    // PROJECT without arguments removes the projection set before it.
    TestReader none("PROJECT(SPHERE,0,0,0,10,10,10,0,0,0) PROJECT");
    ParseOk(none);
    EXPECT_EQ(none.GetContext()->m_Projection.Get(), nullptr);
}

TEST(StructureTest, TemplateParamExtras)
{
    // The twelve arguments are four box values, two flags, two float values, an int value, the
    // unit and the two extras. The indices checked below count from 0 within their own group, so
    // the 4 in the box is at index 3.
    TestReader r("TEMPLATEPARAM(1,2,3,4,ON,OFF,5,6,7,1,3,4)");
    ParseOk(r);
    EXPECT_EQ(r.GetTemplateParamExtra1(), 3);
    EXPECT_EQ(r.GetTemplateParamExtra2(), 4);
    const qx::TemplateParams& p = r.GetContext()->m_TemplateParams;
    EXPECT_EQ(p.m_fBox[3], 4.0f);
    EXPECT_EQ(p.m_bFlags[0], 1);
    EXPECT_EQ(p.m_bFlags[1], 0);
    EXPECT_EQ(p.m_fValues[1], 6.0f);
    EXPECT_EQ(p.m_iValue, 7);
    EXPECT_EQ(p.m_iUnit, 1);

    // The list may end after the flags. The extras are then 1 and 0, and a statement with no list
    // at all leaves the defaults checked last.
    TestReader shortList("TEMPLATEPARAM(1,2,3,4,ON,OFF)");
    ParseOk(shortList);
    EXPECT_EQ(shortList.GetTemplateParamExtra1(), 1);
    EXPECT_EQ(shortList.GetTemplateParamExtra2(), 0);
    TestReader bare("TEMPLATEPARAM");
    ParseOk(bare);
    EXPECT_EQ(bare.GetContext()->m_TemplateParams.m_fBox[2], 1.0f);
    EXPECT_EQ(bare.GetContext()->m_TemplateParams.m_bFlags[1], 1);
}

// --- layers, cells and item records -------------------------------------------------------

TEST(StructureTest, LayersOrderTheRecordsByMSeq)
{
    // Of the numbers checked here, the first after the four switches is the sequence, 2 for A and
    // 1 for B. The delay follows the two empty strings, then the repeat count, and the layer
    // number stands before the uid.
    TestReader r("LAYER(\"A\",ON,ON,ON,OFF,2,1,1,\"\",\"\",0,3,0,0,1,\"ua\") LINE() "
                 "LAYER(\"B\",ON,ON,ON,OFF,1,1,1,\"\",\"\",5,1,0,0,2,\"ub\") LINE()");
    ParseOk(r);
    auto* paths = r.GetPathList();
    auto* items = r.GetPolygroupList();
    ASSERT_NE(paths, nullptr);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(paths->size(), 4u);
    ASSERT_EQ(items->size(), 4u);
    // B (MSeq 1) first; the layer definitions are records without item.
    EXPECT_EQ((*paths)[0]->GetItem(), nullptr);
    // The item list holds A's definition, A's line, B's definition and B's line, with null for the
    // definitions. Sorting by sequence moves B's pair to the front of the path list, so path 1
    // belongs to item 3 and path 3 to item 1. Matching the two lists by index would pair the wrong
    // records.
    EXPECT_EQ((*paths)[1]->GetItem(), (*items)[3].get());
    EXPECT_EQ((*paths)[2]->GetItem(), nullptr);
    EXPECT_EQ((*paths)[3]->GetItem(), (*items)[1].get());
    EXPECT_EQ((*items)[0], nullptr);  // items keep the order of emission
    EXPECT_EQ((*items)[2], nullptr);
    const PPath& aLine = *(*paths)[3];
    EXPECT_EQ(aLine.GetRepeatCount(), 3);
    EXPECT_EQ(aLine.GetLayerSequence(), 2);
    EXPECT_STREQ(aLine.GetLayerUid(), "ua");
    EXPECT_EQ((*paths)[1]->GetLayerDelay(), 5);
    EXPECT_EQ(r.GetLayerMap().size(), 2u);
    EXPECT_EQ(r.GetLayerMap().at(1)->m_bDefined, 1);
    EXPECT_EQ(*r.GetLayerMap().at(2)->m_Name, "B");
}

TEST(StructureTest, LayerReferences)
{
    {
        // Referring to an unknown number creates the layer, enters it in the map and makes it
        // current.
        TestReader r(",L3");
        EXPECT_EQ(r.ReadLayerReference(true, true), 1);
        ASSERT_NE(r.CurrentLayer(), nullptr);
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, 3);
        EXPECT_EQ(r.CurrentLayer()->m_iMSeq, 1);
        EXPECT_EQ(r.GetLayerMap().count(3), 1u);
    }
    {
        TestReader r(",L1,L3");
        r.MakeLayer(1);
        r.ReadLayerReference(true, true);
        ASSERT_EQ(r.CurrentLayer()->m_iNumber, 1);
        // The second reference is still read and answered with 1, but the current layer stays 1
        // and layer 3 is not even created.
        EXPECT_EQ(r.ReadLayerReference(true, true), 1);
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, 1);
        EXPECT_EQ(r.GetLayerMap().count(3), 0u);
    }
    {
        // A space after the comma means this is not a layer reference. The offset must stay at 0
        // so that the comma is still there for whoever reads next.
        TestReader r(", L3");
        EXPECT_EQ(r.ReadLayerReference(true, true), 0);
        EXPECT_EQ(r.CurrentLayer(), nullptr);
        EXPECT_EQ(r.Offset(), 0);
    }
    {
        TestReader r(",L-1");
        // Minus one is the only negative number tested that survives; it is also the key under
        // which a layer defined without a number is stored.
        EXPECT_EQ(r.ReadLayerReference(true, true), 1);
        ASSERT_NE(r.CurrentLayer(), nullptr);
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, -1);
        TestReader minus(",L-4");
        minus.ReadLayerReference(true, true);
        EXPECT_EQ(minus.CurrentLayer()->m_iNumber, 4);  // the sign is ignored
    }
}

TEST(StructureTest, ItemsTakeTheContextSettings)
{
    // The first LINE comes before PROJECT and must stay without a projection, since later
    // statements do not reach back to finished records.
    TestReader r("PARAMETER(2,3) ZOFFSET(4) LINE() PROJECT(PLANE,0,0,10,0,0,0) LINE() LINE()");
    ParseOk(r);
    auto& paths = *r.GetPathList();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0]->GetParameter().GetIndex(), 2);
    EXPECT_EQ(paths[0]->GetSecondParameter().GetIndex(), 3);
    EXPECT_EQ(paths[0]->GetZOffset(), 4);
    EXPECT_EQ(paths[0]->GetMatrix()->GetProjection(), nullptr);
    const PProjection* p1 = paths[1]->GetMatrix()->GetProjection();
    const PProjection* p2 = paths[2]->GetMatrix()->GetProjection();
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    // Each record has its own projection object, distinct from the other record's and from the
    // context's. Sharing one would tie a finished item to later changes of the context.
    EXPECT_NE(p1, p2);
    EXPECT_NE(p1, r.GetContext()->m_Projection.Get());
}

TEST(StructureTest, MatrixCellsFillTheComponentMap)
{
    // The flag is stored by the running cell counter, not by the cell index. MATRIXCELL(0,3) is
    // the first cell, so its 0 lands at position 0 although its index is 3; the other three of the
    // 2 by 2 cells keep 1.
    TestReader r("MATRIX(uid=\"m1\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(0,3) LINE() MATRIX() LINE()");
    ParseOk(r);
    const auto* map = r.GetContext()->m_pComponentMap.get();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->count("m1"), 1u);
    EXPECT_EQ(map->at("m1"), (std::vector<std::int32_t>{0, 1, 1, 1}));
    auto& paths = *r.GetPathList();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_STREQ(paths[0]->GetComponentName(), "m1");
    EXPECT_EQ(paths[0]->GetCellIndex(), 3);
    EXPECT_EQ(paths[0]->GetCellCounter(), 0);
    EXPECT_EQ(paths[1]->GetComponentName(), nullptr);  // the component is closed
    EXPECT_EQ(paths[1]->GetCellIndex(), -1);
}

TEST(StructureTest, MatrixValuesAndCellSteps)
{
    // Values are counted from 1 and start after uid and name, so value 2 is the 3 and value 13 is
    // the 11.7, which is cut to 11. The four MATRIXCELL statements move the counter from 0 to 3
    // over only three cells, so the last flag is written at position 2.
    TestReader r("MATRIX(uid=\"m\",name=\"n\",1,3,1.5,2,3,4,5,6,7,8,9,10,11.7,12,13,14,15,16.9,17,4,5,6) "
                 "MATRIXCELL MATRIXCELL(0) MATRIXCELL() MATRIXCELL(1,0)");
    ParseOk(r);
    const CParseContext& c = *r.GetContext();
    EXPECT_EQ(c.GetMatrixValue(2), 3.0);
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetMatrixValue(3)), 1.5f);
    EXPECT_EQ(c.GetMatrixValue(13), 11.0);  // an int value
    EXPECT_EQ(c.GetMatrixValue(17), 15.0);
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetMatrixValue(18)), 16.9f);
    EXPECT_EQ(c.GetMatrixValue(20), 4.0);
    EXPECT_EQ(c.GetMatrixValue(22), 6.0);
    EXPECT_EQ(c.m_iCellIndex, 0);
    EXPECT_EQ(c.m_iCellCounter, 3);
    // Flags at the counter's positions, the last one clamped to the end.
    ASSERT_NE(c.m_pCellFlags, nullptr);
    EXPECT_EQ(*c.m_pCellFlags, (std::vector<std::int32_t>{1, 0, 1}));
}

TEST(StructureTest, IgnoredUidsAreReplaced)
{
    TestReader r("LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,1,\"u1\")");
    // The switch has to be set before the parse, because the uid is replaced while the layer is
    // read.
    r.ToggleIgnoreUids();
    ParseOk(r);
    const auto& uid = r.GetLayerMap().at(1)->m_Uid;
    ASSERT_TRUE(uid);
    EXPECT_NE(*uid, "u1");
    EXPECT_EQ(uid->size(), 37u);
    EXPECT_EQ((*uid)[0], 'a');
}

TEST(StructureTest, LayerWithoutNumberOrUid)
{
    // Four records come out: two layer definitions and two lines. LAYER(7) and LAYER() only select
    // a layer and add no record, and layer 7 exists in the map without counting as defined.
    TestReader r("LAYER(\"A\",ON,OFF,ON,ON,1,2,3,\"\",\"\",0,1,0,0) LAYER(\"B\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0) "
                 "LAYER(7) LINE() LAYER() LINE()");
    ParseOk(r);
    const qx::LayerRecord* b = r.GetLayerMap().at(-1);
    EXPECT_EQ(*b->m_Name, "B");  // replaces A under -1; A stays alive with its record
    // A layer that gives no uid receives a generated one, which starts with a like the replaced
    // uids above.
    ASSERT_TRUE(b->m_Uid);
    EXPECT_EQ((*b->m_Uid)[0], 'a');
    auto& paths = *r.GetPathList();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(r.GetLayerMap().at(7)->m_bDefined, 0);
    EXPECT_NE(paths[0]->GetLayerUid(), nullptr);
}

}  // namespace
