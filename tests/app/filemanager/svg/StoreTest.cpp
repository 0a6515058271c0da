// The logo and the job stored through the automation server's real controls on a database
// file, as the file manager binds it to the database client.
#include <gtest/gtest.h>

#include "app/filemanager/svg/CSVGImporter.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/orders/COrder.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/PathHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "tests/app/filemanager/svg/SvgTestSupport.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

class StoreTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        OpenFile();
        BindFileSide();
    }

    // The stored record of the entry through the file's database control; empty when missing.
    std::string StoredRecord(const char* category, const std::string& name)
    {
        dbclient::DbObjectDriver object(dbclient::DbObjectDriver::kProgId);
        dbclient::DatabaseControlDriver control;
        control.AttachDispatch(fileControl->Inner());
        if (!control.GetEntryW(category, name, object))
            return "";
        // The size is asked for first because Store fills a buffer the caller provides. The buffer
        // is the string's own memory, so the string must not be resized before the call returns.
        const int32_t size = object.CallLong(IActiveDbObject::GetStoreSize);
        std::string record(static_cast<std::size_t>(size), '\0');
        if (!object.CallBool(IActiveDbObject::Store,
                             {Variant(size), Variant(ByteBuffer{record.data(), record.size()})}))
            return "";
        return record;
    }

    // The bytes the object writes for itself, to compare a restored object with the record it was
    // read from.
    static std::string RecordOf(CGraphObject& object)
    {
        COStream out;
        object.Store(out);
        return out.GetString();
    }

    // The record without the persistent trailer (the server stamps the time of the insert).
    static std::string Body(const std::string& record) { return record.substr(0, record.rfind("V1.1:")); }

    // The text of the "~import" file in the temporary folder; the tests expect it to be empty when
    // no import has written one. The folder check is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value.
    static std::string ImportFile()
    {
        std::string folder;
        EXPECT_TRUE(GetTempDirectory(folder));
        return ReadAll(folder + "/~import");
    }

    // The local template's text; "<none>" without the template.
    std::string LocalText(const std::string& name)
    {
        const auto* templ = dynamic_cast<const CTemplate*>(local.GetEntry("Template", name.c_str()));
        return templ ? (templ->GetTemplateString() ? templ->GetTemplateString() : "") : "<none>";
    }
    // Null when the entry is missing or is not an order. The client's side files it under "Order",
    // while the server's category for the same job is "Job".
    const COrder* LocalOrder(const std::string& name)
    {
        return dynamic_cast<const COrder*>(local.GetEntry("Order", name.c_str()));
    }
    std::string Server(std::string_view category, const std::string& name, std::string_view property)
    {
        return ServerProperty(*fileControl, category, name, property);
    }

    // Must stay declared before m_svg, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    const std::string m_circle = "<circle cx=\"10\" cy=\"20\" r=\"5\"/>";
    const std::string m_svg = Svg(m_circle + "<polyline points=\"0,0 10,0\"/>");
};

