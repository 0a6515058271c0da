// Private copies of an order, and an order's time, size and reference point.
#include "tests/support/CallLogDC.h"

#include "core/barcode/CBarcodePath.h"
#include "core/graphics/paths/CCirclePath.h"
#include "core/graphics/fields/CDate.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/devices/CInfoDC.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/Database.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using qx::test::CCallLogDC;

// Gives each test a database with the tick font, the parameter set PS with parameters 1 and 2, and
// the configuration C. Orders are made outside that database and live in the test body, so they
// are destroyed before the fixture's database, which they were given a pointer to.
class OrderCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        set = new CParameterSet(&db);
        for (int i = 1; i <= 2; ++i)
            ASSERT_TRUE(set->SetParameter(set->NewParameter(), i));
        // The database owns the set from here on; the member is a plain pointer kept for
        // comparisons and must not be used after a test erases PS.
        ASSERT_TRUE(db.InsertEntry(set, "PSet", "PS"));
        ASSERT_TRUE(db.InsertEntry(new CProductConf(&db), "Product", "C"));
    }

    void AddTemplate(const char* name, const std::string& text)
    {
        auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        ASSERT_TRUE(db.InsertEntry(t, "Template", name));
    }

    // An order outside the database (so the test may delete it whenever it likes).
    std::unique_ptr<COrder> MakeOrder(const char* templ)
    {
        auto order = std::make_unique<COrder>(&db);
        order->SetTemplateName(templ);
        order->SetParameterName("PS");
        order->SetConfigName("C");
        return order;
    }

    static std::string Attribute(const PPersistent& object, const char* name)
    {
        std::string value;
        EXPECT_TRUE(object.GetAttribute(name, value)) << name;
        return value;
    }

    // Draws the order and keeps just the MoveTo and LineTo calls as text, so two orders can be
    // compared by what they mark. The result of Draw is dropped: an order that draws nothing gives
    // an empty list, which is why some tests check for that first.
    static std::vector<std::string> DrawLines(COrder& order)
    {
        CCallLogDC dc;
        order.Draw(&dc);
        std::vector<std::string> out;
        for (const auto& call : dc.Calls())
            if (call.name == "MoveTo" || call.name == "LineTo")
                out.push_back(call.text);
        return out;
    }

    std::vector<std::string> log;
    CPerDatabase db;
    CParameterSet* set = nullptr;
};

// A job that changes from piece to piece: its serial number moves on with MarkingDone.
const char* const kSerialJob = "Serial(\"1\",\"9\",1,1,zero,0,9,\"s\") LINE(0,0:1,0)";

TEST_F(OrderCopyTest, CopyNamesItsSetAndConfigurationAfterNothingInTheDatabase)
{
    AddTemplate("T", kSerialJob);
    auto live = MakeOrder("T");
    int result = -1;
    // The live order was never prepared here: CreateCopy prepares it before it copies, and result
    // tells how that went.
    std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(result, 1) << Attribute(*live, "LastError");
    EXPECT_STREQ(copy->GetParameterName(), "PSCopy");
    EXPECT_STREQ(copy->GetConfigName(), "CCopy");
    EXPECT_STREQ(copy->GetTemplateName(), "T");
    EXPECT_TRUE(copy->FindRealOrder()->IsCopy());
    EXPECT_TRUE(copy->FindRealOrder()->IsSnapshot());
    // Its own clone of the set, so the database may drop the set meanwhile.
    EXPECT_NE(copy->GetParameterSet(), nullptr);
    EXPECT_NE(copy->GetParameterSet(), set);
    EXPECT_NE(copy->GetProductConf(), live->GetProductConf());

    // Nothing in the database is called PSCopy or CCopy, yet Assign succeeds: a copy works from
    // its own clones and not from the names.
    EXPECT_EQ(copy->Assign(true, false, 0, true), 1);
    testing::internal::CaptureStdout();
    // On a copy each of these two calls prints one line. The exact text is compared, so no other
    // output may appear in between.
    copy->Update(set);
    copy->UpdatePaths(2, 0.0f, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "COrderReal::Update m_bIsCopy\nUpdatePaths m_bIsCopy\n");
    // The copy is attached to no subject, so a change of the live set cannot reach it by
    // notification.
    EXPECT_TRUE(copy->GetSubjects().empty());

    // With several parameter sets the name stays: it names the list, not a set.
    auto several = MakeOrder("T");
    several->SetMultiParameterSetMode(true);
    ASSERT_TRUE(several->AddParameterSet(set, 1, true));
    std::unique_ptr<COrder> severalCopy = several->CreateCopy(&db, result, nullptr, nullptr, false);
    EXPECT_STREQ(severalCopy->GetParameterName(), "PS");
    EXPECT_TRUE(severalCopy->IsMultiParameterSetMode());
    EXPECT_NE(severalCopy->GetParameterSetAt(0), set);
}

