/*
 * Checks the holder that carries one persistent object for a host: creating it by class name, its
 * properties, its record in and out of buffers, and its export to a file. Calls go straight to
 * m_pHolder, except that the buffer transfers use the dispatch numbers 7, 8 and 9 of m_driver,
 * which works on the same holder. CreateDbObject replaces the object held before, so the pointer
 * from GetObject must be fetched again after it. Expected records come from the object's own
 * Store, not from fixed bytes.
 */
#include "server/dbobject/CDbObjectHolder.h"

#include <ctime>

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "tests/server/dbobject/DbObjectFixture.h"

namespace {

using qx::Variant;

class CDbObjectHolderTest : public qx::test::DbObjectFixture {};

TEST_F(CDbObjectHolderTest, CreateDbObjectMakesTheClassOrItsAlias)
{
    // "CJob" is an alias: the object made is a COrder, yet the Classname property still answers
    // with the alias.
    ASSERT_TRUE(m_pHolder->CreateDbObject("CJob"));
    EXPECT_NE(dynamic_cast<COrder*>(m_pHolder->GetObject()), nullptr);
    EXPECT_EQ(m_pHolder->GetObject()->GetDatabase(), &Database::GetDefault());
    std::string value;
    ASSERT_TRUE(m_pHolder->GetProperty("Classname", value));
    EXPECT_EQ(value, "CJob");

    struct Row {
        const char* name;
        const char* parameterClass;
    };
    // The three special sets must arrive with one parameter of their own class. The plain set has
    // no fixed expectation, so its parameter is compared with the class the set itself reports.
    for (const Row& row : {Row{"CCO2PSet", "CCO2Parameter"}, Row{"CNdYagPSet", "CNdYAGParameter"},
                           Row{"CSimplePSet", "CSimpleParameter"}, Row{"CParameterSet", nullptr}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_pHolder->CreateDbObject(row.name));
        auto* set = dynamic_cast<CParameterSet*>(m_pHolder->GetObject());
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetCount(), 1);
        ASSERT_NE(set->GetParameter(1), nullptr);
        EXPECT_STREQ(set->GetParameter(1)->GetClassName(),
                     row.parameterClass ? row.parameterClass : set->GetParameterClass().c_str());
    }
    // An unknown class does more than fail: the set left over from the loop is dropped as well.
    EXPECT_FALSE(m_pHolder->CreateDbObject("CNope"));
    EXPECT_EQ(m_pHolder->GetObject(), nullptr);
}

TEST_F(CDbObjectHolderTest, PropertiesOfTheHolderAndTheObject)
{
    std::string value;
    // With no object held, Category can be neither set nor read, while DbPointer belongs to the
    // holder and works without one.
    EXPECT_FALSE(m_pHolder->SetProperty("Category", "Job"));
    EXPECT_FALSE(m_pHolder->GetProperty("Category", value));
    EXPECT_TRUE(m_pHolder->SetProperty("DbPointer", "TRUE"));
    EXPECT_TRUE(m_pHolder->IsDbPointer());
    EXPECT_TRUE(m_pHolder->SetProperty("DbPointer", "no"));

    ASSERT_TRUE(m_pHolder->CreateDbObject("CScaleBitmap"));
    ASSERT_TRUE(m_pHolder->GetProperty("ModificationTime", value));
    EXPECT_EQ(value, "") << "never stamped";
    struct tm stamp {};
    // struct tm counts years from 1900 and months from 0, so 124 and 5 come out as 2024 and 6. The
    // property pads nothing: minute 5 stays "5".
    stamp.tm_year = 124, stamp.tm_mon = 5, stamp.tm_mday = 12, stamp.tm_hour = 10, stamp.tm_min = 5, stamp.tm_sec = 7;
    m_pHolder->GetObject()->SetTimeStamp(stamp);
    ASSERT_TRUE(m_pHolder->GetProperty("ModificationTime", value));
    EXPECT_EQ(value, "2024:6:12:10:5:7");

    EXPECT_TRUE(m_pHolder->SetProperty("HasChanged", "True"));
    ASSERT_TRUE(m_pHolder->GetProperty("HasChanged", value));
    EXPECT_EQ(value, "true");
    EXPECT_TRUE(m_pHolder->SetProperty("Category", "Logo"));
    EXPECT_TRUE(m_pHolder->SetProperty("DbName", "Bild"));
    ASSERT_TRUE(m_pHolder->GetProperty("DbName", value));
    EXPECT_EQ(value, "Bild");
    EXPECT_TRUE(m_pHolder->SetProperty("Intensity", "128"));
    EXPECT_EQ(dynamic_cast<CScaleBitmap*>(m_pHolder->GetObject())->GetIntensity(), 128);
    ASSERT_TRUE(m_pHolder->GetProperty("Intensity", value));
    EXPECT_EQ(value, "128");
    EXPECT_FALSE(m_pHolder->GetProperty("NoSuchAttribute", value));

    // Turning DbPointer on releases the owned object; a borrowed one is forgotten.
    ASSERT_TRUE(m_pHolder->SetProperty("DbPointer", "true"));
    EXPECT_EQ(m_pHolder->GetObject(), nullptr);
    // Lives on the stack, so the holder must never delete it; Release may only forget the pointer,
    // and it also ends the DbPointer state.
    CScaleBitmap borrowed(&Database::GetDefault());
    m_pHolder->Borrow(&borrowed);
    m_pHolder->Release();
    EXPECT_FALSE(m_pHolder->IsDbPointer());
    m_pHolder->Borrow(&borrowed);  // the fixture's end lets it go again, undeleted
}