TEST_F(StoreTest, TheLogoIsStoredAndLeftForTheTakeOver)
{
    CSVG2QXLogo logo(&Client(), "Круг");
    ASSERT_TRUE(ImportSvg(m_svg, logo).result);
    ExpectNoViolations(fileControl.Get());
    const std::vector<std::string> inserts = fileControl->Calls("InsertDbObjectW");
    ASSERT_EQ(inserts.size(), 1u);
    // The Cyrillic name must come through the call unchanged.
    EXPECT_EQ(inserts[0], "InsertDbObjectW(<object>, Logo, Круг, 1, 0, 1)");

    // The extent from the box: corner, size and reference point.
    const CGraphObject* object = logo.GetGraphObject();
    // The circle covers x 5000 to 15000 and y -25000 to -15000, the polyline x 0 to 10000 at y 0.
    // Together they span 0 to 15000 and -25000 to 0, hence a corner at (0, -25000) and a size of
    // 15000 by 25000.
    EXPECT_EQ(object->GetRefX(), 0);
    EXPECT_EQ(object->GetRefY(), -25000);
    EXPECT_EQ(object->GetWidth(), 15000);
    EXPECT_EQ(object->GetHeight(), 25000);
    // Started at 1 so that the expected x of 0 can only come from GetOrigin.
    std::int32_t x = 1, y = 1;
    object->GetOrigin(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -25000);

    // The server holds the same record, and "~import" the class name before it.
    const std::string stored = StoredRecord("Logo", "Круг");
    ASSERT_FALSE(stored.empty());
    const std::string dump = ImportFile();
    // Starts-with check: the search may match only at position 0. The three characters are cut off
    // below, since Restore reads the bare record.
    ASSERT_EQ(dump.rfind("CG:", 0), 0u);
    CGraphObject restored;
    CIStream in(std::string_view(dump).substr(3));
    restored.Restore(in);
    EXPECT_FALSE(in.fail());
    // Circle and polyline are polygons of one shape, not a shape each.
    EXPECT_EQ(restored.GetShapeCount(), 1);
    // Restoring and storing again must give the same bytes, trailer included. Against the server's
    // record only the bodies can be compared.
    EXPECT_EQ(RecordOf(restored), dump.substr(3));
    EXPECT_EQ(Body(stored), Body(dump.substr(3)));
}

TEST_F(StoreTest, ASecondRunWithAPlacementReplacesTheLogo)
{
    CSVG2QXLogo first(&Client(), "L1");
    ASSERT_TRUE(ImportSvg(m_svg, first).result);
    const std::string before = StoredRecord("Logo", "L1");
    CSVG2QXLogo second(&Client(), "L1");
    second.SetPlacement(-10, 20, 0.5f);
    ASSERT_TRUE(ImportSvg(m_svg, second).result);
    const std::string after = StoredRecord("Logo", "L1");
    EXPECT_NE(after, before);
    // The second run has overwritten "~import" too. Body cuts only at the end, so the class name
    // in front of the dump stays and has to be added to the server's record.
    EXPECT_EQ("CG:" + Body(after), Body(ImportFile()));
    EXPECT_EQ(second.GetMinY(), -2500);  // (-25 + 20) · 0.5 mm
}

TEST_F(StoreTest, WithoutADatabaseControlNothingIsStored)
{
    // Only the client loses its control. The fixture's fileControl remains, so StoredRecord can
    // still look into the database afterwards.
    Client().SetDatabaseControl(DispatchPtr());
    CSVG2QXLogo logo(&Client(), "L2");
    int error = 0;
    TempDir files;
    WriteAll(files.file("a.svg"), m_svg);
    CSVGImporter importer(files.file("a.svg"));
    EXPECT_FALSE(importer.Import(logo, error));
    // The file itself was read without trouble, so the import returns false and leaves the error
    // code alone.
    EXPECT_EQ(error, 0);
    EXPECT_EQ(StoredRecord("Logo", "L2"), "");
    EXPECT_EQ(ImportFile(), "");
}

TEST_F(StoreTest, ARefusedStoreFailsTheImport)
{
    fileControl->Refuse(IActiveDatabaseControl::InsertDbObjectW);
    CSVG2QXLogo logo(&Client(), "L3");
    EXPECT_FALSE(ImportSvg(m_svg, logo).result);
    // The refusal is lifted first so that the second import meets only the broken call.
    fileControl->Refuse(IActiveDatabaseControl::InsertDbObjectW, false);
    fileControl->Break(IActiveDatabaseControl::InsertDbObjectW);
    CSVG2QXLogo broken(&Client(), "L3");
    EXPECT_FALSE(ImportSvg(m_svg, broken).result);
    // Both imports used the name L3, so one lookup covers both failures.
    EXPECT_EQ(StoredRecord("Logo", "L3"), "");
}