TEST_F(OrderCopyTest, CopyAfterAFailedPreparationKeepsTheOldJobAndTheError)
{
    AddTemplate("T", kSerialJob);
    auto live = MakeOrder("T");
    ASSERT_EQ(live->Assign(false, false, 0, true), 1);
    const std::vector<std::string> before = DrawLines(*live);
    ASSERT_FALSE(before.empty());
    // No set is called Gone, so the preparation inside CreateCopy fails: result is 0, but there is
    // still a copy, which carries the error text and the job prepared before.
    live->SetParameterName("Gone");
    int result = -1;
    std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Attribute(*copy, "LastError"), Attribute(*live, "LastError"));
    EXPECT_FALSE(Attribute(*copy, "LastError").empty());
    EXPECT_EQ(DrawLines(*copy), before);
}

TEST_F(OrderCopyTest, LiveChangesAfterTheCopyLeaveWhatItDraws)
{
    AddTemplate("T", kSerialJob);
    auto live = MakeOrder("T");
    int result = -1;
    std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, false);
    ASSERT_EQ(result, 1);
    const std::vector<std::string> first = DrawLines(*copy);
    const std::vector<std::string> liveFirst = DrawLines(*live);
    live->MarkingDone(true);  // the serial number moves on
    ASSERT_TRUE(live->SetAttribute("JobPosition", "x=50000,y=0,r=0,sx=1,sy=1"));
    // Shows that the live order did change; without this the last check would also hold for a job
    // that stayed the same.
    EXPECT_NE(DrawLines(*live), liveFirst);
    EXPECT_EQ(DrawLines(*copy), first);
}

TEST_F(OrderCopyTest, FieldsAndPathsAreCopiedByClass)
{
    AddTemplate("T", "Serial(\"1\",\"9\",1,1,zero,0,9,\"s\") Prompt(3,\"x\",\"p\") Date(dd.mm.yyyy) "
                     "Shift(\"e\",5:00,\"A\",6:00,\"B\") LINE(0,0:1,0) BC(BC39,0.5,10,1,ON,NONE,OFF,1.2,2.5,1.5) "
                     "\"AB\" RADIUS(10) RING(OUT) \"AB\" EOL IDMATRIX(ECC200,ASCII,16,16,3) \"AB\"");
    auto live = MakeOrder("T");
    int result = -1;
    std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, false);
    ASSERT_NE(copy, nullptr);
    COrderReal* from = live->FindRealOrder();
    COrderReal* to = copy->FindRealOrder();
    // Lists the class names of the items in list order, taken from typeid of the object, so
    // derived classes show. A null list gives an empty vector, and null items are left out.
    auto classes = [](const auto* list) {
        std::vector<std::string> names;
        if (list)
            for (const auto& item : *list)
                if (item)
                    names.push_back(typeid(*item).name());
        return names;
    };
    EXPECT_EQ(classes(to->GetDynamicList()), classes(from->GetDynamicList()));
    // Each field's copy keeps its uid (a prompt statement's prompt too) and its text.
    ASSERT_NE(to->GetDynamicList(), nullptr);
    ASSERT_EQ(to->GetDynamicList()->size(), from->GetDynamicList()->size());
    for (std::size_t i = 0; i < to->GetDynamicList()->size(); ++i) {
        const PDynamic& original = *(*from->GetDynamicList())[i];
        const PDynamic& copied = *(*to->GetDynamicList())[i];
        SCOPED_TRACE(typeid(original).name());
        EXPECT_NE(&copied, &original);
        ASSERT_NE(original.GetUuid(), nullptr);
        EXPECT_STREQ(copied.GetUuid(), original.GetUuid());
        EXPECT_STREQ(copied.GetValue(), original.GetValue());
    }
    const std::vector<std::string> fields = classes(from->GetDynamicList());
    const std::vector<std::string> paths = classes(from->GetDrawingPathList());
    // Makes sure the template really yields these classes; two lists lacking the same class would
    // compare equal as well.
    for (const auto* type : {&typeid(CSerial), &typeid(CPrompt), &typeid(CDate), &typeid(CShift)})
        EXPECT_NE(std::find(fields.begin(), fields.end(), type->name()), fields.end()) << type->name();
    for (const auto* type : {&typeid(CLinePath), &typeid(CBarcodePath), &typeid(CCirclePath), &typeid(CIDMatrixPath)})
        EXPECT_NE(std::find(paths.begin(), paths.end(), type->name()), paths.end()) << type->name();
    EXPECT_EQ(classes(to->GetDrawingPathList()), classes(from->GetDrawingPathList()));
    ASSERT_NE(to->GetPathList(), nullptr);
    ASSERT_EQ(to->GetPathList()->size(), from->GetPathList()->size());
    // Paths must be separate objects position by position, or freeing one order would leave the
    // other with dangling pointers.
    for (std::size_t i = 0; i < to->GetPathList()->size(); ++i)
        EXPECT_NE((*to->GetPathList())[i].get(), (*from->GetPathList())[i].get());
    // A cell map is optional; when there is one, the copy may not share it.
    if (from->GetCellMap()) {
        EXPECT_NE(to->GetCellMap(), from->GetCellMap());
    }
    // The copy keeps the uid of the template held by the live order, or an empty text when none is
    // held.
    EXPECT_EQ(to->GetTemplateId(), from->GetHeldTemplate() ? from->GetHeldTemplate()->GetUuid() : std::string());
}

