/*
 * Parses short template texts with LOGO and LOGOMCL statements against a database of small vector
 * logos and checks the records, pen position, fields and error codes that result. LogoReader runs
 * the parser and keeps the dynamic fields, while PlacedBox turns a record's matrix and item into
 * corners that can be compared. A second fixture leaves the parser out: it ties one record to one
 * CDynamicLogo by hand, names a logo with SetValue and then calls Update, because the swap happens
 * only in that later step. In both fixtures the observer count of a logo shows who is still
 * attached to it.
 */
#include "core/graphics/fields/CDynamicLogo.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/STLpIntVector.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/TestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using qx::test::TryParse;

namespace {

using qx::test::AddVectorLogo;
using qx::test::VectorLogoRecord;

// The reader the tests use: it keeps the fields it is given, so the logo
// statement's field can be looked at on its own.
class LogoReader : private qx::test::TextHolder, public CParser {
public:
    // TextHolder must stay the first base: bases are built in declaration order, and CParser is
    // handed a pointer into the held string. The this-> matters too, because the parameter of the
    // same name has already been moved from when CParser is initialised.
    LogoReader(std::string text, CPerDatabase* db)
        : TextHolder(std::move(text)), CParser(db, this->text.c_str(), static_cast<int>(this->text.size()))
    {
    }
    // Takes ownership of the field. Since the override does not pass it on, the parser's own
    // dynamic list gets nothing from this reader; a test that needs that list uses TestReader
    // instead.
    void RegisterDynamic(PDynamic* field) override { fields.emplace_back(field); }
    // Enters a layer directly, so a statement can refer to its number without a LAYER statement in
    // the text. Call it before parsing, and keep the map key equal to the record's own number.
    void MakeLayer(int number)
    {
        qx::LayerRecord* r = NewLayerRecord();
        r->m_iNumber = number;
        m_LayerMap[number] = r;
    }
    std::vector<std::unique_ptr<PDynamic>> fields;
};

// Two opposite corners as they come out of the matrix. They are not sorted, so a mirroring matrix
// would give x1 below x0.
struct Box {
    float x0, y0, x1, y1;
};

// Where the record puts its item's box, in 0.0001 mm.
Box PlacedBox(const PPath& record)
{
    // The reference point is one corner, and width and height are added to it for the opposite
    // one. Each corner is copied to locals because TransformXY works in place. Two corners
    // describe the placed box only while the matrix neither rotates nor shears, which holds for
    // the texts parsed here.
    const PPolygroup& item = *record.GetItem();
    float x0 = item.GetRefX(), y0 = item.GetRefY();
    float x1 = x0 + static_cast<float>(item.GetWidth()), y1 = y0 + static_cast<float>(item.GetHeight());
    record.GetMatrix()->TransformXY(x0, y0);
    record.GetMatrix()->TransformXY(x1, y1);
    return {x0, y0, x1, y1};
}

class LogoStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twice as wide as high, so a result shows which size was given and which was derived: a
        // width of 20 must give a height of 10.
        lg = AddVectorLogo(db, "lg", 2000, 1000);
        // With a height of 0 there is no ratio to derive a size from; the error cases rely on this
        // logo.
        AddVectorLogo(db, "flat", 2000, 0);
    }
    CPerDatabase db;
    CLogo* lg = nullptr;
};

