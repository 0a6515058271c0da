/*
 * Checks the methods of CXmlDomTreeCtrl that write single values, look up attributes of enclosing
 * elements and read the memory card version. The counter and DST writers work on fixed places
 * below the laser's Operation element, so their tests load kOperationTree first. SetDST also sends
 * a command, which a RecordingConnectionList catches. The last tests change the controller root, a
 * setting that outlives a test and therefore has to be put back to the default.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerRoot.h"
#include "app/datatree/TreePaths.h"
#include "tests/support/TestSupport.h"

namespace {

using qx::test::DumpTree;
using qx::test::LoadTree;
using qx::test::RecordingConnectionList;
using qx::test::TextAt;
namespace laser = qx::treepath::laser;

TEST(ValueWriters, SetNodeContentArguments)
{
    CXmlDomTreeCtrl tree(nullptr);
    testing::internal::CaptureStderr();
    // A null location and a null value are both turned down with the same code and message, while
    // a location that leads nowhere has its own code, 45023.
    EXPECT_EQ(tree.SetNodeContent(nullptr, "x"), 40000);
    EXPECT_EQ(tree.SetNodeContent("/Root/Lasers", nullptr), 40000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SetNodeContent: invalid parameter\nSetNodeContent: invalid parameter\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(tree.SetNodeContent("/Root/Nope", "x"), 45023);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CXmlDomTreeCtrl::SetNodeContent: node not found /Root/Nope\n");

    // The value is stored as text and not parsed as markup, so '<' and '&' come back unchanged.
    EXPECT_EQ(tree.SetNodeContent("/Root/TestNode", "a<b&c"), 0);
    EXPECT_EQ(TextAt(tree, "/Root/TestNode"), "a<b&c");
}

TEST(ValueWriters, WithoutLaserPartNothingChanges)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    const std::string before = DumpTree(tree);
    using Writer = int (CXmlDomTreeCtrl::*)(const char*);
    // All five share one signature, so one loop can call them through member pointers. The list is
    // attached so that a SetDST that sent its command despite the missing node would be noticed.
    const Writer writers[] = {&CXmlDomTreeCtrl::SetPrintCounterValue, &CXmlDomTreeCtrl::SetProductCounterValue,
                              &CXmlDomTreeCtrl::SetLotCounterValue, &CXmlDomTreeCtrl::SetGlobalPrintCounter,
                              &CXmlDomTreeCtrl::SetDST};
    for (Writer writer : writers)
        EXPECT_EQ((tree.*writer)("17"), 40005);
    EXPECT_EQ(DumpTree(tree), before);
    EXPECT_TRUE(list.sent.empty());
}

TEST(ValueWriters, CountersWriteTheirNodes)
{
    CXmlDomTreeCtrl tree(nullptr);
    LoadTree(tree, qx::test::kOperationTree);
    struct Row {
        int (CXmlDomTreeCtrl::*writer)(const char*);
        const char* location;
    };
    const Row rows[] = {
        {&CXmlDomTreeCtrl::SetPrintCounterValue, laser::kOperationPrintCounterPrintCounterValue},
        {&CXmlDomTreeCtrl::SetProductCounterValue, laser::kOperationProductCounterProductCounterValue},
        {&CXmlDomTreeCtrl::SetLotCounterValue, laser::kOperationLotLotCounterValue},
        {&CXmlDomTreeCtrl::SetGlobalPrintCounter, laser::kOperationGlobalPrintCounter},
    };
    // The four nodes start at 0 in one shared tree, so a writer that hit a different node would
    // leave its own at 0 and fail.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ((tree.*row.writer)("17"), 0);
        EXPECT_EQ(TextAt(tree, row.location), "17");
    }
}

TEST(ValueWriters, ModifyIntNodeValueWritesPlainDecimal)
{
    CXmlDomTreeCtrl tree(nullptr);
    LoadTree(tree, qx::test::kOperationTree);
    // The smallest int is written as a difference because 2147483648 does not fit an int, and the
    // minus sign is applied only after the literal has been read.
    const int rows[] = {-5, 0, 1234567, -2147483647 - 1};
    for (int value : rows) {
        tree.ModifyIntNodeValue(laser::kOperationLotLotSize, value);
        EXPECT_EQ(TextAt(tree, laser::kOperationLotLotSize), std::to_string(value));
    }
    // The message for a missing node goes to stdout here, unlike that of SetNodeContent, which
    // goes to stderr.
    testing::internal::CaptureStdout();
    tree.ModifyIntNodeValue("/Root/Nope", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CXmlDomTreeCtrl::ModifyIntNodeValue - node not found /Root/Nope\n");
}

TEST(ValueWriters, SetDSTStoresTheTextAndSendsTheFixedDocument)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    LoadTree(tree, qx::test::kOperationTree);
    // The tree keeps the argument as given, but the command carries its own true or false: "True"
    // is stored as "True" and sent as false, while "true" is sent as true.
    EXPECT_EQ(tree.SetDST("True"), 0);
    EXPECT_EQ(TextAt(tree, laser::kOperationDST), "True");
    ASSERT_EQ(list.sent.size(), 1u);
    // The text is compared byte for byte, line breaks and indentation included, so a change of
    // layout in the command also breaks this test.
    EXPECT_EQ(list.sent[0],
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>\n             <Command Action=\"modify\" "
              "Location=\"/Root/Lasers/Laser[1]/Operation/DST\">\n<DST>false</DST>\n</Command>\n</Commands>");
    EXPECT_EQ(tree.SetDST("true"), 0);
    ASSERT_EQ(list.sent.size(), 2u);
    EXPECT_NE(list.sent[1].find("<DST>true</DST>"), std::string::npos);

    // A failed send does not change the result, and no list means no send.
    list.result = 99;
    EXPECT_EQ(tree.SetDST("x"), 0);
    tree.SetConnectionList(nullptr);
    EXPECT_EQ(tree.SetDST("y"), 0);
    EXPECT_EQ(TextAt(tree, laser::kOperationDST), "y");
}

TEST(ValueWriters, AxisLookups)
{
    CXmlDomTreeCtrl tree(nullptr);
    // The second Axis has no Number and the third has one that is not a number, which gives the
    // failing lookups below something to meet.
    LoadTree(tree, "<Root><AxesControl><AXCInstallation><Axes>"
                   "<Axis Number=\"3\" AxisRef=\"R3\" AxisID=\"A3\"><Motor><TorqueLimit/></Motor></Axis>"
                   "<Axis><PartNo/></Axis><Axis Number=\"x4\"><Motor/></Axis>"
                   "</Axes><Constraints><Constr Name=\"C1\"><K/></Constr></Constraints>"
                   "</AXCInstallation></AxesControl></Root>");
    int number = -1;
    int code = -1;
    // The lookup starts at the node the path finds and climbs to the enclosing Axis: from
    // TorqueLimit through Motor to the Axis with Number 3.
    EXPECT_TRUE(tree.GetAxisNumber("//TorqueLimit", number, code));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(code, 0);
    std::string text;
    EXPECT_TRUE(tree.GetAxisRef("//TorqueLimit", text, code));
    EXPECT_EQ(text, "R3");
    // Two Motor elements match; the answer "A3" comes from the first in document order.
    EXPECT_TRUE(tree.GetAxisID("//Motor", text, code));
    EXPECT_EQ(text, "A3");
    EXPECT_TRUE(tree.GetConstraintName("//Constr/K", text, code));
    EXPECT_EQ(text, "C1");

    // Set back to -1 so that the check below proves that failed lookups leave the caller's number
    // untouched.
    number = -1;
    EXPECT_FALSE(tree.GetAxisNumber("//PartNo", number, code));  // no attribute
    EXPECT_FALSE(tree.GetAxisNumber("//Axis[3]/Motor", number, code));  // not a number
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(tree.GetConstraintName("//TorqueLimit", text, code));  // no such ancestor
    EXPECT_FALSE(tree.GetAxisNumber("//Nope", number, code));
    EXPECT_EQ(code, 45023);
}

TEST(ValueWriters, TurntableOrLiftingDoor)
{
    struct Row {
        const char* type;
        bool expected;
    };
    // The comparison is exact: a small first letter or a trailing blank is enough for false.
    const Row rows[] = {{"Turntable", true}, {"LiftingDoor", true}, {"turntable", false},
                        {"Turntable ", false}, {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        CXmlDomTreeCtrl tree(nullptr);
        LoadTree(tree, std::string("<Root><MachineControl><MachineInstallation><WorkstationType><MachineType>") +
                           row.type + "</MachineType></WorkstationType></MachineInstallation></MachineControl></Root>");
        EXPECT_EQ(tree.IsTurntableOrLiftingDoor(), row.expected);
    }
    CXmlDomTreeCtrl bare(nullptr);
    EXPECT_FALSE(bare.IsTurntableOrLiftingDoor());
}

TEST(ValueWriters, SystemValuesAreEmpty)
{
    CXmlDomTreeCtrl tree(nullptr);
    char buffer[200];
    // Filled with 'x' so that the empty string can only come from GetSystemValue writing the
    // terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(tree.GetSystemValue(7, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

// Points the controller root at a temporary directory for each test, so that Read can place or
// leave out the version file without touching the default location.
class MemoryCard : public testing::Test {
protected:
    void SetUp() override { qx::SetControllerRoot(m_dir.path().string()); }
    // The empty string selects the default root again, so later tests do not look into a directory
    // that is gone.
    void TearDown() override { qx::SetControllerRoot(""); }

    std::string Read(const std::string* content)
    {
        const std::string file = qx::ControllerPath(qx::kMemoryCardVersionFile);
        // Each row starts without the file of the row before, so a null content really means a
        // missing file.
        std::filesystem::remove(file);
        if (content) {
            std::filesystem::create_directories(m_dir.path() / "Vornalis");
            qx::test::WriteAll(file, *content);
        }
        char buffer[CXmlDomTreeCtrl::kMemoryCardBufferSize] = {};
        CXmlDomTreeCtrl(nullptr).ReadMemoryCardVersion(buffer);
        // A long word must still leave room for the terminator, without which returning the buffer
        // as a string would read past its end.
        EXPECT_EQ(buffer[sizeof buffer - 1], '\0');
        return buffer;
    }

    qx::test::TempDir m_dir;
};

TEST_F(MemoryCard, ThirdBlankSeparatedWord)
{
    struct Row {
        std::string content;
        std::string expected;
    };
    // Only blanks separate words and a run of them counts once. "A\nB C D" therefore has the words
    // "A\nB", "C" and "D", and the third is "D". Fewer than three words give an empty result, and
    // 300 letters are cut to 199.
    const Row rows[] = {
        {"A B C", "C"},
        {"  A  B   C D", "C"},
        {"A B C\n", "C\n"},
        {"A\nB C D", "D"},  // a line end is part of a word
        {"A B", ""},
        {"A B   ", ""},
        {"", ""},
        {"A B " + std::string(300, 'v'), std::string(199, 'v')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        EXPECT_EQ(Read(&row.content), row.expected);
    }
    // A missing file is told apart from an empty one, which gives an empty string.
    EXPECT_EQ(Read(nullptr), "Undefined");
}

TEST(ControllerRoot, DefaultLivesUnderTheDataRoot)
{
    qx::SetControllerRoot("");
    const std::string root = qx::GetControllerRoot();
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(qx::ControllerPath(qx::kMemoryCardVersionFile), root + "/Vornalis/version.txt");
    // The trailing slash must not be doubled when the file name is joined on.
    qx::SetControllerRoot("/tmp/ctl/");
    EXPECT_EQ(qx::ControllerPath(qx::kMemoryCardVersionFile), "/tmp/ctl/Vornalis/version.txt");
    qx::SetControllerRoot("");
    EXPECT_EQ(qx::GetControllerRoot(), root);
}

}  // namespace