TEST_F(OrderCopyTest, CopyOutlivesTheLiveOrderAndTheDatabaseEntries)
{
    AddTemplate("T", kSerialJob);
    auto live = MakeOrder("T");
    int result = -1;
    std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, false);
    const std::vector<std::string> first = DrawLines(*copy);
    live.reset();
    EXPECT_EQ(db.EraseEntry("PSet", "PS"), 1);
    EXPECT_EQ(db.EraseEntry("Product", "C"), 1);
    EXPECT_EQ(DrawLines(*copy), first);
    // Destroying the copy is part of the check: it must not touch the live order or the erased
    // entries.
    copy.reset();
}

// A laser parameter set inline by the text belongs to the template, which
// frees it when it is built again or goes: the copy draws with clones.
TEST_F(OrderCopyTest, InlineLaserParametersAreTheCopysOwn)
{
    AddTemplate("T", "YAGSPEED(100) LINE(0,0:1,0) BC(BC39,0.5,10,1,ON,NONE,OFF,1.2,2.5,1.5) \"AB\"");
    auto live = MakeOrder("T");
    int result = -1;
    std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, false);
    ASSERT_EQ(result, 1);
    COrderReal* from = live->FindRealOrder();
    COrderReal* to = copy->FindRealOrder();
    ASSERT_NE(to->GetPathList(), nullptr);
    ASSERT_EQ(to->GetPathList()->size(), from->GetPathList()->size());
    // Counts the inline parameters met, so that the check after the loop fails when the text
    // produced none.
    int objects = 0;
    for (std::size_t i = 0; i < to->GetPathList()->size(); ++i) {
        const ParamRef mine = (*to->GetPathList())[i]->GetParameter();
        const ParamRef theirs = (*from->GetPathList())[i]->GetParameter();
        ASSERT_EQ(mine.IsObject(), theirs.IsObject()) << i;
        if (mine.IsObject()) {
            ++objects;
            EXPECT_NE(mine.GetObject(), theirs.GetObject()) << i;
        }
    }
    EXPECT_GT(objects, 0);
    const std::vector<std::string> first = DrawLines(*copy);
    live.reset();
    EXPECT_EQ(db.EraseEntry("Template", "T"), 1);  // frees the template's parameters
    EXPECT_EQ(DrawLines(*copy), first);
}