TEST_F(LogoStatementTest, SizedFormsPlaceTheLogoAtThePen)
{
    struct Case {
        const char* text;
        Box box;
        float penX, penY;
    };
    // Sizes are in mm and boxes in 0.0001 mm, so a width of 20 becomes 200000. The pen moves on by
    // the width: from ABS(2,3) it ends at 22,3. The two-corner form ignores the pen's old place
    // and leaves it at the second x and first y, 30,10. Under SCALE(2,2) a width of 5 is placed as
    // 100000, yet the pen moves by the unscaled 5.
    const Case cases[] = {
        {"LOGO(\"lg\",20)", {0, 0, 200000, 100000}, 20, 0},
        {"LOGO(\"lg\",20,5)", {0, 0, 200000, 50000}, 20, 0},
        {"ABS(2,3) LOGO(\"lg\",20,5)", {20000, 30000, 220000, 80000}, 22, 3},
        {"ABS(0,0) LOGO(\"lg\",10,10,30,20)", {100000, 100000, 300000, 200000}, 30, 10},
        {"SCALE(2,2) LOGO(uid=\"u\",name=\"n\",\"lg\",5)", {0, 0, 100000, 50000}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogoReader r(c.text, &db);
        auto outcome = TryParse(r);
        // The streamed code is evaluated only when the assertion fails, which is just when an
        // error is there to be read.
        ASSERT_FALSE(outcome.error) << outcome.error->code;
        ASSERT_NE(r.GetPathList(), nullptr);
        ASSERT_EQ(r.GetPathList()->size(), 1u);
        const PPath& record = *r.GetPathList()->front();
        // Compares pointers: the record refers to the logo's own contours and not to a copy of
        // them.
        EXPECT_EQ(record.GetItem(), lg->GetContours());
        const Box b = PlacedBox(record);
        EXPECT_NEAR(b.x0, c.box.x0, 1.0f);
        EXPECT_NEAR(b.y0, c.box.y0, 1.0f);
        EXPECT_NEAR(b.x1, c.box.x1, 1.0f);
        EXPECT_NEAR(b.y1, c.box.y1, 1.0f);
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, c.penX);
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentY, c.penY);
        // Alone: no drawing path, and the item stays the database's.
        EXPECT_EQ(r.GetDrawingPathList(), nullptr);
        EXPECT_EQ(r.GetPolygroupList(), nullptr);
    }
}

TEST_F(LogoStatementTest, CharacterFormJoinsTheCurrentLine)
{
    // With no size given, the height comes from HEIGHT(5), 50000 units, and the 2:1 ratio makes
    // the width 100000. The pen therefore ends at 10 mm, which is also the end point of the line.
    LogoReader r("HEIGHT(5) LOGO(\"lg\")", &db);
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    ASSERT_NE(r.GetDrawingPathList(), nullptr);
    ASSERT_EQ(r.GetDrawingPathList()->size(), 1u);
    auto* line = dynamic_cast<CLinePath*>(r.GetDrawingPathList()->front().get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetRecordCount(), 1);
    const PPath& record = *line->GetPaths()->GetPtrAt<PPath>(0);
    EXPECT_EQ(record.GetItem(), lg->GetContours());
    // The em height becomes the character height, the width follows.
    const Box b = PlacedBox(record);
    EXPECT_NEAR(b.x1 - b.x0, 100000.0f, 1.0f);
    EXPECT_NEAR(b.y1 - b.y0, 50000.0f, 1.0f);
    EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, line->GetEndPoint().x);
    EXPECT_NEAR(r.GetContext()->m_fCurrentX, 10.0f, 1e-3);
    EXPECT_EQ(r.GetPolygroupList(), nullptr);
}

TEST_F(LogoStatementTest, CharacterFormClosesAnOpenCode)
{
    // The barcode is entry 0 of the drawing paths. The logo cannot join it, so a new line path has
    // to appear as entry 1, and the context must name that kind as the current one.
    LogoReader r("BC(BC39,0.5,10,1,OFF,NONE,OFF,1.2,2.5) LOGO(\"lg\")", &db);
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    ASSERT_NE(r.GetDrawingPathList(), nullptr);
    ASSERT_EQ(r.GetDrawingPathList()->size(), 2u);
    auto* line = dynamic_cast<CLinePath*>((*r.GetDrawingPathList())[1].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetRecordCount(), 1);
    EXPECT_EQ(r.GetContext()->m_iDrawingPathKind, CParseContext::kLinePath);
}

TEST_F(LogoStatementTest, TwoCornerFormReadsALayerNumber)
{
    // After the two corners a further number picks the layer. The layer has to exist before
    // TryParse, since it is looked up while the statement is read.
    LogoReader r("LOGO(\"lg\",0,0,20,10,2)", &db);
    r.MakeLayer(2);
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    ASSERT_NE(r.GetContext()->m_pLayerRecord, nullptr);
    EXPECT_EQ(r.GetContext()->m_pLayerRecord->m_iNumber, 2);
}