TEST_F(CDbObjectHolderTest, RecordsMoveThroughBuffersWholeOrNotAtAll)
{
    EXPECT_EQ(m_pHolder->GetStoreSize(), 0u);
    ASSERT_TRUE(m_pHolder->CreateDbObject("CJob"));
    ASSERT_TRUE(m_pHolder->SetProperty("Template", "Vorlage"));
    COStream os;
    m_pHolder->GetObject()->Store(os);
    const std::string record = os.GetString();
    // A host sizes its buffer by this number, so it must equal the length of what Store writes.
    const std::size_t n = m_pHolder->GetStoreSize();
    ASSERT_EQ(n, record.size());

    // Through the automation interface, as hosts call it.
    std::string buffer(n, '\0');
    EXPECT_TRUE(m_driver.CallBool(7, {Variant(int32_t(n)), Variant(qx::ByteBuffer{buffer.data(), n})}));
    EXPECT_EQ(buffer, record);
    // One byte too few is refused outright; the host does not get a truncated record.
    std::string shorter(n - 1, '\0');
    EXPECT_FALSE(m_driver.CallBool(7, {Variant(int32_t(n - 1)), Variant(qx::ByteBuffer{shorter.data(), n - 1})}));
    EXPECT_FALSE(m_driver.CallBool(7, {Variant(int32_t(n)), Variant(qx::ByteBuffer{shorter.data(), n - 1})}))
        << "a length beyond the buffer is refused";
    EXPECT_FALSE(m_driver.CallBool(7, {Variant(int32_t{0}), Variant(qx::ByteBuffer{buffer.data(), n})}));
    EXPECT_EQ(m_driver.CallLong(9), static_cast<int32_t>(n));

    // A fresh job without the "Vorlage" template, so the equal record below can only come from the
    // buffer loaded by 8.
    ASSERT_TRUE(m_pHolder->CreateDbObject("CJob"));
    std::vector<Variant> args{Variant(int32_t(n)), Variant(qx::ByteBuffer{buffer.data(), n})};
    Variant result;
    // Invoked directly, not through CallBool, because the return code is checked along with the
    // result: S_OK with true here, S_FALSE with false for the bad records below.
    EXPECT_EQ(m_driver.GetDispatch()->Invoke(8, qx::DISPATCH_METHOD, args, &result), qx::S_OK);
    EXPECT_TRUE(result.GetBool());
    COStream again;
    m_pHolder->GetObject()->Store(again);
    EXPECT_EQ(again.GetString(), record);

    std::string garbage = "garbage that is no record";
    // Taken by value because the byte buffer needs writable memory. The first case breaks off
    // halfway through a real record, the second was never one.
    for (std::string bad : {record.substr(0, n / 2), garbage}) {
        ASSERT_TRUE(m_pHolder->CreateDbObject("CJob"));
        std::vector<Variant> badArgs{Variant(int32_t(bad.size())), Variant(qx::ByteBuffer{bad.data(), bad.size()})};
        EXPECT_EQ(m_driver.GetDispatch()->Invoke(8, qx::DISPATCH_METHOD, badArgs, &result), qx::S_FALSE);
        EXPECT_FALSE(result.GetBool());
    }
}

// A graphic object's record: one line segment.
std::string GlyphRecord()
{
    CGraphObject glyph(&Database::GetDefault());
    auto* shape = new CGraphShape;
    glyph.AddShape(shape);
    auto* polygon = new CGraphPolygon;
    shape->AddPolygon(polygon);
    polygon->AddPrimitive(new CGraphVector(0, 0, 50, 100));
    COStream os;
    glyph.Store(os);
    return os.GetString();
}