// A code's hidden text (text display NONE) is laid out but never marked: after the serial
// steps, a copy of the order draws what a fresh order of the new value draws, with no
// glyph strokes left at the field's origin.
TEST_F(OrderCopyTest, HiddenCodeTextDrawsNothingAfterAStepAndACopy)
{
    const std::vector<std::string> codes = {
        "BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1)",
        "BC(BC39,0.5,10,1,ON,NONE,OFF,1.2,2.5,1.5)",
        "IDMATRIX(QR,V3,L1,M-2,1,)",
        "IDMATRIX(ECC200)",
    };
    // Counts the logged points within 1000 units of the origin on both axes. A line is split at
    // its first space, so MoveTo 50000 50000 gives x and y; a line without two numbers is skipped.
    // The content is placed at ABS(5,5), 50000 units out, so a point near 0,0 does not belong to
    // it.
    auto nearOrigin = [](const std::vector<std::string>& lines) {
        int count = 0;
        for (const std::string& line : lines) {
            long x = 0;
            long y = 0;
            const std::size_t space = line.find(' ');
            if (space == std::string::npos || std::sscanf(line.c_str() + space, "%ld %ld", &x, &y) != 2)
                continue;
            if (std::labs(x) < 1000 && std::labs(y) < 1000)  // within 0.1 mm
                ++count;
        }
        return count;
    };
    int n = 0;
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        const std::string live = "L" + std::to_string(n);
        // The live name uses n before it is raised here, so L0 and F0 belong together.
        const std::string fresh = "F" + std::to_string(n++);
        // The two templates differ only in the start value of the serial number.
        const auto text = [&code](const char* start) {
            return "ABS(5,5) " + code + " \"C \" Serial(\"" + start + "\",\"9999\",1,1,zero,0,9,\"sn\") \" X\"";
        };
        AddTemplate(live.c_str(), text("0041"));
        AddTemplate(fresh.c_str(), text("0042"));
        auto order = MakeOrder(live.c_str());
        ASSERT_EQ(order->Assign(false, false, 0, true), 1);
        // One MarkingDone steps the live order from 0041 to 0042, the value the fresh order starts
        // with, so the two drawings can be compared line by line.
        order->MarkingDone(true);
        int result = -1;
        std::unique_ptr<COrder> copy = order->CreateCopy(&db, result, nullptr, nullptr, false);
        ASSERT_EQ(result, 1);
        auto expected = MakeOrder(fresh.c_str());
        ASSERT_EQ(expected->Assign(false, false, 0, true), 1);
        const std::vector<std::string> want = DrawLines(*expected);
        ASSERT_FALSE(want.empty());
        // The reference drawing is checked as well, since a stray stroke in both orders would make
        // them equal.
        EXPECT_EQ(nearOrigin(want), 0);
        const std::vector<std::string> got = DrawLines(*copy);
        EXPECT_EQ(nearOrigin(got), 0);
        EXPECT_EQ(got, want);
    }
}

// A code left open by a TRANSMATRIX (its data given, no position between) is finished as at
// any other end: its human-readable text is marked, and a job prepared again and copied
// frees each of its records once (the text records were freed twice).
TEST_F(OrderCopyTest, ACodeLeftOpenByATransMatrixIsFinished)
{
    const std::string code = "ABS(5,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"";
    // The matrix 1,0,0,1,0,0 is the identity, so coordinates stay as they are and the drawing can
    // be compared with the one ended by the empty TRANSMATRIX().
    AddTemplate("Open", code + " TRANSMATRIX(1,0,0,1,0,0)");
    AddTemplate("Closed", code + " TRANSMATRIX()");
    auto open = MakeOrder("Open");
    ASSERT_EQ(open->Assign(false, false, 0, true), 1);
    // Preparing a second time replaces the job of the first, and the copy is taken from that
    // second job.
    ASSERT_EQ(open->Assign(true, false, 0, true), 1) << "prepared again";
    int result = -1;
    std::unique_ptr<COrder> copy = open->CreateCopy(&db, result, nullptr, nullptr, false);
    ASSERT_EQ(result, 1);
    auto closed = MakeOrder("Closed");
    ASSERT_EQ(closed->Assign(false, false, 0, true), 1);
    EXPECT_EQ(DrawLines(*open), DrawLines(*closed));
    EXPECT_EQ(DrawLines(*copy), DrawLines(*closed));
}

// --- time, size and reference point --------------------------------------------------------------

TEST_F(OrderCopyTest, JobPositionPlacesTheTemplate)
{
    struct Case {
        const char* position;
        const char* line;
        const char* first;
    };
    // In the second case the scale acts on the template's point before the shift: x is 10000 plus
    // 1 mm (10000 units) times 2, which is 30000, and y is 20000 plus 10000 times 3, which is
    // 50000.
    const std::vector<Case> cases = {
        {"x=10000,y=20000,r=0,sx=1,sy=1", "LINE(0,0:1,0)", "MoveTo 10000 20000"},
        {"x=10000,y=20000,r=0,sx=2,sy=3", "LINE(1,1:2,2)", "MoveTo 30000 50000"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const std::string name = "T" + std::to_string(n++);
        AddTemplate(name.c_str(), c.line);
        auto order = MakeOrder(name.c_str());
        ASSERT_EQ(order->Assign(false, false, 0, true), 1);
        // The position is set after Assign and shows in the next drawing without preparing again.
        ASSERT_TRUE(order->SetAttribute("JobPosition", c.position));
        const std::vector<std::string> lines = DrawLines(*order);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().substr(0, std::string(c.first).size()), c.first);
        EXPECT_EQ(order->GetWidth(), 0);
        EXPECT_EQ(order->GetHeight(), 0);
    }
}

