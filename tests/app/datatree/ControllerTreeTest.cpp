/*
 * Checks the builders that fill the controller's XML tree: the database and laser skeleton, the
 * laser's components and configuration, the marking field computed from a head, and the machine
 * control parts. BuildTree has to run before the laser builders, which otherwise answer 45023.
 * Smaller builders are also called on detached elements, which the test then frees itself. Results
 * are read back through XPath, lists of child names or whole dumps, next to the returned codes.
 * The controller root is shared by the whole process, so the fixture sets it before a case and
 * clears it afterwards.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "TreeTestSupport.h"
#include "XmllintCheck.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/ControllerRoot.h"
#include "app/datatree/internal/ControllerTreeSupport.h"
#include "core/model/CHead.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

namespace {

using W = CXmlLibWrapper;
using Names = std::vector<std::string>;

// Lists the element children in document order and passes over text nodes, so comparing the result
// checks completeness and order at once.
Names ChildNames(xmlNodePtr node)
{
    Names names;
    for (xmlNodePtr child = W::GetChildren(node); child; child = W::GetNext(child)) {
        if (child->type == XML_ELEMENT_NODE)
            names.emplace_back(W::GetName(child));
    }
    return names;
}

std::string Text(xmlNodePtr node)
{
    qx::XmlText text(W::GetContent(node));
    return text ? text.get() : "<none>";
}

std::string Attr(xmlNodePtr node, const char* name)
{
    qx::XmlText text(W::GetProp(node, name));
    return text ? text.get() : "<none>";
}

// Gives 0 both when the evaluation returns no set and when the set is empty; the code is not
// passed on.
int CountNodes(const CXmlDomTreeCtrl& tree, const char* location)
{
    int code = 0;
    qx::XPathResult set = tree.EvalNodeSet(location, code);
    return set ? qx::GetNodeCount(set.get()) : 0;
}

// A tree without connection list, the controller root in an empty folder (no
// version file).
class ControllerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per process: CTest runs the cases of this fixture side by side.
        folder = std::filesystem::path(::testing::TempDir()) / ("qx-controller-tree-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could still hold a version
        // file.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        qx::SetControllerRoot(folder.string());
    }
    void TearDown() override
    {
        // The root is cleared before its folder is deleted, so later tests in this process do not
        // inherit a path that is gone.
        qx::SetControllerRoot("");
        std::filesystem::remove_all(folder);
    }
    // The node belongs to the tree. BuildTree replaces the database and the laser, so look such
    // nodes up again after a rebuild.
    xmlNodePtr At(const char* location) const { return tree.FindNodeAt(location); }

    std::filesystem::path folder;
    CXmlDomTreeCtrl tree{nullptr};
};

TEST_F(ControllerTree, BuildTreeOnAFreshTree)
{
    // The name goes in as Latin-1, where FC is one letter, and is expected back as the two UTF-8
    // bytes C3 BC. The flag true becomes the Type "online".
    ASSERT_EQ(tree.Skeleton().BuildTree("B\xFCro", true), 0);
    xmlNodePtr database = At("/Root/Databases/Database");
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(Attr(database, "Name"), "B\xC3\xBCro");
    EXPECT_EQ(Attr(database, "ID"), "1");
    EXPECT_EQ(Attr(database, "Type"), "online");
    EXPECT_EQ(ChildNames(database),
              (Names{"Templates", "ParameterSets", "Configurations", "Logos", "Fonts", "Defaults", "TemplateLists",
                     "TemplateBatches", "TemplateSequences", "Containers", "LineSetups", "FillingsPool"}));
    EXPECT_EQ(ChildNames(At("/Root/Databases/Database/Defaults")),
              (Names{"Default_ParameterSet", "Default_Configuration", "Default_Font"}));

    xmlNodePtr laser = At("/Root/Lasers/Laser");
    ASSERT_NE(laser, nullptr);
    // LaserName and ID are present but empty at this point.
    EXPECT_EQ(Attr(laser, "LaserName"), "");
    EXPECT_EQ(Attr(laser, "ID"), "");
    EXPECT_EQ(Attr(laser, "Version"), "1.0");
    EXPECT_EQ(ChildNames(laser), (Names{"Components", "LaserConfiguration", "Operation", "HIRES", "OstvalenBasic",
                                        "SystemInformation"}));
    xmlNodePtr operation = At("/Root/Lasers/Laser/Operation");
    EXPECT_EQ(ChildNames(operation),
              (Names{"ActualTemplate", "RelativeOperatingHours", "AbsoluteOperatingHours", "Clock", "SystemState",
                     "AgingControl", "ConnectedSystems", "ErrorMessages", "ProductCounter", "PrintCounter",
                     "GlobalPrintCounter", "Lot", "EmissionSource", "MarkingTimeLaser", "DigitalTemplateSelectCode",
                     "GalvoOperation", "ClientReady", "DST", "VectorChannelStatus", "VectorChannelPilotStatus",
                     "LogVariables"}));
    // Paths are relative to Operation; those with a slash reach into a group such as Lot or
    // GalvoOperation.
    const std::pair<const char*, const char*> values[] = {
        {"SystemState", "LaserStatusInitialize"},
        {"MarkingTimeLaser", "0"},
        {"Clock", ""},
        {"ProductCounter/ProductCounterOffset", "0"},
        {"PrintCounter/PrintCounterOffset", "0"},
        {"Lot/LotCounterOffset", "0"},
        {"GalvoOperation/ScanHeadID", "1"},
        {"GalvoOperation/ZPos", "0"},
        {"GalvoOperation/Speed", "100"},
        {"GalvoOperation/MovePause", "100"},
        {"ClientReady", "false"},
        {"VectorChannelStatus", "Ready"},
        {"VectorChannelPilotStatus", "Ready"},
        {"LogVariables", "false"},
    };
    for (const auto& [path, text] : values) {
        SCOPED_TRACE(path);
        EXPECT_EQ(qx::test::TextAt(tree, (std::string("/Root/Lasers/Laser/Operation/") + path).c_str()), text);
    }
    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/Operation/Lot")),
              (Names{"LotSize", "LotCounterValue", "LotCounterOffset"}));
    // Move is an attribute of GalvoOperation and not a child element, so the table above cannot
    // cover it.
    EXPECT_EQ(Attr(At("/Root/Lasers/Laser/Operation/GalvoOperation"), "Move"), "Inhibit");
    EXPECT_EQ(ChildNames(W::GetRootElement(tree.GetDocument())), (Names{"Databases", "Lasers", "TestNode"}));
    qx::test::ExpectXmllintAccepts(tree.GetDocument());
}

TEST_F(ControllerTree, SecondBuildReplacesDatabaseAndLaser)
{
    ASSERT_EQ(tree.Skeleton().BuildTree("first", true), 0);
    // Fills Components so that the check for an empty list further down can tell a new laser from
    // the old one. The code 40000 is the expected result here.
    ASSERT_EQ(tree.Skeleton().AddLaserChilds(nullptr), 40000);
    ASSERT_EQ(tree.Skeleton().BuildTree("second", false), 0);
    // The wildcard counts elements of any name, so a leftover under another name would show as
    // well.
    EXPECT_EQ(CountNodes(tree, "/Root/Databases/*"), 1);
    EXPECT_EQ(CountNodes(tree, "/Root/Lasers/*"), 1);
    EXPECT_EQ(Attr(At("/Root/Databases/Database"), "Type"), "offline");
    EXPECT_EQ(Attr(At("/Root/Databases/Database"), "Name"), "second");
    EXPECT_TRUE(ChildNames(At("/Root/Lasers/Laser/Components")).empty());  // a fresh laser
    // A null name is accepted and ends up as an empty attribute.
    EXPECT_EQ(tree.Skeleton().BuildTree(nullptr, true), 0);
    EXPECT_EQ(Attr(At("/Root/Databases/Database"), "Name"), "");
    // the reserved extension steps keep the components step from ever giving 0
    EXPECT_EQ(tree.Skeleton().AddLaserComponentChilds(nullptr), 40000);
}

TEST_F(ControllerTree, TurntableAppendsSystemAndRebuildKeepsItsParts)
{
    // The machine type Turntable in the loaded document is what the System element expected below
    // depends on.
    qx::test::LoadTree(tree, "<Root><Databases/><Lasers/><TestNode/><MachineControl><MachineInstallation>"
                             "<WorkstationType><MachineType>Turntable</MachineType></WorkstationType>"
                             "</MachineInstallation></MachineControl></Root>");
    ASSERT_EQ(tree.Skeleton().BuildTree("db", true), 0);
    // This pointer is used again after the second build, which works because BuildTree keeps the
    // root element and changes what is below it.
    xmlNodePtr root = W::GetRootElement(tree.GetDocument());
    EXPECT_EQ(ChildNames(root), (Names{"Databases", "Lasers", "TestNode", "MachineControl", "System"}));
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/System/OperationRequest"), "None");

    ASSERT_EQ(tree.Skeleton().BuildTree("db", false), 0);
    // The second build finds System already there and must not append another one.
    EXPECT_EQ(ChildNames(root), (Names{"Databases", "Lasers", "TestNode", "MachineControl", "System"}));
    EXPECT_EQ(CountNodes(tree, "/Root/Lasers/Laser"), 1);
    EXPECT_EQ(CountNodes(tree, "/Root/Databases/Database"), 1);
    // TestNode and MachineControl stand beside the two lists, and the new elements must not land
    // in them.
    EXPECT_EQ(CountNodes(tree, "/Root/TestNode/*"), 0);
    EXPECT_EQ(CountNodes(tree, "/Root/MachineControl/Laser"), 0);
    EXPECT_EQ(CountNodes(tree, "/Root/System/OperationRequest"), 1);
    qx::test::ExpectXmllintAccepts(tree.GetDocument());
}

TEST_F(ControllerTree, MissingSkeletonPartsGive40005)
{
    // Either list missing gives 40005, while a changed order does no harm.
    const std::pair<const char*, int> rows[] = {
        {"<Root><Lasers/><TestNode/></Root>", 40005},
        {"<Root><Databases/><TestNode/></Root>", 40005},
        {"<Root><TestNode/><Lasers/><Databases/></Root>", 0},  // found by name, wherever they are
    };
    for (const auto& [xml, result] : rows) {
        SCOPED_TRACE(xml);
        qx::test::LoadTree(tree, xml);
        EXPECT_EQ(tree.Skeleton().BuildTree("db", true), result);
    }
    // The tree still holds the last row's document, where the lists stand in reverse order, and
    // the laser must be found under Lasers.
    EXPECT_EQ(CountNodes(tree, "/Root/Lasers/Laser"), 1);
    // Having no document at all gives the same code as a missing list.
    tree.FreeDocument();
    EXPECT_EQ(tree.Skeleton().BuildTree("db", true), 40005);
}

TEST_F(ControllerTree, LaserPartsWithEmptySystemValues)
{
    // Starts without entries, so the expected texts below are the defaults that the builders fall
    // back on.
    CPerDatabase database;
    // Creates the laser with its empty Components and LaserConfiguration, which the next call
    // fills.
    ASSERT_EQ(tree.Skeleton().BuildTree("db", true), 0);
    ::testing::internal::CaptureStdout();
    const int result = tree.Skeleton().AddLaserChilds(&database);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 40000);  // the reserved steps
    // The result 40000 comes without a message, in contrast to the tube step, which prints one
    // when it reports a code.
    EXPECT_EQ(printed, "");

    xmlNodePtr components = At("/Root/Lasers/Laser/Components");
    EXPECT_EQ(ChildNames(components),
              (Names{"Type", "FocusShifter", "Scanner", "Powersupply", "Controller", "Cooler", "Panel",
                     "ControlInterface", "Lens", "SoftwareVersion", "Tube", "PilotLaser", "TriggerDetectorAttached",
                     "EncoderAttached", "PowerMeter"}));
    // These six children of Type start as "0", while 19 others start empty. The loop below sorts
    // by text and keeps document order, so the order of the names matters too.
    const Names zeros{"PCW_Gradient", "PCW_Offset", "Wavelength", "MaxPower", "MinPulsewidth", "MaxPulsewidth"};
    int empty = 0;
    Names zeroNames;
    for (xmlNodePtr child = W::GetChildren(At("/Root/Lasers/Laser/Components/Type")); child; child = W::GetNext(child)) {
        const std::string text = Text(child);
        if (text.empty())
            ++empty;
        else if (text == "0")
            zeroNames.emplace_back(W::GetName(child));
    }
    EXPECT_EQ(zeroNames, zeros);
    EXPECT_EQ(empty, 19);
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Components/TriggerDetectorAttached"), "undefined");
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Components/EncoderAttached"), "undefined");
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Components/PilotLaser/State"), "None");
    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/Components/FocusShifter/FocusShifterCalibration")),
              (Names{"DefaultCalibration", "UserCalibration"}));
    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/Components/Lens")),
              (Names{"LensType", "FocalDistance", "FocalDifference", "MountingDistance"}));
    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/Components/Tube")), (Names{"Length"}));

    xmlNodePtr powerMeter = At("/Root/Lasers/Laser/Components/PowerMeter");
    EXPECT_EQ(Attr(powerMeter, "type"), "none");
    EXPECT_EQ(ChildNames(powerMeter).size(), 19u);
    EXPECT_EQ(ChildNames(powerMeter).back(), "pmErrorMessages");
    EXPECT_EQ(Attr(At("/Root/Lasers/Laser/Components/PowerMeter/pmErrorMessages"), "Ack"), "false");
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Components/PowerMeter/pmShouldRead"), "false");
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Components/PowerMeter/pmMarkingFrequency"), "0");

    xmlNodePtr software = At("/Root/Lasers/Laser/Components/SoftwareVersion");
    const Names modules = ChildNames(software);
    // Stops the case before the fixed indexes below could read past the end.
    ASSERT_EQ(modules.size(), 18u);
    EXPECT_EQ(modules[1], "FPGA");
    // FPGA is a module of its own at index 1 and appears again as a part inside FM.
    EXPECT_EQ(modules[3], "FM");
    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/Components/SoftwareVersion/FM")),
              (Names{"PN", "FM_Index", "SerialNumber", "SW", "FPGA"}));
    // The memory card version is the last child. With no version file it reads "Undefined", and
    // the same text is written back to the database.
    EXPECT_EQ(Text(W::GetLastChild(software)), "Undefined");
    // The cast gives null for a missing entry as well as for one of another type, so the next line
    // covers both.
    auto* stored = dynamic_cast<CTextString*>(database.GetEntry("Config", "MemoryCardVersion"));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetText(), "Undefined");

    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/LaserConfiguration")),
              (Names{"Networks", "Permissions", "Interlock-Timeout", "Language", "Timezone", "StandbyDelay",
                     "PowerChangeDelay", "USCompliant"}));
    EXPECT_EQ(CountNodes(tree, "/Root/Lasers/Laser/LaserConfiguration/Networks/Interface"), 1);
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/LaserConfiguration/Networks/Interface/InterfaceName"),
              "eth0");
    EXPECT_EQ(ChildNames(At("/Root/Lasers/Laser/LaserConfiguration/Networks/Interface/Static")),
              (Names{"IP", "Subnet"}));
    // AddLaserChilds does not create RemoteService; its children are filled in when the element
    // already exists.
    EXPECT_EQ(CountNodes(tree, "/Root/Lasers/Laser/RemoteService"), 0);
    qx::test::ExpectXmllintAccepts(tree.GetDocument());
}

TEST_F(ControllerTree, MemoryCardVersionFromTheVersionFile)
{
    std::filesystem::create_directories(folder / "Vornalis");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // builder reads it. Of the whole line just "4.2.1" is expected back, without the words around
    // it.
    std::ofstream(folder / "Vornalis" / "version.txt") << "Card Version 4.2.1 extra";
    CPerDatabase database;
    // An older entry is put in first to show that the version from the file takes its place.
    auto* old = new CTextString(&database);
    old->SetText("old");
    ASSERT_TRUE(database.InsertEntry(old, "Config", "MemoryCardVersion"));
    xmlNodePtr software = W::NewNode("SoftwareVersion");
    // Starts at -1 so that the 0 expected below must have been set by the step itself.
    int code = -1;
    EXPECT_TRUE(tree.Skeleton().AddLaserComponentSoftwareVersionChilds(software, code, &database));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Text(W::GetLastChild(software)), "4.2.1");
    // Fetched anew instead of going through old, because the step may have replaced the entry
    // object.
    auto* stored = dynamic_cast<CTextString*>(database.GetEntry("Config", "MemoryCardVersion"));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetText(), "4.2.1");
    W::FreeNode(software);
}

TEST_F(ControllerTree, SubStepCodesAndMessages)
{
    // The builder fills whatever element it is given, so a detached one is enough and no laser is
    // needed.
    xmlNodePtr element = W::NewNode("Tube");
    // The tube step starts with the code it is given and reports it.
    int code = 40004;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(tree.Skeleton().AddLaserComponentTubeChilds(element, code));
    // The message has no blank between the code and "in"; the comparison is exact.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "XML error 40004in AddLaserComponentTubeChilds\n");
    EXPECT_EQ(code, 40004);
    // The child is added even though the step reported failure, because the code came from
    // outside.
    EXPECT_EQ(ChildNames(element), (Names{"Length"}));
    code = 0;
    EXPECT_TRUE(tree.Skeleton().AddLaserComponentTubeChilds(element, code));
    EXPECT_EQ(code, 0);
    W::FreeNode(element);

    // Focus shifter and scanner always succeed and clear the code.
    for (bool scanner : {false, true}) {
        xmlNodePtr node = W::NewNode("X");
        code = 40004;
        EXPECT_TRUE(scanner ? tree.Skeleton().AddLaserComponentScannerChilds(node, code)
                            : tree.Skeleton().AddLaserComponentFocusShifterChilds(node, code));
        EXPECT_EQ(code, 0);
        W::FreeNode(node);
    }
    // Without the laser parts the find code comes back.
    EXPECT_EQ(tree.Skeleton().AddLaserComponentChilds(nullptr), 45023);
    EXPECT_EQ(tree.Skeleton().AddLaserConfigurationChilds(), 45023);
    // With no RemoteService element the step counts as done and leaves the code untouched, hence 7
    // before and after.
    code = 7;
    EXPECT_TRUE(tree.Skeleton().AddRemoteServiceChilds(code));
    EXPECT_EQ(code, 7);
}

TEST_F(ControllerTree, RemoteServiceWhenPresent)
{
    // BuildTree makes no RemoteService, so the tree is written by hand here.
    qx::test::LoadTree(tree, "<Root><Databases/><Lasers><Laser><RemoteService/></Laser></Lasers><TestNode/></Root>");
    // A starting value other than 0 shows that the step resets the code once it finds the element.
    int code = 5;
    EXPECT_TRUE(tree.Skeleton().AddRemoteServiceChilds(code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(qx::test::DumpNode(At("/Root/Lasers/Laser/RemoteService")),
              "<RemoteService><RemoteServiceEnabled>false</RemoteServiceEnabled><RemoteServiceServerIP/>"
              "<DeviceModelID/><AutomaticallyDetectRemoteServerIP>false</AutomaticallyDetectRemoteServerIP>"
              "</RemoteService>");
}

TEST(ControllerTreeSupport, NumberTest)
{
    // A number at the start is enough: "  -2e3x" passes despite its leading blanks and the
    // trailing x. A lone sign or two signs fail, and 1e999 counts although it is too large for a
    // double.
    const std::pair<const char*, bool> rows[] = {
        {"", false}, {"abc", false}, {"1.5", true}, {"  -2e3x", true}, {"+7", true},
        {"+-7", false}, {".5", true}, {"-", false}, {"1e999", true},
    };
    for (const auto& [text, number] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(qx::ctree::StartsWithNumber(text), number);
    }
}

// Marking field of the head "Ostvalen".
class MarkingField : public ::testing::Test {
protected:
    // Stores the head under the group and name that the marking field builder looks up. The
    // returned pointer is the stored head itself, so a case can still change its attributes.
    CHead* AddHead(const char* field)
    {
        auto* head = new CHead(&database);
        EXPECT_TRUE(head->SetAttribute("MarkingField", field));
        EXPECT_TRUE(head->SetAttribute("UserMarkingRect", "x1=-10,x2=10,y1=-5,y2=5"));
        EXPECT_TRUE(database.InsertEntry(head, "Heads", "Ostvalen"));
        return head;
    }
    // Builds into a detached element and frees it before returning, so just the text leaves; code
    // and ok carry the step's results out.
    std::string Build(int& code, bool& ok)
    {
        xmlNodePtr element = W::NewNode("MarkingField");
        ok = tree.Skeleton().AddMarkingFieldChilds(element, code, &database);
        std::string dump = qx::test::DumpNode(element);
        W::FreeNode(element);
        return dump;
    }

    CPerDatabase database;
    CXmlDomTreeCtrl tree{nullptr};
};

TEST_F(MarkingField, ValuesInMillimetres)
{
    // The axes change places on the way: f=40 becomes EllipseX and e=30 EllipseY, y=35 becomes
    // RectangleX and x=25 RectangleY. In the same way the user rectangle's y range of 5 gives left
    // and right, and its x range of 10 gives top and bottom.
    AddHead("e=30,f=40,x=25,y=35");
    int code = -1;
    bool ok = false;
    // The largest square in the ellipse has the side 30 * 40 / sqrt(30² + 40²) = 1200 / 50 = 24,
    // which is below the rectangle's 25 and therefore wins. The rectangle of largest area has the
    // ellipse's axes divided by the root of 2: 40 gives 28.2843 and 30 gives 21.2132.
    EXPECT_EQ(Build(code, ok),
              "<MarkingField><EllipseX>40</EllipseX><EllipseY>30</EllipseY><RectangleX>35</RectangleX>"
              "<RectangleY>25</RectangleY><UseMaxMarkingField>true</UseMaxMarkingField>"
              "<UserRectangleLeft>5</UserRectangleLeft><UserRectangleRight>-5</UserRectangleRight>"
              "<UserRectangleTop>10</UserRectangleTop><UserRectangleBottom>-10</UserRectangleBottom>"
              "<UseMaxSquareXY>true</UseMaxSquareXY><MaxSquareXY>24</MaxSquareXY>"
              "<MaxAreaRectangleX>28.2843</MaxAreaRectangleX><MaxAreaRectangleY>21.2132</MaxAreaRectangleY>"
              "</MarkingField>");
    EXPECT_TRUE(ok);
    EXPECT_EQ(code, 0);
}

TEST_F(MarkingField, EdgeCases)
{
    struct Row {
        const char* field;
        const char* maxSquare;
    };
    // An ellipse with an axis of 0 has no room for a square. In the last row the ellipse would
    // allow 24, but the rectangle's side of 12.5 limits it.
    const Row rows[] = {
        {"e=0,f=40,x=25,y=35", "0"},
        {"e=30,f=0,x=25,y=35", "0"},
        {"e=30,f=40,x=12.5,y=35", "12.5"},  // the rectangle is smaller
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        // Frees the name for this row's head; in the first round there is nothing to remove.
        database.EraseEntry("Heads", "Ostvalen");
        // Set after the head was stored, and it must still reach the output as UseMaxMarkingField
        // false. Without this attribute the previous case expects true.
        AddHead(row.field)->SetAttribute("UseEllipticMarkingField", "false");
        int code = -1;
        bool ok = false;
        const std::string dump = Build(code, ok);
        EXPECT_TRUE(ok);
        EXPECT_NE(dump.find(std::string("<MaxSquareXY>") + row.maxSquare + "</MaxSquareXY>"), std::string::npos) << dump;
        EXPECT_NE(dump.find("<UseMaxMarkingField>false</UseMaxMarkingField>"), std::string::npos);
    }
}

TEST_F(MarkingField, NoHeadGives40015)
{
    int code = 0;
    bool ok = true;
    // The lookup fails before any child is added, so the element stays empty.
    EXPECT_EQ(Build(code, ok), "<MarkingField/>");
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, 40015);
    auto* other = new CTextString(&database);  // an entry of that name that is no head
    ASSERT_TRUE(database.InsertEntry(other, "Heads", "Ostvalen"));
    // Reset so that the 40015 below has to come from the second call.
    code = 0;
    Build(code, ok);
    EXPECT_EQ(code, 40015);
    // A null element and a null database are refused with false.
    EXPECT_FALSE(tree.Skeleton().AddMarkingFieldChilds(nullptr, code, nullptr));
}

TEST(MachineControl, BuildersTable)
{
    CXmlDomTreeCtrl tree(nullptr);
    struct Row {
        const char* name;
        // The four builders share one signature, so a member pointer lets a single loop call them
        // all.
        bool (CControllerSkeleton::*build)(xmlNodePtr);
        const char* dump;
    };
    const Row rows[] = {
        {"MachineStates", &CControllerSkeleton::AddMachineStatesChilds,
         "<E><Workstation>Init</Workstation><Actor>Stopped</Actor><SystemOperationMode>Disabled</SystemOperationMode>"
         "<Startswitch>Unknown</Startswitch><Stopswitch>Unknown</Stopswitch><SafetyDoors>Unknown</SafetyDoors>"
         "<Lightgrid>NotAvailable</Lightgrid><LaserheadCollision>0</LaserheadCollision>"
         "<PartPresentInside>false</PartPresentInside><PartPresentOutside>false</PartPresentOutside>"
         "<TriggerSet>false</TriggerSet></E>"},
        {"MachineOperation", &CControllerSkeleton::AddMachineOperationChilds,
         "<E><WorkstationOperationMode>Idle</WorkstationOperationMode>"
         "<LiftingDoor Move=\"Inhibit\"><Position>0</Position><Feedback>0</Feedback></LiftingDoor>"
         "<Turntable Move=\"Inhibit\"><Angle>0</Angle><Feedback>0</Feedback></Turntable>"
         "<SequenceMode>Standard</SequenceMode><LightControl>Off</LightControl></E>"},
        {"IO", &CControllerSkeleton::AddIOChilds, "<E><Input>0</Input><Output>0</Output></E>"},
        {"PartPresence", &CControllerSkeleton::AddPartPresenceSettings,
         "<E><Settings><PartPresence>true</PartPresence></Settings></E>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        xmlNodePtr element = W::NewNode("E");
        // The inner parentheses are required because a call binds tighter than the .* operator.
        EXPECT_TRUE((tree.Skeleton().*row.build)(element));
        EXPECT_EQ(qx::test::DumpNode(element), row.dump);
        // Refusing a null element is part of the contract of all four builders.
        EXPECT_FALSE((tree.Skeleton().*row.build)(nullptr));
        W::FreeNode(element);
    }
}

TEST(MachineControl, PartPresenceKeepsWhatIsThere)
{
    CXmlDomTreeCtrl tree(nullptr);
    xmlNodePtr element = W::NewNode("E");
    EXPECT_TRUE(tree.Skeleton().AddPartPresenceSettings(element));
    // The second call finds Settings and PartPresence in place and must double neither.
    EXPECT_TRUE(tree.Skeleton().AddPartPresenceSettings(element));
    EXPECT_EQ(qx::test::DumpNode(element), "<E><Settings><PartPresence>true</PartPresence></Settings></E>");
    xmlNodePtr other = W::NewNode("E");
    xmlNodePtr settings = W::NewChild(other, "Settings");
    W::NewChild(settings, "DoorTimeout", "5");
    // Differs from the default of true, so an overwritten value would show in the dump.
    // DoorTimeout shows that other settings survive too.
    W::NewChild(settings, "PartPresence", "false");
    EXPECT_TRUE(tree.Skeleton().AddPartPresenceSettings(other));
    EXPECT_EQ(qx::test::DumpNode(other),
              "<E><Settings><DoorTimeout>5</DoorTimeout><PartPresence>false</PartPresence></Settings></E>");
    W::FreeNode(element);
    W::FreeNode(other);
}

}  // namespace