// The text conversion's job: the template holds the text, the job names the start-up
// default parameter set and product configuration; nothing goes to the error stream.
TEST_F(StoreTest, TheTextBecomesAJobOfTheDefaultNames)
{
    TempDir dir;
    // One value is quoted and one is not; both must arrive without quotes.
    WriteAll(dir.file("defaults.txt"), "DEF_PARAM_NAME = \"Laser2\"\nDEF_CONF_NAME = Band\n");
    ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("defaults.txt")));

    CapturedErrors errors;
    CSVG2QXLang lang(Client(), "Zeichnung");
    // Rects only, pretty-printed: the white space between them does not stop the job.
    const std::string svg =
        "<svg>\n  <rect x=\"1\" y=\"2\" width=\"10\" height=\"5\"/>\n"
        "  <rect x=\"20\" width=\"1in\" height=\"1\" rx=\"0.5\"/>\n</svg>\n";
    ASSERT_TRUE(ImportSvg(svg, lang).result);
    // The job's text is in millimetres with y negated: 1in becomes 25.4000 and rx follows as a
    // further number. The second rect has no y, which prints as a plain 0.
    const std::string text = "Rect(1.0000,-2.0000:10.0000:-5.0000)\nRect(20.0000,0:25.4000:-1.0000:0.5000)\n";
    EXPECT_EQ(lang.GetOutput(), text);
    EXPECT_EQ(errors.text, "");
    ExpectNoViolations(fileControl.Get());

    const COrder* order = LocalOrder("Zeichnung");
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(order->GetTemplateName(), "Zeichnung");
    EXPECT_STREQ(order->GetParameterName(), "Laser2");
    EXPECT_STREQ(order->GetConfigName(), "Band");
    EXPECT_EQ(LocalText("Zeichnung"), text);
    EXPECT_EQ(Server("Job", "Zeichnung", "Parameter"), "Laser2");
    EXPECT_EQ(Server("Job", "Zeichnung", "Config"), "Band");
    EXPECT_EQ(Server("Job", "Zeichnung", "Template"), "Zeichnung");
    EXPECT_EQ(Server("Template", "Zeichnung", "TemplateString"), text);
    // LoadDefaults belongs to the class, so its effect is not tied to this test's client. The file
    // none.txt was never written, and loading it must still succeed.
    ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("none.txt")));
}

// The file manager's second run (cleared, placed) replaces the job of the first.
TEST_F(StoreTest, ASecondRunWithAPlacementReplacesTheJob)
{
    const std::string svg = Svg(m_circle);
    CSVG2QXLang lang(Client(), "Zweimal");
    ASSERT_TRUE(ImportSvg(svg, lang).result);
    // The same converter runs twice, and the check below wants the matrix at the very start of the
    // output, so the first run's text has to go.
    lang.ClearTexts();
    lang.SetPlacement(-10, 20, 0.5f);
    ASSERT_TRUE(ImportSvg(svg, lang).result);
    const std::string second = lang.GetOutput();
    // The offsets are scaled along with the drawing: -10 · 0.5 · 10000 = -50000 and 20 · 0.5 ·
    // 10000 = 100000.
    EXPECT_EQ(second.rfind("TransMatrix(0.50000,0.00000,0.00000,0.50000,-50000.00000,100000.00000)\n", 0), 0u);
    EXPECT_EQ(LocalText("Zweimal"), second);
    EXPECT_EQ(Server("Template", "Zweimal", "TemplateString"), second);
    // Each of the two runs inserts a template and a job.
    EXPECT_EQ(fileControl->Calls("InsertDbObjectW").size(), 4u);
}

TEST_F(StoreTest, WithoutADatabaseNoJobIsMade)
{
    // The client has no database now, but fileControl is untouched and can show that no insert was
    // attempted.
    Client().SetDatabase(nullptr);
    CapturedErrors errors;
    CSVG2QXLang lang(Client(), "Ohne");
    EXPECT_FALSE(ImportSvg(Svg(m_circle), lang).result);
    EXPECT_EQ(errors.text.find("Arc("), std::string::npos) << "the drawing's text printed";
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(Server("Job", "Ohne", "Template"), "<none>");
}

}  // namespace
}  // namespace qx::test
