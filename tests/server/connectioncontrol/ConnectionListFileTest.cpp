/*
 * Checks how a connection lists, finds, adds and removes the entries of its configuration file,
 * and what becomes of the file when it is malformed, missing, full or cannot be written. The text
 * starts with a line holding the number of entries, followed by one entry per line with its fields
 * closed by ':'. Tests write such a text, call the connection and compare the results and the
 * exact bytes left behind. No link is opened, so no controller is needed.
 */
#include "server/connection/ConnectionFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/GzFile.h"
#include "core/persist/IOInterfaces.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "server/connection/CActiveConnection.h"
#include "server/lists/CPropertyMapList.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

class ConnectionListFileTest : public ::testing::Test {
protected:
    // Only names the file and does not create it; each test writes the content it needs.
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        m_path = m_dir.file("Connections.txt");
        m_pConnection = std::make_unique<CActiveConnection>(nullptr);
        ASSERT_TRUE(m_pConnection->SetProperty("ConfigFile", m_path));
    }
    // The writer is set through a free function and not on the connection, so a failing one left
    // in place would reach the next test.
    void TearDown() override { qx::connection::SetConnectionFileWriter({}); }

    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is there for the next call.
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string Read() const { return ReadAll(m_path); }
    // The list as "Name=..,Type=..,IP=..,Port=..;" per map.
    static std::string Dump(CPropertyMapList& list)
    {
        std::string out;
        // Moves the list's own position, which is why the list is not const. A key that a map
        // lacks is left out of the text, as IP is for a COM entry.
        for (bool more = list.StepFirst(); more; more = list.Next()) {
            for (const char* key : {"Name", "Type", "IP", "Port"}) {
                std::string value;
                if (list.GetValue(key, value))
                    out += std::string(key) + "=" + value + ",";
            }
            out += ";";
        }
        return out;
    }

    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<CActiveConnection> m_pConnection;
};

TEST_F(ConnectionListFileTest, ListingAndLookup)
{
    // A names no port and gets 2233. For B the field after COM is the port. C has no address: the
    // listing skips it, but a lookup by name still finds it.
    Write("3\nA:Ethernet:127.0.0.5:\nB:COM:3:\nC:Ethernet:\n");
    CPropertyMapList list;
    ASSERT_TRUE(m_pConnection->ListConnections(list));
    EXPECT_EQ(Dump(list), "Name=A,Type=Ethernet,IP=127.0.0.5,Port=2233,;Name=B,Type=COM,Port=3,;");

    struct Row {
        std::string name;
        bool found;
        std::string type, address;
        int port;
    } rows[] = {
        {"A", true, "Ethernet", "127.0.0.5", 2233},
        {"B", true, "COM", "", 3},
        {"C", true, "Ethernet", "", -7},
        {"a", false, "", "", -7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string type, address;
        // No entry gives -7, so it shows where the port was left alone: for C, which is found
        // without one, and for "a", which is not found.
        int port = -7;
        EXPECT_EQ(m_pConnection->FindConnection(row.name, type, address, port), row.found);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(address, row.address);
        EXPECT_EQ(port, row.port);
    }
    Write("1\nA:Ethernet:127.0.0.5:4000:\n");
    std::string type, address;
    int port = 0;
    ASSERT_TRUE(m_pConnection->FindConnection("A", type, address, port));
    EXPECT_EQ(port, 4000);
    // The list still holds the two maps of the first call; listing replaces them and does not
    // append.
    ASSERT_TRUE(m_pConnection->ListConnections(list));
    EXPECT_EQ(Dump(list), "Name=A,Type=Ethernet,IP=127.0.0.5,Port=4000,;");
}

TEST_F(ConnectionListFileTest, Adding)
{
    const std::string start = "2\nA:Ethernet:127.0.0.5:\nB:COM:3:\n";
    // "after" is the whole expected file. A known name is replaced in its place, a new one is
    // appended and raises the count, and a refused one leaves the file as it was.
    struct Row {
        std::string file, name, type, address;
        int port;
        std::string after;
        bool result;
    } rows[] = {
        {start, "A", "COM", "10.1.1.1", 4, "2\nA:COM:4:\nB:COM:3:\n", true},
        {start, "D", "Ethernet", "127.0.0.9", 2300, "3\nA:Ethernet:127.0.0.5:\nB:COM:3:\nD:Ethernet:127.0.0.9:2300:\n", true},
        {start, "E", "CAN", "", 1, start, false},
        {"", "D", "COM", "", 4, "1\nD:COM:4:\n", true},
        {"2\nA:COM:1:\nA:COM:2:\n", "A", "COM", "", 5, "2\nA:COM:1:\nA:COM:5:\n", true},
        {"1\nA:COM:3\n", "A", "COM", "", 5, "1\nA:COM:3\n", true},  // no closing ':': left as it was
        {start, "X:Y", "COM", "", 1, start, false},                  // a separator in a name would split the entry
        {start, "X\nY", "COM", "", 1, start, false},
        {start, "X", "Ethernet", "1:2", 1, start, false},
    };
    // With two entries named A the last one is changed (port 2 becomes 5), whereas FindConnection
    // returns the first. Changing A to COM also drops its address, as the first row shows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " " + row.type);
        Write(row.file);
        EXPECT_EQ(m_pConnection->AddConnection(row.name, row.type, row.address, row.port), row.result);
        EXPECT_EQ(Read(), row.after);
    }
}

