/*
 * Checks connections that open a database file instead of a controller, without starting the
 * simulator. Each test writes or names files in a temporary folder, connects with the type
 * "Database", "NewDatabase" or "Template", and then looks at the connection's state, the events
 * its owner got and the entries of the loaded database. The tests cover opening, refusing and
 * creating files, the refusal of content that a declared classic property rules out, and the
 * English message texts.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "server/lists/CPropertyMapList.h"
#include "tests/server/connection/ConnectionFixture.h"
#include "tests/support/TestFonts.h"

#include <filesystem>
#include <fstream>

namespace qx::test {
namespace {

// Gives each test its own folder and a fresh connection that replaces whatever the base SetUp left
// there. The folder is removed after the base TearDown has run.
class ConnectionFileTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        // A writable array, because mkdtemp puts the chosen name in place of the X characters.
        char pattern[] = "/tmp/qx-conn-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        connection = std::make_unique<CActiveConnection>(&owner);
    }
    void TearDown() override
    {
        ConnectionFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // A database file with the stroke font (or without) and a text entry.
    std::string WriteFile(const std::string& name, bool withFont)
    {
        // The checks in this helper are EXPECT and not ASSERT, since a fatal assertion returns
        // without a value and does not compile in a function that returns a string.
        CPerDatabase db;
        if (withFont) {
            EXPECT_NE(AddTickFont(db), nullptr);
        }
        auto* text = new CTextString(&db);
        text->SetText("x");
        EXPECT_TRUE(db.InsertEntry(text, "Config", "Note"));
        const std::string path = folder + "/" + name;
        std::string error;
        EXPECT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
        return path;
    }
    bool Open(const std::string& type, const std::string& path)
    {
        bool filling = false, matrix = false;
        return connection->Connect(type, path, filling, matrix);
    }
    std::string folder;
};

TEST_F(ConnectionFileTest, DatabaseFileOpensWithoutChangingTheCurrentDirectory)
{
    const std::string path = WriteFile("db.ydb", true);
    const auto cwd = std::filesystem::current_path();
    ASSERT_TRUE(Open("Database", path));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    // An open file counts as a database connection and not as a connected controller, although the
    // owner is told "Connected" in both cases.
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_TRUE(connection->IsDatabaseConnection());
    std::string value;
    ASSERT_TRUE(connection->GetProperty("OfflineDBPath", value));
    EXPECT_EQ(value, folder);
    ASSERT_TRUE(connection->GetDatabaseName(value));
    EXPECT_EQ(value, path);
    EXPECT_EQ(owner.Events(), std::vector<std::string>{"Connected"});
    EXPECT_NE(connection->GetDatabase()->GetEntry("Config", "Note"), nullptr);
    CPropertyMapList list;
    ASSERT_TRUE(connection->GetEntries("Font", list, false));
    EXPECT_EQ(list.GetCount(), 1);
    // The list still holds the font from the call above, so the count of 0 also shows that
    // GetEntries empties it first.
    ASSERT_TRUE(connection->GetEntries("Job", list, true));  // no jobs: empty and true
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(connection->Send("GetState:"));  // a file is no controller
}

TEST_F(ConnectionFileTest, UnusableFilesAreRefused)
{
    const std::string noFont = WriteFile("nofont.ydb", false);
    const std::string empty = folder + "/empty.ydb";
    std::ofstream(empty).close();
    struct Case {
        const char* type;
        std::string path;
    } cases[] = {{"Database", noFont}, {"Database", empty}, {"Database", folder + "/missing.ydb"},
                 {"NewDatabase", "new.ydb"}, {"Template", "missing.ydb"},
                 {"NewDatabase", folder + "/no-such-folder/new.ydb"}, {"Other", noFont}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.path);
        // One connection object goes through all the rows, so a refused attempt must not leave it
        // marked as a database connection for the next.
        EXPECT_FALSE(Open(c.type, c.path));
        EXPECT_FALSE(connection->IsDatabaseConnection());
    }
    EXPECT_FALSE(std::filesystem::exists("new.ydb"));  // never written beside the process
    EXPECT_FALSE(std::filesystem::exists("missing.ydb"));
    EXPECT_EQ(owner.Count("Connected"), 0);
}

// The built-in content as read back from a created file.
void ExpectDefaultContent(CPerDatabase& db)
{
    // The cast gives null for a missing entry as well as for one of another type. A failed ASSERT
    // here leaves only this helper, and the calling test runs on.
    auto* font = dynamic_cast<CCFont*>(db.GetEntry("Font", "STAND-1L"));
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->GetChangeCount(), 0);  // stamped
    // tm_year counts from 1900, so 126 means 2026 or later.
    EXPECT_GE(font->GetTimeStamp().tm_year, 126);
    EXPECT_TRUE(font->IsStrokeFont());
    ASSERT_NE(font->GetElement('A'), nullptr);
    auto* paper = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "Paper"));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->GetParameterClass(), "CNdYAGParameter");
}

TEST_F(ConnectionFileTest, NewDatabaseWritesTheBuiltInContent)
{
    const std::string path = folder + "/new.ydb";
    const auto cwd = std::filesystem::current_path();
    ASSERT_TRUE(Open("NewDatabase", path));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    EXPECT_TRUE(connection->IsDatabaseConnection());
    EXPECT_FALSE(connection->IsConnected());
    std::string value;
    ASSERT_TRUE(connection->GetProperty("OfflineDBPath", value));
    EXPECT_EQ(value, folder);
    EXPECT_EQ(owner.Events(), std::vector<std::string>{"Connected"});
    EXPECT_TRUE(std::filesystem::exists(folder + "/STAND-1L.fn.gz"));
    ExpectDefaultContent(*connection->GetDatabase());

    // A new connection has nothing loaded, so the second check sees what was written to the file
    // and not what the first one kept in memory.
    connection = std::make_unique<CActiveConnection>(&owner);
    ASSERT_TRUE(Open("Database", path));
    ExpectDefaultContent(*connection->GetDatabase());
}

TEST_F(ConnectionFileTest, TemplateCreatesAMissingFileAndOpensAnExistingOne)
{
    const std::string created = folder + "/template.ydb";
    ASSERT_TRUE(Open("Template", created));
    EXPECT_TRUE(connection->IsDatabaseConnection());
    EXPECT_TRUE(std::filesystem::exists(created));
    EXPECT_TRUE(std::filesystem::exists(folder + "/STAND-1L.fn.gz"));
    ExpectDefaultContent(*connection->GetDatabase());

    const std::string existing = WriteFile("existing.ydb", true);
    // The unchanged write time, together with the kept "Note" entry and the absent "Paper" set,
    // shows that an existing file is only read.
    const auto before = std::filesystem::last_write_time(existing);
    ASSERT_TRUE(Open("Template", existing));
    EXPECT_NE(connection->GetDatabase()->GetEntry("Config", "Note"), nullptr);
    EXPECT_EQ(connection->GetDatabase()->GetEntry("PSet", "Paper"), nullptr);  // opened, not rewritten
    EXPECT_EQ(std::filesystem::last_write_time(existing), before);
}

TEST_F(ConnectionFileTest, ClassicDeclarationsRefuseDatabasesOfTheProgressiveKind)
{
    // Filling with an outline uses the progressive filling and the new fill style; the
    // meander alone only the latter (the mark behind progressive 2-D codes).
    const std::string both = "FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,O5)";
    // Differs from the text above only by the missing last argument, O5, which is the outline.
    const std::string meander = "FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)";
    auto writeJob = [&](const std::string& name, const std::string& text) {
        CPerDatabase db;
        EXPECT_NE(AddTickFont(db), nullptr);
        auto* set = new CParameterSet(&db);
        EXPECT_TRUE(set->SetParameter(set->NewParameter(), 1));
        EXPECT_TRUE(db.InsertEntry(set, "PSet", "P1"));
        auto* conf = new CProductConf(&db);
        EXPECT_TRUE(conf->SetAttribute("Mode", "0"));
        EXPECT_TRUE(db.InsertEntry(conf, "Product", "C1"));
        EXPECT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T"));
        // The order refers to the template, parameter set and configuration by name, so these must
        // match the names they were inserted under.
        auto* order = new COrder(&db);
        order->SetTemplateName("T");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        EXPECT_TRUE(db.InsertEntry(order, "Order", "J"));
        const std::string path = folder + "/" + name;
        std::string error;
        EXPECT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
        return path;
    };
    const std::string bothPath = writeJob("both.ydb", both);
    const std::string meanderPath = writeJob("meander.ydb", meander);
    const struct {
        const char* type;
        const char* declared;  // property set before the connect, or none
        std::string path;
        // The expected result and the two flags Connect hands back. A flag is set only for the
        // declared property that caused the refusal: the outline file also uses the new fill
        // style, yet with "ClassicFilling" declared it gives filling true and matrix false. The
        // meander file opens under "ClassicFilling", as it does not use the progressive filling,
        // and with nothing declared even the outline file opens.
        bool ok, filling, matrix;
    } cases[] = {
        {"Database", "ClassicFilling", bothPath, false, true, false},
        {"Template", "ClassicFilling", bothPath, false, true, false},
        {"Database", "ClassicIDMatrix", meanderPath, false, false, true},
        {"Database", "ClassicFilling", meanderPath, true, false, false},
        {"Database", nullptr, bothPath, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.declared ? c.declared : "-") + " " + c.path);
        // A new owner for each row makes the "Connected" count start at 0. The connection is given
        // its address, so it is reset at the end of the row, before the owner goes out of scope.
        RecordingOwner rowOwner;
        connection = std::make_unique<CActiveConnection>(&rowOwner);
        if (c.declared) {
            ASSERT_TRUE(connection->SetProperty(c.declared, "1"));
        }
        // Both flags start as the opposite of what is expected, so a row passes only if Connect
        // writes them, on success as well as on refusal. In the first row filling starts false and
        // must come back true.
        bool filling = !c.filling, matrix = !c.matrix;
        EXPECT_EQ(connection->Connect(c.type, c.path, filling, matrix), c.ok);
        EXPECT_EQ(filling, c.filling);
        EXPECT_EQ(matrix, c.matrix);
        EXPECT_EQ(connection->IsDatabaseConnection(), c.ok);
        EXPECT_EQ(rowOwner.Count("Connected"), c.ok ? 1 : 0);
        connection.reset();
    }
}

TEST_F(ConnectionFileTest, MessageTextsFallBackToEnglishWithoutALanguageEntry)
{
    ASSERT_TRUE(Open("NewDatabase", folder + "/new.ydb"));
    // Makes sure the fallback is what gets tested: the built-in content must bring no language
    // entry of its own.
    ASSERT_EQ(connection->GetDatabase()->GetEntry("Config", "Language"), nullptr);
    EXPECT_EQ(connection->GetMessageText(37378, "COrder", ""), "The template could not be built.");
}

}  // namespace
}  // namespace qx::test