TEST_F(LogoStatementTest, LogosAreReferencedOnce)
{
    AddVectorLogo(db, "other", 100, 100);
    // Three statements name two logos, so the list must hold two entries and lg just once,
    // although its two uses have different sizes and are not next to each other.
    LogoReader r("LOGO(\"lg\",20) LOGO(\"other\",5) LOGO(\"lg\",5,5)", &db);
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    const std::vector<CSubject*>& referenced = *r.GetReferencedObjectList();
    ASSERT_EQ(referenced.size(), 2u);
    EXPECT_EQ(std::count(referenced.begin(), referenced.end(), lg), 1);
}

TEST_F(LogoStatementTest, Errors)
{
    struct Case {
        const char* text;
        int code;
    };
    // The codes depend on where reading stops. One more comma can change them: LOGO("lg",20,5,30)
    // gives 1 because a second corner needs its y as well, and with a trailing comma it gives 2
    // because the number after it is absent.
    const Case cases[] = {
        {"LOGO", 0},
        {"LOGO(\"nope\")", 5},
        {"LOGO(5)", 6},
        {"LOGO(\"lg\",20,)", 2},
        {"LOGO(\"lg\"", 8},
        {"LOGO(\"lg\",)", 0},
        {"LOGO(\"lg\",20,5,)", 0},
        {"LOGO(\"lg\",20,5,30)", 1},
        {"LOGO(\"lg\",20,5,30,)", 2},
        {"LOGO(\"lg\",\"dl\",)", 0},
        {"LOGO(\"lg\",20 5)", 8},
        // A logo without a height cannot be sized.
        {"LOGO(\"flat\",20)", 5},
        {"LOGO(\"flat\",20,5)", 5},
        {"LOGO(\"flat\",0,0,20,5)", 5},
        {"LOGOMCL", 0},
        {"LOGOMCL(lg)", 6},
        {"LOGOMCL(\"nope\")", 5},
        {"LOGOMCL(\"lg\"", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogoReader r(c.text, &db);
        auto outcome = TryParse(r);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // A refused statement leaves no trace: the path list is still null, not merely empty, and
        // no field was handed over, even where the field name "dl" had already been read.
        EXPECT_EQ(r.GetPathList(), nullptr);
        EXPECT_TRUE(r.fields.empty());
    }
    // Without a database no logo is found.
    LogoReader r("LOGO(\"lg\",20)", nullptr);
    auto outcome = TryParse(r);
    ASSERT_TRUE(outcome.error);
    // The same code as for an unknown name, so callers cannot tell the two cases apart by code.
    EXPECT_EQ(outcome.error->code, 5);
}

TEST_F(LogoStatementTest, DynamicNameMakesALogoField)
{
    // A second quoted string turns the logo into a field of that name. The field's value is the
    // logo's name, so its length is 2 for "lg", while the maximum length and store size are 113
    // whatever the name.
    LogoReader r("LOGO(\"lg\",\"dl\",20)", &db);
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    ASSERT_EQ(r.fields.size(), 1u);
    auto* field = dynamic_cast<CDynamicLogo*>(r.fields[0].get());
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetName(), "dl");
    EXPECT_EQ(field->GetType(), 'L');
    EXPECT_STREQ(field->GetValue(), "lg");
    EXPECT_EQ(field->GetLength(), 2);
    EXPECT_EQ(field->GetMaxLength(), 113);
    EXPECT_EQ(field->GetStoreSize(), 113);
    ASSERT_NE(field->GetPaths(), nullptr);
    ASSERT_EQ(field->GetPaths()->Count(), 1);
    // The field points at the very record in the parser's path list. That is how a later swap
    // through the field reaches what gets marked.
    EXPECT_EQ(field->GetPaths()->GetPtrAt<PPath>(0), r.GetPathList()->front().get());
    EXPECT_EQ(lg->GetObserverCount(), 1u);
}