// Removing takes out all entries of the name, so two named A leave "0". The result does not tell
// whether the name was found: for the absent Z it is true when a blank line is dropped on the way,
// and false when nothing changes.
TEST_F(ConnectionListFileTest, RemovingAndDuplicates)
{
    struct Row {
        std::string file, name, after;
        bool result;
    } rows[] = {
        {"2\nA:COM:1:\nA:COM:2:\n", "A", "0\n", true},
        {"2\nA:COM:1:\n\nB:COM:2:\n", "Z", "2\nA:COM:1:\nB:COM:2:\n", true},
        {"1\nA:COM:1:\n", "Z", "1\nA:COM:1:\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file + " - " + row.name);
        Write(row.file);
        EXPECT_EQ(m_pConnection->RemoveConnection(row.name), row.result);
        EXPECT_EQ(Read(), row.after);
    }
    Write("2\nA:COM:1:\nA:COM:2:\n");
    std::string type, address;
    int port = 0;
    EXPECT_TRUE(m_pConnection->FindConnection("A", type, address, port));
    EXPECT_EQ(port, 1);
}

// A count of 1001 or -1 makes the file unusable even for adding, while an empty file or a count
// that is no number is treated as an empty list that can be added to. A missing file is not
// created.
TEST_F(ConnectionListFileTest, UnusableFilesChangeNothing)
{
    struct Row {
        const char* name;
        std::string text;  // empty name: no file
        bool exists;
        bool addWorks;
    } rows[] = {
        {"count 1001", "1001\nA:COM:1:\n", true, false},
        {"count -1", "-1\nA:COM:1:\n", true, false},
        {"missing", "", false, false},
        {"empty", "", true, true},
        {"text count", "many\nA:COM:1:\n", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears away the file of the row before, which the row without a file would otherwise
        // still find.
        std::remove(m_path.c_str());
        if (row.exists)
            Write(row.text);
        CPropertyMapList list;
        // An entry from earlier use, to show that a failed listing does not leave old content
        // behind.
        list.AddMap();
        list.SetValue("Name", "old");
        EXPECT_FALSE(m_pConnection->ListConnections(list));
        EXPECT_EQ(list.GetCount(), 0) << "the list is emptied";
        std::string type, address;
        int port = 0;
        EXPECT_FALSE(m_pConnection->FindConnection("A", type, address, port));
        EXPECT_FALSE(m_pConnection->RemoveConnection("A"));
        EXPECT_EQ(std::filesystem::exists(m_path), row.exists);
        if (row.exists) {
            EXPECT_EQ(Read(), row.text);
        }
        // Comes last because it may rewrite the file that the checks above compare with the row's
        // text.
        EXPECT_EQ(m_pConnection->AddConnection("D", "COM", "", 4), row.addWorks);
        if (!row.addWorks && row.exists) {
            EXPECT_EQ(Read(), row.text);
        }
    }
}

TEST_F(ConnectionListFileTest, FullFileRefusesAnotherEntry)
{
    // 1000 entries, N0 to N999, is the largest count still accepted. Replacing N5 keeps it at 1000
    // and so works on a full file.
    std::string text = "1000\n";
    for (int i = 0; i < 1000; ++i)
        text += "N" + std::to_string(i) + ":COM:1:\n";
    Write(text);
    EXPECT_FALSE(m_pConnection->AddConnection("New", "COM", "", 2)) << "1001 entries would make the file unusable";
    EXPECT_TRUE(m_pConnection->AddConnection("N5", "COM", "", 2));
    CPropertyMapList list;
    EXPECT_TRUE(m_pConnection->ListConnections(list));
    EXPECT_EQ(list.GetCount(), 1000);
}

TEST_F(ConnectionListFileTest, AFailedWriteKeepsTheOldFile)
{
    const std::string old = "2\nA:Ethernet:127.0.0.5:\nB:COM:3:\n";
    Write(old);
    // The atomic writer with a device that fails after a few bytes.
    qx::connection::SetConnectionFileWriter([](const std::string& path, std::string_view bytes) {
        return qx::WriteFileAtomically(path, false, [&](POutInterface& out) {
            // Five bytes, "2\nA:E", are written before the failure is reported, so a writer
            // working directly on the file would have destroyed the old list.
            out.WriteBytes(bytes.data(), 5);
            return false;
        });
    });
    EXPECT_FALSE(m_pConnection->AddConnection("D", "COM", "", 4));
    EXPECT_FALSE(m_pConnection->RemoveConnection("A"));
    EXPECT_EQ(Read(), old);
    // The list itself is the one entry expected in the folder; a leftover temporary file would
    // make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(ConnectionListFileTest, RelativeFileLiesInTheConfigurationFolder)
{
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; after that, "before" only
    // tells whether the variable was set.
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
    std::filesystem::create_directories(m_dir.path() / "quorvantix");
    std::ofstream(m_dir.file("quorvantix/Named.txt")) << "1\nQ:COM:7:\n";
    ASSERT_TRUE(m_pConnection->SetProperty("ConfigFile", "Named.txt"));
    std::string type, address;
    int port = 0;
    EXPECT_TRUE(m_pConnection->FindConnection("Q", type, address, port));
    EXPECT_EQ(port, 7);
    // A variable that was not set is removed again and not left empty, so that later tests see the
    // environment as it was.
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace qx::test