TEST_F(CDbObjectHolderTest, AGlyphFromABufferEntersTheHeldFontAndIsDumped)
{
    std::string record = GlyphRecord();
    EXPECT_FALSE(m_pHolder->SetPropertyFromBuffer("Glyph:A:0:100:0", record.data(), record.size())) << "no font";
    ASSERT_TRUE(m_pHolder->CreateDbObject("CFont"));
    // A length of zero is refused even though the pointer leads to a good record.
    EXPECT_FALSE(m_pHolder->SetPropertyFromBuffer("Glyph:A:0:100:0", record.data(), 0));
    ASSERT_TRUE(m_pHolder->SetPropertyFromBuffer("Glyph:A:0:100:0", record.data(), record.size()));
    auto* font = dynamic_cast<CCFont*>(m_pHolder->GetObject());
    ASSERT_NE(font->FindElement('A'), nullptr);
    // The name carries the character and its measures: in "Glyph:A:0:100:0" the 100 becomes the
    // width of 'A'.
    EXPECT_EQ(font->GetCharWidth('A'), 100);

    COStream os;
    font->Store(os);
    // The dump holds the whole font as it is after the glyph went in, not the glyph's record
    // alone.
    EXPECT_EQ(Dump(), "CFont:" + os.GetString());

    // Elsewhere than at the start, "Glyph:" names an ordinary property.
    ASSERT_TRUE(m_pHolder->CreateDbObject("CScaleBitmap"));
    // Eleven bytes are passed, but an ordinary property's text ends at the first zero byte, so
    // "77" is what arrives.
    const char text[] = "77\0ignored";
    EXPECT_TRUE(m_pHolder->SetPropertyFromBuffer("Intensity", text, sizeof text));
    EXPECT_EQ(dynamic_cast<CScaleBitmap*>(m_pHolder->GetObject())->GetIntensity(), 77);
    EXPECT_FALSE(m_pHolder->SetPropertyFromBuffer("xGlyph:A:0:100:0", text, sizeof text));
}

TEST_F(CDbObjectHolderTest, ExportNamesTheFileByClassAndCategory)
{
    EXPECT_FALSE(m_pHolder->Export(m_dir.file("none")));
    ASSERT_TRUE(m_pHolder->CreateDbObject("CJob"));
    m_pHolder->SetProperty("Category", "Job");
    m_pHolder->SetProperty("DbName", "job1");
    ASSERT_TRUE(m_pHolder->Export(m_dir.file("job1.tpl")));
    const std::string job = qx::test::ReadAll(m_dir.file("job1.tpl"));
    // The file names the real class and category, COrder and Order, although the object was made
    // as "CJob" and filed under "Job".
    EXPECT_EQ(job.rfind("COrder:", 0), 0u);
    // The name and category follow the record as a trailer; "Order:job1:" is 11 characters long.
    EXPECT_EQ(job.substr(job.size() - 11), "Order:job1:");

    ASSERT_TRUE(m_pHolder->CreateDbObject("CTemplate"));
    // A foreign ending such as ".b" is kept and ".tem" added, the right ending is left alone, and
    // a known ending of another kind is replaced whatever its case: "x.TPL" becomes "x.tem".
    for (auto [given, written] : {std::pair{"a.b", "a.b.tem"}, {"a.tem", "a.tem"}, {"x.TPL", "x.tem"}}) {
        SCOPED_TRACE(given);
        ASSERT_TRUE(m_pHolder->Export(m_dir.file(given)));
        EXPECT_FALSE(qx::test::ReadAll(m_dir.file(written)).empty());
    }
    struct Row {
        const char* className;
        const char* category;
        const char* given;
        const char* written;
    };
    // Without an ending in the given name, the kind of object decides it; the lens, with an empty
    // category, gets the general ".dbf".
    for (const Row& row : {Row{"CParameterSet", "PSet", "p", "p.par"}, Row{"CTextString", "Config", "c", "c.cf"},
                           Row{"CLens", "", "l", "l.dbf"}}) {
        SCOPED_TRACE(row.className);
        ASSERT_TRUE(m_pHolder->CreateDbObject(row.className));
        m_pHolder->SetProperty("Category", row.category);
        ASSERT_TRUE(m_pHolder->Export(m_dir.file(row.given)));
        EXPECT_FALSE(qx::test::ReadAll(m_dir.file(row.written)).empty());
    }

    // A failing export leaves the old file as it was.
    qx::test::WriteAll(m_dir.file("old.dbf"), "old content");
    // Only the folder loses its write permission, the old file does not. The export must therefore
    // fail because it cannot create a new file there, and not because the old one is locked.
    std::filesystem::permissions(m_dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool written = m_pHolder->Export(m_dir.file("old.dbf"));
    // Restored before the checks, so the folder can be cleaned up even when one of them fails.
    std::filesystem::permissions(m_dir.path(), std::filesystem::perms::owner_all);
    // Root ignores permission bits, so its export may succeed; then neither check applies.
    if (getuid() != 0) {
        EXPECT_FALSE(written);
    }
    if (!written) {
        EXPECT_EQ(qx::test::ReadAll(m_dir.file("old.dbf")), "old content");
    }
}

TEST(CDbObjectHolderTitleTest, FileTitle)
{
    // The title runs from behind the last slash or backslash to the first dot after it:
    // "My.Job.adf" gives "My", while the dot in "dir.x/name" belongs to the folder and does not
    // count.
    for (auto [path, title] : {std::pair{"/t/My.Job.adf", "My"}, {"C:\\a\\b.c", "b"}, {"plain", "plain"},
                               {"dir.x/name", "name"}, {"", ""}}) {
        EXPECT_EQ(CDbObjectHolder::FileTitle(path), title) << path;
    }
}

}  // namespace
