/*
 * Covers what a CGraphObject keeps and hands on: its stored record, its copies, its list of
 * shapes, its bounds and the order in which Draw works. The stored text is the main measure of
 * equality; since the UUID is part of it, tests on separate objects cut it out or set it equal
 * first. Helpers build polygons and shapes with new and hand them over, so each call yields
 * content for a single owner. GetShapesBounds needs points from CalcShapes first, whereas
 * GetBoundingBox and Draw prepare what they need themselves.
 */
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/geometry/CTransMatrix.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/OwnFiles.h"
#include "core/persist/VectorAlloc.h"
#include "tests/support/CallLogDC.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Follows the shapes in a complete record and starts with a version of its own. Tests append it to
// handwritten records and search for its "V1.1:" to separate the object's own fields from the
// rest.
const char* const kObjectTrailer = "V1.1:124:5:12:10:5:7:";

// A closed polygon through the corners (a dot, then segments back to the start).
CGraphPolygon* Closed(const std::vector<CPointF>& pts)
{
    auto* poly = new CGraphPolygon();
    poly->AddPrimitive(new CGraphDot(pts[0]));
    // The modulo leads the last segment back to the first corner: four corners give the dot and
    // four segments, the last from pts[3] to pts[0]. The list must hold at least one point.
    for (size_t i = 0; i < pts.size(); ++i)
        poly->AddPrimitive(new CGraphVector(pts[i], pts[(i + 1) % pts.size()]));
    poly->m_bClosed = true;
    return poly;
}