TEST_F(OrderCopyTest, OldRecordSizeTurnsWithTheJobUntilMeasured)
{
    AddTemplate("Tpl", "LINE(0,0:1,0)");
    auto order = MakeOrder("Tpl");
    COStream base;
    // The qualified call writes only the base class part, which closes the order record put
    // together below.
    order->PPersistent::Store(base);
    // Strings carry their length in front, as in 3:Tpl. The size is stored unturned as 10000 by
    // 5000 and the 90 after it is the turn, so width and height come back swapped, 5000 by 10000.
    const std::string record = "V2:3:Tpl:2:PS:0:0:10000:5000:90:1:C:0:" + base.GetString();
    CIStream is(record);
    order->Restore(is);
    ASSERT_EQ(is.GetFailures(), 0u);
    std::int32_t time = 0, w = 0, h = 0;
    EXPECT_TRUE(order->GetTimeAndSize(time, w, h, nullptr));
    EXPECT_EQ(w, 5000);
    EXPECT_EQ(h, 10000);
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    // Measuring replaces the size from the record, so the old 5000 by 10000 must be gone
    // afterwards.
    order->MeasureBounds();
    EXPECT_TRUE(order->GetTimeAndSize(time, w, h, nullptr));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(OrderCopyTest, TimeAddsTheLayerDelays)
{
    // The 50 among the LAYER values is the delay that shows up as 50000 in the time, a factor of
    // 1000.
    AddTemplate("T", "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",50,1,0,0) LINE(0,0:1,0)");
    auto order = MakeOrder("T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    order->MeasureBounds();
    CCallLogDC dc;
    ASSERT_TRUE(order->Draw(&dc));
    std::int32_t time = 0, w = 0, h = 0;
    EXPECT_TRUE(order->GetTimeAndSize(time, w, h, nullptr));
    const auto estimate = static_cast<std::int32_t>(order->GetInfoDevice()->GetMarkingTime());
    // Without an estimate above 0 the sum below would not show that the delay is added to the
    // marking time.
    EXPECT_GT(estimate, 0);
    EXPECT_EQ(time, estimate + 50000);
}

TEST_F(OrderCopyTest, ReferencePointIsTheFirstMeasuredPoint)
{
    AddTemplate("T", "LINE(2,1:3,3) LINE(0,0:1,0)");
    auto order = MakeOrder("T");
    std::int32_t x = -1, y = -1;
    EXPECT_FALSE(order->GetReferencePoint(x, y));
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    order->MeasureBounds();
    EXPECT_TRUE(order->GetReferencePoint(x, y));
    // The first line starts at 2,1, hence 20000 and 10000. The lower corner of the bounds would be
    // 0,0 from the second line, so the two cannot be confused.
    EXPECT_EQ(x, 20000);
    EXPECT_EQ(y, 10000);
    x = y = -1;
    order->MeasureReferencePoint();
    EXPECT_TRUE(order->GetReferencePoint(x, y));
    EXPECT_EQ(x, 20000);
    EXPECT_EQ(y, 10000);

    // Measured once: a second MeasureBounds draws nothing.
    order->GetInfoDevice()->Begin();
    // The device was begun anew just before, so a mark drawn by this call would show in its count.
    order->MeasureBounds();
    EXPECT_EQ(order->GetInfoDevice()->GetMarkCount(), 0);
    int result = -1;
    std::unique_ptr<COrder> copy = order->CreateCopy(&db, result, nullptr, nullptr, false);
    copy->GetInfoDevice()->Begin();
    copy->FindRealOrder()->ComputePlacement();  // clears bounds measured
    // Even with its bounds cleared, a copy does not measure again: its info device still counts no
    // marks.
    copy->MeasureBounds();
    EXPECT_EQ(copy->GetInfoDevice()->GetMarkCount(), 0);
}

}  // namespace