TEST_F(LogoStatementTest, LogoFieldsOfOneNameAreOneVariable)
{
    {
        // TestReader is used because the parser's own dynamic list is examined here. Two
        // statements with one name give two field objects, each with its own placement, and each
        // observes the logo, hence the count of 2.
        qx::test::TestReader r("LOGO(\"lg\",\"dl\",20) LOGO(\"lg\",\"dl\",5)", &db);
        auto outcome = TryParse(r);
        ASSERT_FALSE(outcome.error) << outcome.error->code;
        ASSERT_NE(r.GetDynamicList(), nullptr);
        const auto& fields = *r.GetDynamicList();
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_NE(dynamic_cast<CDynamicLogo*>(fields[1].get()), nullptr);
        EXPECT_STREQ(fields[0]->GetName(), "dl");
        EXPECT_STREQ(fields[1]->GetName(), "dl");
        EXPECT_EQ(lg->GetObserverCount(), 2u);
    }
}

TEST_F(LogoStatementTest, LogoMclLeavesNoPathAndThePenInPlace)
{
    // Unlike a sized LOGO, this statement neither moves the pen from 3,4 nor leaves a drawing path
    // open, yet it still adds one record and lists the logo as referenced.
    LogoReader r("ABS(3,4) LOGOMCL(\"lg\")", &db);
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    const CParseContext& c = *r.GetContext();
    EXPECT_EQ(c.m_DrawingPath.Get(), nullptr);
    EXPECT_FLOAT_EQ(c.m_fCurrentX, 3.0f);
    EXPECT_FLOAT_EQ(c.m_fCurrentY, 4.0f);
    EXPECT_EQ(r.GetDrawingPathList(), nullptr);
    ASSERT_NE(r.GetPathList(), nullptr);
    ASSERT_EQ(r.GetPathList()->size(), 1u);
    EXPECT_EQ(r.GetPathList()->front()->GetItem(), lg->GetContours());
    EXPECT_EQ(r.GetPolygroupList(), nullptr);
    EXPECT_EQ(r.GetReferencedObjectList()->size(), 1u);
}

TEST_F(LogoStatementTest, TemplateBuildsAgainWhenItsLogoChanges)
{
    const std::string text = "LOGO(\"lg\",20)";
    // The template is given a pointer and a length, so the string is kept in a local of its own
    // that outlives it.
    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(t.Build());
    ASSERT_NE(t.GetPathList(), nullptr);
    EXPECT_EQ(lg->GetObserverCount(), 1u);
    // The logo is read again at another size and tells its observers.
    const std::string record = VectorLogoRecord(4000, 1000);
    CIStream in(record);
    // The same CLogo object is refilled, so its observers stay attached. Notify is a separate
    // step, and it is what tells the template.
    lg->ReadBody(in);
    lg->Notify();
    ::testing::internal::GetCapturedStdout();
    // The list is fetched anew because the build after the change replaces the records. The
    // statement still asks for a width of 20, so the width stays 200000, while 1000/4000 of it
    // makes the height 50000 where it was 100000 before.
    ASSERT_NE(t.GetPathList(), nullptr);
    ASSERT_EQ(t.GetPathList()->size(), 1u);
    const Box b = PlacedBox(*t.GetPathList()->front());
    EXPECT_NEAR(b.x1 - b.x0, 200000.0f, 1.0f);
    EXPECT_NEAR(b.y1 - b.y0, 50000.0f, 1.0f);
    EXPECT_EQ(t.GetPathList()->front()->GetItem(), lg->GetContours());
}

// --- the dynamic logo field ------------------------------------------------------

class DynamicLogoTest : public ::testing::Test {
protected:
    // The two logos share a height and differ by a factor of 2 in width, so a swap from a to b
    // should touch only the x scaling. The uneven matrix values make a mix-up of rows and columns
    // show.
    void SetUp() override
    {
        a = AddVectorLogo(db, "a", 100, 50);
        b = AddVectorLogo(db, "b", 200, 50);
        record.Init(CTransMatrix(2.0f, 0.5f, 0.25f, 3.0f, 7.0f, 9.0f), a->GetContours(), ParamRef::Index(1), 0, 0, 0,
                    false, false, nullptr, 0, ParamRef());
        field = std::make_unique<CDynamicLogo>(&db);
        auto list = std::make_unique<STLpIntVector>();
        // The list holds the address of the fixture's record; a swap is seen by looking at that
        // record directly.
        list->Add(&record);
        field->SetPlacement(std::move(list), nullptr, 0.0f, 0.0f);
        ASSERT_EQ(field->SetValue("a"), 1);
    }
    // Member order matters: the field is declared last and so destroyed first, while the logo it
    // must detach from and the record it points at still exist.
    CPerDatabase db;
    CLogo* a = nullptr;
    CLogo* b = nullptr;
    PPath record;
    std::unique_ptr<CDynamicLogo> field;
};