CGraphPolygon* Square(float x0, float y0, float x1, float y1)
{
    return Closed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The shape takes the polygons over, so they must not be used for a second one. With the defaults
// and no polygons a shape is stored as "-1:7:0:", that is index, pen and polygon count.
CGraphShape* ObjectShape(std::vector<CGraphPolygon*> polygons, int index = -1, int pen = 7)
{
    auto* shape = new CGraphShape();
    for (auto* p : polygons)
        shape->AddPolygon(p);
    shape->m_iIndex = index;
    shape->m_iPen = pen;
    return shape;
}

std::string StoreText(CGraphObject& object)
{
    COStream os;
    object.Store(os);
    return os.GetString();
}

// An object with one shape of two polygons: a square and an open curve.
void FillSample(CGraphObject& o)
{
    auto* curve = new CGraphPolygon();
    curve->AddPrimitive(new CGraphDot(0.0f, 0.0f));
    curve->AddPrimitive(new CGraphSpline({0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}));
    curve->m_bStroke = true;
    curve->m_iPen = 3;
    // The pens, index, box and origin all have different values, so two fields swapped in Store or
    // Restore would show. The shape is appended; those already in the object stay.
    o.AddShape(ObjectShape({Square(0, 0, 5000, 5000), curve}, 2, 5));
    o.SetRefPoint(-12, 34);
    o.SetWidth(5000);
    o.SetHeight(6000);
    o.SetOrigin(-700, 800);
}

bool AnyPolygonHasPoints(const CGraphObject& o)
{
    for (int i = 0; i < o.GetShapeCount(); ++i)
        for (int j = 0; j < o.GetShape(i)->GetPolygonCount(); ++j) {
            const CGraphPolygon* p = o.GetShape(i)->GetPolygon(j);
            if (p->GetPoints() || p->GetOutlineOffset() || p->GetFillOffset())
                return true;
        }
    return false;
}

TEST(GraphObjectRecord, EmptyObjectStoresHeaderAndReadsBack)
{
    CGraphObject o;
    const std::string uuid = o.GetUuid();
    ASSERT_FALSE(uuid.empty());
    const std::string text = StoreText(o);
    // The seven zeros are reference point x and y, width, height, origin x and y, and the shape
    // count. With their colons they take 15 characters after the UUID, which is where the 15 in
    // the next check comes from.
    EXPECT_EQ(text.substr(0, text.find("V1.1:")), "V3:" + uuid + ":0:0:0:0:0:0:0:");
    EXPECT_EQ(text.find("V1.1:"), 3 + uuid.size() + 15);

    // Box and origin at their extremes come back as they were.
    o.SetRefPoint(-32768, 32767);
    o.SetWidth(-1);  // written as unsigned
    o.SetHeight(123456);
    // The lowest int32 is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    o.SetOrigin(-2147483647 - 1, 2147483647);
    const std::string full = StoreText(o);
    EXPECT_NE(full.find(":4294967295:123456:"), std::string::npos);
    CGraphObject back;
    CIStream is(full);
    back.Restore(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(back.GetRefX(), -32768);
    EXPECT_EQ(back.GetRefY(), 32767);
    EXPECT_EQ(back.GetWidth(), -1);
    EXPECT_EQ(back.GetHeight(), 123456);
    std::int32_t x = 0, y = 0;
    back.GetOrigin(x, y);
    EXPECT_EQ(x, -2147483647 - 1);
    EXPECT_EQ(y, 2147483647);
    EXPECT_EQ(back.GetShapeCount(), 0);
    EXPECT_EQ(back.GetUuid(), uuid);
    EXPECT_EQ(StoreText(back), full);
}

TEST(GraphObjectRecord, VersionsDecideUuidAndOrigin)
{
    const std::string other = "a11111111-2222-3333-4444-555555555555";
    struct Case {
        std::string record;
        bool uuidRead;
        bool originRead;
    };
    // Version 1 has neither UUID nor origin, version 2 adds the origin after the box, and version
    // 3 puts the UUID in front. Higher versions, and one with a fraction such as 3.5, are read
    // like version 3.
    const Case cases[] = {
        {"V1:5:6:70:80:0:", false, false},
        {"V2:5:6:70:80:-9:10:0:", false, true},
        {"V3:" + other + ":5:6:70:80:-9:10:0:", true, true},
        {"V4:" + other + ":5:6:70:80:-9:10:0:", true, true},
        {"V3.5:" + other + ":5:6:70:80:-9:10:0:", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CGraphObject o;
        // Values other than zero show the difference between an origin the record lacks, which
        // must stay at 11 and 12, and one that is reset.
        o.SetOrigin(11, 12);
        const std::string before = o.GetUuid();
        const std::string record = c.record + kObjectTrailer;
        CIStream is(record);
        o.Restore(is);
        EXPECT_FALSE(is.fail());
        EXPECT_TRUE(is.AtEnd());
        EXPECT_EQ(o.GetRefX(), 5);
        EXPECT_EQ(o.GetRefY(), 6);
        EXPECT_EQ(o.GetWidth(), 70);
        EXPECT_EQ(o.GetHeight(), 80);
        std::int32_t x = 0, y = 0;
        o.GetOrigin(x, y);
        EXPECT_EQ(x, c.originRead ? -9 : 11);
        EXPECT_EQ(y, c.originRead ? 10 : 12);
        EXPECT_EQ(o.GetUuid(), c.uuidRead ? other : before);
    }
}

TEST(GraphObjectRecord, ShapesRoundTripByteForByteAndReplaceOldShapes)
{
    CGraphObject o;
    FillSample(o);
    const std::string text = StoreText(o);

    CGraphObject back;
    back.AddShape(ObjectShape({Square(1, 1, 2, 2)}));
    back.AddShape(ObjectShape({Square(1, 1, 2, 2)}));
    CIStream is(text);
    back.Restore(is);
    EXPECT_FALSE(is.fail());
    ASSERT_EQ(back.GetShapeCount(), 1);
    EXPECT_EQ(back.GetShape(0)->GetPolygonCount(), 2);
    EXPECT_EQ(back.GetShape(0)->m_iIndex, 2);
    EXPECT_EQ(back.GetShape(0)->m_iPen, 5);
    EXPECT_EQ(StoreText(back), text);
}

TEST(GraphObjectRecord, CombiningMarkIsNotStored)
{
    CGraphObject o;
    FillSample(o);
    const std::string plain = StoreText(o);
    o.SetCombiningMark(true);
    EXPECT_EQ(StoreText(o), plain);

    CGraphObject back;
    // Restore has to clear the mark: the record says nothing about it, so a reused object would
    // otherwise keep the one it had before.
    back.SetCombiningMark(true);
    CIStream is(plain);
    back.Restore(is);
    EXPECT_FALSE(back.IsCombiningMark());
}

TEST(GraphObjectRecord, HostileCountsEndQuicklyAndMakeNothingFromNegatives)
{
    struct Case {
        std::string record;
        int shapes;
        bool fails;
    };
    // A count is an upper limit, and reading stops where the record ends: the second row claims
    // 2000000000 shapes but holds two, and those two are kept. A negative count makes nothing;
    // with the trailer behind it, as in the row with -5, the record even reads without failure. A
    // count that is no number makes nothing either, but is reported.
    const Case cases[] = {
        {"V3:a:0:0:0:0:0:0:2000000000:", 0, true},
        {"V3:a:0:0:0:0:0:0:2000000000:-1:7:0:-1:7:0:", 2, true},
        {"V3:a:0:0:0:0:0:0:1:-1:7:2147483647:", 1, true},
        {"V3:a:0:0:0:0:0:0:-5:" + std::string(kObjectTrailer), 0, false},
        {"V3:a:0:0:0:0:0:0:1:-1:7:-3:", 1, true},
        {"V3:a:0:0:0:0:0:0:x:" + std::string(kObjectTrailer), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto start = std::chrono::steady_clock::now();
        CGraphObject o;
        CIStream is(c.record);
        o.Restore(is);
        // Looping up to the claimed count after the data has run out would exceed this limit,
        // though the result might look the same.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(o.GetShapeCount(), c.shapes);
        for (int i = 0; i < o.GetShapeCount(); ++i)
            EXPECT_EQ(o.GetShape(i)->GetPolygonCount(), 0);
        EXPECT_EQ(is.fail() || is.GetFailures() > 0, c.fails);
    }
}

TEST(GraphObjectRecord, OwnFileIsReadFromTheDatabaseFolderAndUnsafeNamesAreRefused)
{
    qx::test::TempDir dir;
    const std::string folder = dir.file("db");
    std::filesystem::create_directory(folder);
    CPerDatabase db;
    db.SetFolder(folder);

    CGraphObject source;
    FillSample(source);
    const std::string record = StoreText(source);
    ASSERT_TRUE(qx::WriteOwnFile(folder, "logo", qx::OwnFileKind::Logo, record));
    // A valid file one folder up, reachable only through "..".
    ASSERT_TRUE(qx::WriteOwnFile(dir.path().string(), "outside", qx::OwnFileKind::Logo, record));

    // The record comes from the file that the database folder and the name lead to, not from the
    // stream. The stream is therefore empty, and the object is told not to look for the trailer in
    // it.
    auto restoreOwn = [&](const std::string& name, CGraphObject& o) {
        o.SetDatabase(&db);
        o.SetName(name);
        o.SetOwnFile(true);
        o.SetTrailerInStream(false);
        // The braces matter: with std::string_view() in their place the line would declare a
        // function.
        CIStream empty(std::string_view{});
        o.Restore(empty);
        return !empty.fail();
    };

    CGraphObject good;
    EXPECT_TRUE(restoreOwn("logo", good));
    EXPECT_EQ(good.GetShapeCount(), 1);
    EXPECT_EQ(good.GetUuid(), source.GetUuid());
    EXPECT_FALSE(good.IsOwnFile());

    // "../outside" leads to a file that exists and is valid, so its refusal must come from the
    // name itself. "missing" is an acceptable name without a file, and it ends in the same
    // exception. In both cases the object is left without shapes.
    for (const std::string name : {"../outside", "a/b", "a\\b", "..", "", "missing"}) {
        SCOPED_TRACE(name);
        CGraphObject o;
        try {
            restoreOwn(name, o);
            ADD_FAILURE() << "no exception";
        } catch (const PPersistent::Exception& e) {
            EXPECT_EQ(e.code, 1793);
            EXPECT_STREQ(e.text, "PPersistent");
        }
        EXPECT_EQ(o.GetShapeCount(), 0);
    }
}

TEST(GraphObjectRegistry, CgMakesGraphObjectsOfTheDatabase)
{
    // Has to run before CreateRegistered, which finds the class by the name "CG".
    qx::RegisterGraphObjectClass();
    CPerDatabase db;
    auto made = PPersistent::CreateRegistered("CG", &db);
    auto* object = dynamic_cast<CGraphObject*>(made.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDatabase(), &db);
    EXPECT_STREQ(object->GetClassName(), "CG");
    EXPECT_EQ(object->GetKind(), qx::ItemKind::GraphObject);
}

TEST(GraphObjectCopy, CopiesCarryBoxOriginMarkAndDeepShapes)
{
    CPerDatabase db;
    CGraphObject source(&db);
    source.SetRefPoint(3, 4);
    source.SetWidth(500);
    source.SetHeight(600);
    source.SetOrigin(7, 8);
    source.SetCombiningMark(true);

    // Without a shape list.
    CGraphObject copy(source);
    EXPECT_EQ(copy.GetDatabase(), &db);
    // The copy constructor makes a new identity, while assignment and Assign below take over the
    // UUID of the source.
    EXPECT_NE(copy.GetUuid(), source.GetUuid());
    EXPECT_EQ(copy.GetShapeCount(), 0);
    EXPECT_EQ(copy.GetRefX(), 3);
    EXPECT_EQ(copy.GetRefY(), 4);
    EXPECT_EQ(copy.GetWidth(), 500);
    EXPECT_EQ(copy.GetHeight(), 600);
    std::int32_t x = 0, y = 0;
    copy.GetOrigin(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_TRUE(copy.IsCombiningMark());

    FillSample(source);
    const std::string sourceText = StoreText(source);
    // The UUID starts at position 3, right after "V3:". Removing it lets a constructed copy be
    // compared with its source.
    auto storedWithoutUuid = [](CGraphObject& o) {
        std::string t = StoreText(o);
        return t.erase(3, o.GetUuid().size());
    };

    CGraphObject constructed(source);
    CGraphObject assigned;
    assigned.SetName("kept");
    assigned.AddShape(ObjectShape({Square(0, 0, 1, 1)}));
    assigned = source;
    CGraphObject persistent;
    persistent.Assign(source);
    source.SetName("src");

    // The source has been renamed by now and the copy has not, so equal texts also show that the
    // name is not part of the record.
    EXPECT_EQ(storedWithoutUuid(constructed), storedWithoutUuid(source));
    EXPECT_EQ(StoreText(assigned), sourceText);
    EXPECT_EQ(assigned.GetName(), "kept");
    EXPECT_EQ(StoreText(persistent), sourceText);
    EXPECT_TRUE(assigned.IsCombiningMark());

    // The copies own their shapes: moving one leaves the source as it was.
    constructed.Translate(100, 100);
    assigned.Translate(100, 100);
    persistent.Translate(100, 100);
    EXPECT_EQ(StoreText(source).substr(0, sourceText.find("V1.1:")),
              sourceText.substr(0, sourceText.find("V1.1:")));

    auto byKind = source.CopyByKind();
    ASSERT_NE(byKind, nullptr);
    // These 60 characters take in the UUID from position 3 on, so CopyByKind keeps the identity as
    // assignment does, unlike the copy constructor.
    EXPECT_EQ(StoreText(dynamic_cast<CGraphObject&>(*byKind)).substr(0, 60), sourceText.substr(0, 60));
    auto fresh = source.NewOfKind();
    EXPECT_TRUE(fresh->IsEmpty());
}

TEST(GraphObjectShapes, EmptinessAndTranslation)
{
    struct Case {
        const char* what;
        std::function<void(CGraphObject&)> fill;
        bool empty;
    };
    // An object counts as empty until some polygon holds a primitive. In the last case an empty
    // polygon comes before the one with the dot, so the search must not stop at the first polygon.
    const Case cases[] = {
        {"no shapes", [](CGraphObject&) {}, true},
        {"shape without polygons", [](CGraphObject& o) { o.AddShape(new CGraphShape()); }, true},
        {"polygon without primitives", [](CGraphObject& o) { o.AddShape(ObjectShape({new CGraphPolygon()})); }, true},
        {"a dot", [](CGraphObject& o) {
             auto* p = new CGraphPolygon();
             p->AddPrimitive(new CGraphDot(1.0f, 2.0f));
             o.AddShape(ObjectShape({new CGraphPolygon(), p}));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGraphObject o;
        c.fill(o);
        EXPECT_EQ(o.IsEmpty(), c.empty);
    }

    CGraphObject o;
    o.AddShape(ObjectShape({Square(0, 0, 100, 100)}));
    o.AddShape(ObjectShape({Square(200, 0, 300, 50)}));
    o.Translate(10, -20);
    ASSERT_TRUE(o.CalcShapes(nullptr, 10.0f, 0.0f, 0.0f));
    CPointF min, max;
    ASSERT_TRUE(o.GetShapesBounds(min, max));
    // Both shapes must have moved: the x range 0 to 300 becomes 10 to 310, and the y range 0 to
    // 100, set by the taller first square, becomes -20 to 80.
    EXPECT_EQ(min, CPointF(10, -20));
    EXPECT_EQ(max, CPointF(310, 80));
}

TEST(GraphObjectShapes, CalcShapesAndShapeBounds)
{
    CGraphObject none;
    EXPECT_FALSE(none.CalcShapes(nullptr, 10.0f, 0.0f, 0.0f));
    CPointF min(5, 5), max(5, 5);
    // Without shapes the bounds succeed and are set to zero, although CalcShapes has just failed.
    // With a shape whose points are not computed they fail instead, as the check further down
    // shows.
    EXPECT_TRUE(none.GetShapesBounds(min, max));
    EXPECT_EQ(min, CPointF(0, 0));
    EXPECT_EQ(max, CPointF(0, 0));

    CGraphObject o;
    o.AddShape(ObjectShape({Square(0, 0, 100, 100)}));
    EXPECT_FALSE(o.GetShapesBounds(min, max));  // nothing computed yet
    CTransMatrix scale;
    scale.Scale(2.0f, 3.0f);
    ASSERT_TRUE(o.CalcShapes(&scale, 10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(o.GetShapesBounds(min, max));
    EXPECT_EQ(max, CPointF(200, 300));
    o.ResetShapes();
    EXPECT_FALSE(AnyPolygonHasPoints(o));
}

// A lone shape is held in the object itself until a second shape, an origin,
// a combining mark or drawing needs more room; the shapes keep their order
// and copies see them all, whichever came first.
TEST(GraphObjectShapes, ShapesKeepTheirOrderWhateverIsSetBeside)
{
    enum Beside { Nothing, Origin, Mark, Output };
    // A capacity of 1 lets the first shape sit in the object without a block, while 4 asks for a
    // block at once. Combined with the extras and one to three shapes, this passes through each
    // way the storage can change.
    for (const int firstCapacity : {1, 4}) {
        for (const Beside beside : {Nothing, Origin, Mark, Output}) {
            for (const int count : {1, 2, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "capacity " << firstCapacity << ", beside " << beside << ", " << count << " shapes");
                CGraphObject o;
                std::vector<CGraphShape*> added;
                for (int i = 0; i < count; ++i) {
                    added.push_back(ObjectShape({Square(0, 0, 100.0f * (i + 1), 100)}));
                    added.back()->m_iPen = i + 1;
                    // The capacity matters for the first shape, which makes the list. The extras
                    // follow directly after it, while it is still alone, so that a shape held in
                    // place has to move before the second one arrives.
                    ASSERT_TRUE(o.AddShape(added.back(), i == 0 ? firstCapacity : 4));
                    if (i == 0 && beside == Origin)
                        o.SetOrigin(5, 6);
                    if (i == 0 && beside == Mark)
                        o.SetCombiningMark(true);
                    if (i == 0 && beside == Output)
                        o.BeginOutput(nullptr);
                }
                ASSERT_EQ(o.GetShapeCount(), count);
                // Comparing addresses shows that a change of storage moves the pointers and leaves
                // the shapes themselves alone. Copies own new shapes, so those are told apart by
                // pen below.
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(o.GetShape(i), added[i]);
                EXPECT_EQ(o.GetShape(count), nullptr);
                EXPECT_EQ(o.IsCombiningMark(), beside == Mark);

                CGraphObject copy(o);
                CGraphObject assigned;
                assigned = o;
                for (const CGraphObject* c : {&copy, &assigned}) {
                    ASSERT_EQ(c->GetShapeCount(), count);
                    for (int i = 0; i < count; ++i)
                        EXPECT_EQ(c->GetShape(i)->m_iPen, i + 1);
                    // Starting at -1 shows that GetOrigin writes zeros when no origin was set.
                    std::int32_t x = -1, y = -1;
                    c->GetOrigin(x, y);
                    EXPECT_EQ(x, beside == Origin ? 5 : 0);
                    EXPECT_EQ(y, beside == Origin ? 6 : 0);
                }

                o.DeleteShapes();
                EXPECT_EQ(o.GetShapeCount(), 0);
                EXPECT_FALSE(o.CalcShapes(nullptr, 10.0f, 0.0f, 0.0f));
                EXPECT_EQ(o.IsCombiningMark(), beside == Mark);
            }
        }
    }
}

// An object, shape or polygon tells a list it once made (even one left empty
// because its block was refused) from none: bounds and flattening answer as
// they always have, and deleting the content brings back the "none" answers.
TEST(GraphObjectShapes, AMadeListIsToldFromNone)
{
    // Makes each request for a vector block fail while it is in scope, then puts back the function
    // that was set before. Without the restore in the destructor, lists in later tests could not
    // grow.
    struct RefusedBlocks {
        RefusedBlocks() : previous(qx::SetVectorRealloc([](void*, std::size_t) -> void* { return nullptr; })) {}
        ~RefusedBlocks() { qx::SetVectorRealloc(previous); }
        qx::ReallocFunction previous;
    };
    auto bounds = [](CGraphObject& o) {
        float xMin = 9, xMax = 9, yMin = 9, yMax = 9;
        o.GetBoundingBox(xMin, xMax, yMin, yMax, 0.0f, true, true, nullptr);
        return std::vector<float>{xMin, xMax, yMin, yMax};
    };
    const std::vector<float> untouched{9, 9, 9, 9}, zero{0, 0, 0, 0};

    CGraphObject o;
    EXPECT_EQ(bounds(o), untouched);
    EXPECT_FALSE(o.CalcShapes(nullptr, 10.0f, 0.0f, 0.0f));
    {
        RefusedBlocks refused;
        // The call fails but leaves its mark: the list now exists with no entries. From here on
        // the bounds are written as zeros instead of left at 9, and CalcShapes succeeds with
        // nothing to do.
        EXPECT_FALSE(o.AddShape(new CGraphShape()));
    }
    EXPECT_EQ(o.GetShapeCount(), 0);
    EXPECT_EQ(bounds(o), zero);  // the list was made, empty
    EXPECT_TRUE(o.CalcShapes(nullptr, 10.0f, 0.0f, 0.0f));
    o.AddShape(ObjectShape({Square(0, 0, 100, 200)}));
    ASSERT_EQ(o.GetShapeCount(), 1);
    EXPECT_EQ(bounds(o), (std::vector<float>{0, 100, 0, 200}));
    o.DeleteShapes();
    EXPECT_EQ(o.GetShapeCount(), 0);
    EXPECT_EQ(bounds(o), untouched);
    EXPECT_FALSE(o.CalcShapes(nullptr, 10.0f, 0.0f, 0.0f));

    CGraphPolygon polygon;
    const CTransMatrix identity;
    // A new polygon has no list and cannot be flattened, which other tests use to make a drawing
    // fail. After the refused primitive below it has an empty list, and flattening succeeds.
    EXPECT_FALSE(polygon.Flatten(identity, 10.0f));
    {
        RefusedBlocks refused;
        EXPECT_FALSE(polygon.AddPrimitive(new CGraphDot(1.0f, 2.0f)));
    }
    EXPECT_EQ(polygon.GetPrimitiveCount(), 0);
    EXPECT_TRUE(polygon.Flatten(identity, 10.0f));
    EXPECT_TRUE(polygon.AddPrimitive(new CGraphDot(1.0f, 2.0f)));
    EXPECT_EQ(polygon.GetPrimitiveCount(), 1);
    polygon.DeletePrimitives();
    EXPECT_EQ(polygon.GetPrimitive(0), nullptr);
    EXPECT_FALSE(polygon.Flatten(identity, 10.0f));

    CGraphShape shape;
    {
        RefusedBlocks refused;
        EXPECT_FALSE(shape.AddPolygon(new CGraphPolygon()));
    }
    EXPECT_EQ(shape.GetPolygonCount(), 0);
    EXPECT_TRUE(shape.AddPolygon(Square(0, 0, 1, 1)));
    EXPECT_NE(shape.GetPolygon(0), nullptr);
    shape.DeletePolygons();
    EXPECT_EQ(shape.GetPolygon(0), nullptr);
}

// A list made for one item holds it without a block; a second item moves both
// into a block that then grows as any list does. A growth refused leaves the
// list as it was, and the object stores as one whose list was made for many.
TEST(GraphObjectShapes, AListMadeForOneTakesMoreLikeAnyOther)
{
    struct RefusedBlocks {
        RefusedBlocks() : previous(qx::SetVectorRealloc([](void*, std::size_t) -> void* { return nullptr; })) {}
        ~RefusedBlocks() { qx::SetVectorRealloc(previous); }
        qx::ReallocFunction previous;
    };
    // Position, height and index all depend on i, so a lost or misplaced shape changes the stored
    // text. Shape 3, for example, spans x from 30 to 31, is 4 high and has index 3.
    auto shapeAt = [](int i) { return ObjectShape({Square(i * 10.0f, 0, i * 10.0f + 1, 1 + i)}, i); };
    CGraphObject o, many;
    std::vector<CGraphShape*> added;
    for (int i = 0; i < 20; ++i) {
        CGraphShape* shape = shapeAt(i);
        if (i == 0) {
            // The shape was built before this guard, as its own lists need blocks. Adding it
            // succeeds without one because a list made for one item holds it in place.
            RefusedBlocks refused;
            ASSERT_TRUE(o.AddShape(shape, 1));
        } else {
            ASSERT_TRUE(o.AddShape(shape));
        }
        added.push_back(shape);
        ASSERT_TRUE(many.AddShape(shapeAt(i)));
        // The extra shape needs growth after the first and second shapes and is refused. The third
        // shape makes the block grow beyond three, so at i = 2 the extra fits without a new block.
        // It is then added to the other object too, to keep both alike.
        if (i <= 2) {
            // Full at one (in place) and at two (a block of two); room at three.
            CGraphShape* extra = shapeAt(i);
            bool taken = false;
            {
                RefusedBlocks refused;
                taken = o.AddShape(extra);
            }
            EXPECT_EQ(taken, i == 2) << i;
            if (taken) {
                added.push_back(extra);
                ASSERT_TRUE(many.AddShape(shapeAt(i)));
            }
        }
        ASSERT_EQ(o.GetShapeCount(), static_cast<int>(added.size()));
        for (int k = 0; k < o.GetShapeCount(); ++k)
            ASSERT_EQ(o.GetShape(k), added[static_cast<std::size_t>(k)]) << i << ' ' << k;
    }
    EXPECT_EQ(o.GetShape(o.GetShapeCount()), nullptr);
    // Both objects were given their own UUID, which would make the texts differ.
    many.SetUuid(o.GetUuid());
    EXPECT_EQ(StoreText(o), StoreText(many));
    CGraphObject copy(o);
    copy.SetUuid(o.GetUuid());
    EXPECT_EQ(StoreText(copy), StoreText(o));

    o.DeleteShapes();
    EXPECT_EQ(o.GetShapeCount(), 0);
    EXPECT_EQ(o.GetShape(0), nullptr);
    {
        CGraphShape* shape = shapeAt(3);
        RefusedBlocks refused;
        // After DeleteShapes the list can be made for one again, so this works without a block
        // just as it did for the new object.
        ASSERT_TRUE(o.AddShape(shape, 1));
    }
    CGraphObject one;
    ASSERT_TRUE(one.AddShape(shapeAt(3)));
    one.SetUuid(o.GetUuid());
    EXPECT_EQ(StoreText(o), StoreText(one));
    CGraphObject copyOfOne(o);
    copyOfOne.SetUuid(o.GetUuid());
    EXPECT_EQ(StoreText(copyOfOne), StoreText(o));
}

TEST(GraphObjectBounds, WantedAxesOnlyAndCurvePointsNotControlPoints)
{
    CGraphObject o;
    auto* curve = new CGraphPolygon();
    curve->AddPrimitive(new CGraphDot(0.0f, 0.0f));
    curve->AddPrimitive(new CGraphSpline({0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}));
    o.AddShape(ObjectShape({curve}));

    float x0 = -1, x1 = -1, y0 = -1, y1 = -1;
    // With neither axis wanted, all four values must stay at -1; the extent calls below likewise
    // leave the other axis alone.
    o.GetBoundingBox(x0, x1, y0, y1, 0.0f, false, false, nullptr);
    EXPECT_EQ(std::vector<float>({x0, x1, y0, y1}), std::vector<float>({-1, -1, -1, -1}));

    o.GetXExtent(x0, x1, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(x0, 0.0f);
    EXPECT_FLOAT_EQ(x1, 1000.0f);
    EXPECT_EQ(y0, -1);
    EXPECT_EQ(y1, -1);

    // The curve peaks at 750, its control points lie at 1000.
    o.GetYExtent(y0, y1, 0.0f, nullptr);
    // At the middle of the curve y is 3/8 * 1000 + 3/8 * 1000 = 750. The computed points lie on
    // the curve, so they may miss the peak a little but not rise above it, hence the wide lower
    // and narrow upper tolerance.
    EXPECT_FLOAT_EQ(y0, 0.0f);
    EXPECT_NEAR(y1, 750.0f, 10.0f);
    EXPECT_LT(y1, 750.5f);

    CTransMatrix shift;
    shift.Translate(100.0f, -50.0f);
    o.GetBoundingBox(x0, x1, y0, y1, 0.0f, true, true, &shift);
    EXPECT_FLOAT_EQ(x0, 100.0f);
    EXPECT_FLOAT_EQ(x1, 1100.0f);
    EXPECT_FLOAT_EQ(y0, -50.0f);

    // Polygons that are not drawn do not count.
    CGraphObject hidden;
    auto* big = Square(-5000, -5000, 5000, 5000);
    big->m_bDrawn = false;
    hidden.AddShape(ObjectShape({big, Square(0, 0, 10, 20)}));
    hidden.GetBoundingBox(x0, x1, y0, y1, 0.0f, true, true, nullptr);
    EXPECT_EQ(std::vector<float>({x0, x1, y0, y1}), std::vector<float>({0, 10, 0, 20}));
}

// A device whose fill parameters draw outlines and a plain hatch.
struct DrawingDevice : qx::test::CCallLogDC {
    // The base class holds the address of this member, so tests can change an option after
    // construction and the next drawing sees it. A copied device would still point to the options
    // of the first.
    CDrawOptions options;
    DrawingDevice()
    {
        options.m_fLineSpace = 1000.0f;
        options.m_fEdgeDist = 0.0f;
        options.m_fCurveStep = 10.0f;
        SetDrawOptions(&options);
        Clear();
    }
};

TEST(GraphObjectDraw, SecondParameterOnlyWhenBothGivenAndDifferent)
{
    struct Case {
        const char* what;
        ParamRef p1, p2;
        bool switches;
    };
    const Case cases[] = {
        {"equal", ParamRef::Index(3), ParamRef::Index(3), false},
        {"first none", ParamRef(), ParamRef::Index(3), false},
        {"second none", ParamRef::Index(3), ParamRef(), false},
        {"different", ParamRef::Index(2), ParamRef::Index(5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGraphObject o;
        o.AddShape(ObjectShape({Square(500, 500, 10500, 10500)}));
        o.AddShape(ObjectShape({Square(20500, 500, 30500, 10500)}));
        DrawingDevice dc;
        o.Draw(&dc, nullptr, 0.0f, c.p1, c.p2);
        std::vector<std::string> order;  // "P<level>" and "M" for each run
        // Successive MoveTo calls shrink to a single "M", so the number of runs does not matter.
        // What remains is where the parameter changes fall between the strokes.
        for (const auto& call : dc.Calls()) {
            if (call.name == "SetParameter")
                order.push_back("P" + std::to_string(call.values.at(0)));
            else if (call.name == "MoveTo" && (order.empty() || order.back() != "M"))
                order.push_back("M");
        }
        // The parameters alternate shape by shape, outline then hatch, so each shape is finished
        // before the next begins. Without a switch nothing interrupts the strokes, and both shapes
        // together leave one "M".
        if (c.switches)
            EXPECT_EQ(order, (std::vector<std::string>{"P2", "M", "P5", "M", "P2", "M", "P5", "M"}));
        else
            EXPECT_EQ(order, (std::vector<std::string>{"M"}));
        EXPECT_FALSE(AnyPolygonHasPoints(o));
    }
}

TEST(GraphObjectDraw, NothingDrawnAndNothingKeptWhenPreparationFails)
{
    CGraphObject o;
    o.AddShape(ObjectShape({Square(0, 0, 1000, 1000)}));
    o.AddShape(ObjectShape({new CGraphPolygon()}));  // cannot be flattened
    DrawingDevice dc;
    o.Draw(&dc, nullptr, 0.0f, ParamRef::Index(1), ParamRef::Index(2));
    // One shape that cannot be flattened cancels the whole drawing, including the sound shape
    // before it, and no parameter is sent either. The points already computed must be gone as
    // well.
    EXPECT_TRUE(dc.Calls().empty()) << dc.Text();
    EXPECT_FALSE(AnyPolygonHasPoints(o));

    // No shape list: nothing at all.
    CGraphObject none;
    none.Draw(&dc, nullptr, 0.0f, ParamRef::Index(1), ParamRef::Index(2));
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(GraphObjectDraw, SquareHatchRunsOnTheCommonGridAlternatingDirection)
{
    CGraphObject o;
    o.AddShape(ObjectShape({Square(500, 500, 10500, 10500)}));
    DrawingDevice dc;
    // Without the outline the log holds the hatch alone: ten lines at y = 1000 to 10000, the first
    // from 500 to 10500, the second back.
    dc.options.m_bOutline = 0;
    o.Draw(&dc, nullptr, 0.0f, ParamRef(), ParamRef());
    std::vector<std::string> expected;
    for (int k = 1; k <= 10; ++k) {
        const int y = 1000 * k;
        const bool forward = k % 2 == 1;
        expected.push_back("MoveTo " + std::to_string(forward ? 500 : 10500) + " " + std::to_string(y) + " 2");
        expected.push_back("LineTo " + std::to_string(forward ? 10500 : 500) + " " + std::to_string(y));
    }
    EXPECT_EQ(dc.Lines(), expected);
    EXPECT_FALSE(AnyPolygonHasPoints(o));
}

}  // namespace