TEST_F(DynamicLogoTest, UnknownNameIsRefused)
{
    // A refused name returns 0 and changes nothing: the old value and the old observation stay, so
    // the following Update(1) has no swap to make.
    EXPECT_EQ(field->SetValue("missing"), 0);
    EXPECT_STREQ(field->GetValue(), "a");
    EXPECT_EQ(a->GetObserverCount(), 1u);
    field->Update(1);
    EXPECT_EQ(record.GetItem(), a->GetContours());
}

TEST_F(DynamicLogoTest, OnlyThePreMarkUpdateSwapsIntoTheOldBox)
{
    // SetValue alone leaves the record untouched; the other modes must not carry out the pending
    // change either.
    ASSERT_EQ(field->SetValue("b"), 1);
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        field->Update(mode);
        EXPECT_EQ(record.GetItem(), a->GetContours());
    }
    EXPECT_TRUE(field->Update(1));
    EXPECT_EQ(record.GetItem(), b->GetContours());
    const CTransMatrix& m = *record.GetMatrix();
    // The x column is multiplied by old width over new width, 100/200: a11 goes from 2 to 1 and
    // a21 from 0.25 to 0.125. The heights are equal, so a12 and a22 keep their values.
    EXPECT_FLOAT_EQ(m.a11, 1.0f);
    EXPECT_FLOAT_EQ(m.a21, 0.125f);
    EXPECT_FLOAT_EQ(m.a12, 0.5f);
    EXPECT_FLOAT_EQ(m.a22, 3.0f);
    EXPECT_FLOAT_EQ(m.tx, 7.0f);  // both logos are centred
    EXPECT_FLOAT_EQ(m.ty, 9.0f);
    // The marked size stays that of the first logo.
    float w = 200.0f, h = 50.0f, ox = 0.0f, oy = 0.0f;
    m.TransformXY(w, h);
    m.TransformXY(ox, oy);
    // Subtracting the transformed origin removes the translation: 1 * 200 + 0.5 * 50 is 225, the
    // same as 2 * 100 + 0.5 * 50 for the first logo.
    EXPECT_FLOAT_EQ(w - ox, 2.0f * 100 + 0.5f * 50);
    EXPECT_FALSE(field->IsChanged());
}

TEST_F(DynamicLogoTest, ObservesExactlyTheNamedLogo)
{
    field->SetValue("b");
    // Naming the same logo again must not attach the field twice.
    field->SetValue("b");
    EXPECT_EQ(a->GetObserverCount(), 0u);
    EXPECT_EQ(b->GetObserverCount(), 1u);
    field->Update(1);

    // Without news from the logo a pre-mark update leaves the record alone;
    // a notification from the shown logo makes it read the logo again.
    record.SetItem(a->GetContours());
    field->Update(1);
    EXPECT_EQ(record.GetItem(), a->GetContours());
    b->Notify();
    EXPECT_TRUE(field->IsChanged());
    a->Notify();  // no longer observed
    field->Update(1);
    EXPECT_EQ(record.GetItem(), b->GetContours());

    // Destroying the field has to detach it, or the logo would go on notifying an object that is
    // gone.
    field.reset();
    EXPECT_EQ(b->GetObserverCount(), 0u);
}

TEST_F(DynamicLogoTest, ItemsWithoutSizeKeepTheTransform)
{
    AddVectorLogo(db, "flat", 200, 0);
    field->SetValue("flat");
    // A scale of 50/0 cannot be formed. The item is swapped all the same, but the whole matrix
    // stays, even in x where 100/200 could have been computed.
    field->Update(1);
    EXPECT_EQ(record.GetItem(), static_cast<CLogo*>(db.GetEntry("Logo", "flat"))->GetContours());
    EXPECT_TRUE(*record.GetMatrix() == CTransMatrix(2.0f, 0.5f, 0.25f, 3.0f, 7.0f, 9.0f));
}

TEST_F(DynamicLogoTest, ReferencePointChangeMovesTheTranslation)
{
    auto bitmap = std::make_unique<CScaleBitmap>(&db);
    bitmap->SetWidth(200);
    bitmap->SetHeight(50);
    // Kept for the comparison below, since release() empties the unique_ptr when the database
    // receives the bitmap.
    CScaleBitmap* raw = bitmap.get();
    ASSERT_TRUE(db.InsertEntry(bitmap.release(), "Logo", "bmp"));
    record.SetMatrix(CTransMatrix(1.0f, 0.0f, 0.0f, 1.0f, 7.0f, 9.0f), false);
    field->SetValue("bmp");
    field->Update(1);
    EXPECT_EQ(record.GetItem(), static_cast<PPolygroup*>(raw));
    // The centred logo's centre: the new box hangs from it by half its size.
    EXPECT_FLOAT_EQ(record.GetMatrix()->tx, 0.5f * -100 + 7.0f);
    // In x the scale is 100/200 and half the new width is 100, giving -50 + 7 = -43. In y the
    // heights match, so the scale is 1 and the result is -25 + 9 = -16.
    EXPECT_FLOAT_EQ(record.GetMatrix()->ty, -25.0f + 9.0f);
}

TEST_F(DynamicLogoTest, SwapTellsTheDrawingPath)
{
    CLinePath line(0.0f, false, 10.0f, 0.0f, CPointF(), 1, CIntPair(), CTransMatrix(), 0.0f, nullptr);
    line.AddPathWithHeight(&record, 10.0f);
    line.Update(1, 0.0f, nullptr);
    ASSERT_FALSE(line.IsDirty());
    field->SetDrawingPath(&line);
    field->SetValue("b");
    // Updating the line again after the name change gives a known state, so a dirty flag seen
    // later can come only from the field's own update.
    line.Update(1, 0.0f, nullptr);
    ASSERT_FALSE(line.IsDirty());
    field->Update(1);
    EXPECT_TRUE(line.IsDirty());
}

TEST_F(DynamicLogoTest, NeverStoredAndClonedWithItsSettings)
{
    EXPECT_STREQ(static_cast<PPersistent&>(*field).GetClassName(), "DynamicLogo");
    COStream os;
    field->Store(os);
    // Nothing is written, and Restore below must likewise leave the value alone whatever the
    // stream holds.
    EXPECT_EQ(os.GetString(), "");
    const std::string text = "L:V3.2:x";
    CIStream in(text);
    field->Restore(in);
    EXPECT_STREQ(field->GetValue(), "a");

    field->SetName("dl");
    field->SetType('L');
    field->SetMaxLength(113);
    field->SetValue("b");
    auto clone = field->Clone(true);
    auto* copy = dynamic_cast<CDynamicLogo*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "dl");
    EXPECT_EQ(copy->GetType(), 'L');
    EXPECT_STREQ(copy->GetValue(), "b");
    EXPECT_EQ(copy->GetMaxLength(), 113);
    EXPECT_EQ(copy->GetPaths()->GetPtrAt<PPath>(0), &record);
    // The copy has its own list, but the entry in it is the same record, so both fields place
    // their logo through one record.
    EXPECT_NE(copy->GetPaths(), field->GetPaths());
    EXPECT_EQ(copy->GetUuid(), nullptr);
    // The cast selects the PLogo side of the object, whose result must differ between the two; the
    // call on CDynamicLogo itself gives null.
    EXPECT_NE(static_cast<PLogo&>(*copy).GetUuid(), static_cast<PLogo&>(*field).GetUuid());
    // The copy attaches itself to the logo too, next to the field it was made from.
    EXPECT_EQ(b->GetObserverCount(), 2u);
}

}  // namespace
