// One-value setters of the operation state, laser properties, boot devices, the
// machine-control branch and the actual template.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseTreeSupport.h"
#include "NodeBuildersSupport.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/CommandTexts.h"
#include "app/datatree/DataTreeCodes.h"

namespace {

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using qx::test::ChildNames;
using qx::test::DumpTree;
using qx::test::Prop;
using qx::test::TextAt;

// The galvo move document is compared byte for byte, so the six blanks after Commands, the single
// blank before Command and the index in Laser[1] all belong to the expected text.
constexpr char kMovePrefix[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>      \n <Command "
                               "Action=\"modify\" Location=\"/Root/Lasers/Laser[1]/Operation/GalvoOperation/@Move\">\n";

// A skeleton built from the controller's values (none here), holder's tree.
class StateSetters : public qx::test::TreeDatabase {
protected:
    void SetUp() override
    {
        TreeDatabase::SetUp();
        ASSERT_EQ(tree->Skeleton().BuildTree("db", true), 0);
    }
    // Elements the skeleton has only when the controller gives their values.
    void AddValueElements()
    {
        for (const auto& [parent, name] : {std::pair{"/Root/Lasers/Laser/LaserConfiguration", "Language"},
                                           std::pair{"/Root/Lasers/Laser/Operation", "EmissionSource"}}) {
            if (!W::FindChild(tree->FindNodeAt(parent), name)) {
                ASSERT_NE(W::NewChild(tree->FindNodeAt(parent), name), nullptr);
            }
        }
    }
    std::string Move() const { return Prop(tree->FindNodeAt("/Root/Lasers/Laser/Operation/GalvoOperation"), "Move"); }
};

// The steps build on each other, so their order matters. State 1 after MoveDone returns 0 but
// sends nothing and leaves Move alone; the same 1 after Busy is sent as ReadyToMove. Repeating 2
// sends nothing either. The refused 4 and -1 leave Move at Busy, and the 1 after them still goes
// out, so they do not disturb the sequence.
TEST_F(StateSetters, GalvoMoveSequence)
{
    struct Step {
        int state;
        int result;
        const char* sent;  // the state name sent, null: nothing
        const char* move;  // the mirror's Move afterwards
    };
    // The first Inhibit is sent: nothing is remembered before it.
    const Step steps[] = {
        {0, 0, "Inhibit", "Inhibit"},   {3, 0, "MoveDone", "MoveDone"}, {1, 0, nullptr, "MoveDone"},
        {2, 0, "Busy", "Busy"},         {2, 0, nullptr, "Busy"},        {4, code::kBadGalvoMoveState, nullptr, "Busy"},
        {-1, code::kBadGalvoMoveState, nullptr, "Busy"},                {1, 0, "ReadyToMove", "ReadyToMove"},
        {3, 0, "MoveDone", "MoveDone"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        sink.sent.clear();
        EXPECT_EQ(tree->SetGalvoMove(step.state), step.result);
        EXPECT_EQ(Move(), step.move);
        if (!step.sent) {
            EXPECT_TRUE(sink.sent.empty());
            continue;
        }
        ASSERT_EQ(sink.sent.size(), 1u);
        EXPECT_EQ(sink.sent[0], std::string(kMovePrefix) + "<Move>" + step.sent + "</Move>\n</Command>\n</Commands>");
    }
    EXPECT_EQ(tree->GetGalvoMoveState(), 3);
}

TEST_F(StateSetters, SystemState)
{
    // 26 is accepted and 27 refused, which pins the upper end of the range. The name for 26 is
    // looked for in the document as well, since comparing with the output of
    // MakeSystemStateDocument alone would not show a wrong name there.
    EXPECT_EQ(tree->SetSystemState(26, true), 0);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], *qx::MakeSystemStateDocument(26));
    EXPECT_NE(sink.sent[0].find(">LaserStatusUnknown<"), std::string::npos);
    sink.sent.clear();
    EXPECT_EQ(tree->SetSystemState(27, true), code::kBadSystemState);
    EXPECT_EQ(tree->SetSystemState(5, false), 0);
    EXPECT_EQ(TextAt(*tree, "/Root/Lasers/Laser/Operation/SystemState"), "LaserStatusWaitForTrigger");
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(StateSetters, OneValueSettersWithAndWithoutSink)
{
    // 7 is the answer the sink gives to each document. The last three setters hand it on to their
    // caller, while the clock and the operating hours report 0 in spite of it.
    sink.result = 7;
    EXPECT_EQ(tree->SetClock("12:00"), 0);  // the answer does not count for the clock
    EXPECT_EQ(tree->SetAbsoluteOperatingHours("99"), 0);
    EXPECT_EQ(tree->ResetMarkingTimeLaser(), 7);
    EXPECT_EQ(tree->SetVectorChannelStatus(false), 7);
    EXPECT_EQ(tree->SetVectorChannelPilotStatus(true), 7);
    // The whole list is compared, so both the order and the number of documents count. It also
    // fixes the texts: the reset goes out as 0, false as Busy and true as Ready.
    EXPECT_EQ(sink.sent, (std::vector<std::string>{
                             qx::MakeValueDocument(qx::valuedoc::kClock, "12:00"),
                             qx::MakeValueDocument(qx::valuedoc::kAbsoluteOperatingHours, "99"),
                             qx::MakeValueDocument(qx::valuedoc::kMarkingTimeLaser, "0"),
                             qx::MakeValueDocument(qx::valuedoc::kVectorChannelStatus, "Busy"),
                             qx::MakeValueDocument(qx::valuedoc::kVectorChannelPilotStatus, "Ready"),
                         }));
    EXPECT_EQ(TextAt(*tree, "/Root/Lasers/Laser/Operation/VectorChannelStatus"), "Busy");

    // Without a connection list the value still reaches the mirror. Hence kNoConnectionList from
    // SetMarkingTimeLaser does not mean that nothing changed: 42 is in the tree afterwards.
    // SetClock returns 0 even then.
    tree->SetConnectionList(nullptr);
    EXPECT_EQ(tree->SetClock("13:00"), 0);
    EXPECT_EQ(tree->SetMarkingTimeLaser("42"), code::kNoConnectionList);
    EXPECT_EQ(TextAt(*tree, "/Root/Lasers/Laser/Operation/Clock"), "13:00");
    EXPECT_EQ(TextAt(*tree, "/Root/Lasers/Laser/Operation/MarkingTimeLaser"), "42");
}

TEST_F(StateSetters, WithoutLaserPartNothingIsSent)
{
    W::FreeNode(tree->FindNodeAt("/Root/Lasers/Laser"));
    const int results[] = {tree->SetGalvoMove(2),
                           tree->SetSystemState(1, true),
                           tree->SetClock("x"),
                           tree->SetAbsoluteOperatingHours("1"),
                           tree->SetMarkingTimeLaser("1"),
                           tree->ResetMarkingTimeLaser(),
                           tree->SetVectorChannelStatus(true),
                           tree->SetVectorChannelPilotStatus(false)};
    for (std::size_t i = 0; i < std::size(results); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i], code::kFixedNodeMissing);
    }
    EXPECT_TRUE(sink.sent.empty());
    // The galvo state is remembered even though the mirror could not be written and nothing was
    // sent, so the getter gives the 2 from the failed call.
    EXPECT_EQ(tree->GetGalvoMoveState(), 2);
}

TEST_F(StateSetters, SafetyCircuitStateWorksOnTheCurrentIOStatusOnly)
{
    qx::test::LoadTree(*tree, "<Root><Lasers><Laser><Operation><IOStatus><SafetyCircuitState>Normal"
                              "</SafetyCircuitState></IOStatus></Operation></Laser></Lasers></Root>");
    const char* state = "/Root/Lasers/Laser/Operation/IOStatus/SafetyCircuitState";
    tree->SetSafetyCircuitState(2);  // no reference yet
    EXPECT_EQ(TextAt(*tree, state), "Normal");
    // The setter works through this reference rather than looking the path up, which is why the
    // same element stayed Normal in the call before.
    tree->SetIOStatusNode(tree->FindNodeAt("/Root/Lasers/Laser/Operation/IOStatus"));
    tree->SetSafetyCircuitState(3);
    EXPECT_TRUE(sink.sent.empty());
    tree->SetSafetyCircuitState(2);
    EXPECT_EQ(TextAt(*tree, state), "EmergencyStop");
    EXPECT_EQ(sink.sent, std::vector<std::string>{qx::MakeValueDocument(qx::valuedoc::kSafetyCircuitState,
                                                                        "EmergencyStop")});
    EXPECT_NE(sink.sent[0].find("<Commands>\n      <Command"), std::string::npos);

    // A new document leaves the reference pointing at nothing.
    qx::test::LoadTree(*tree, "<Root><Lasers><Laser><Operation><IOStatus><SafetyCircuitState>Normal"
                              "</SafetyCircuitState></IOStatus></Operation></Laser></Lasers></Root>");
    tree->SetSafetyCircuitState(1);
    EXPECT_EQ(TextAt(*tree, state), "Normal");
    EXPECT_EQ(sink.sent.size(), 1u);
}

TEST_F(StateSetters, FassOutputs)
{
    EXPECT_FALSE(tree->AddFassOutput());
    qx::test::LoadTree(*tree, "<Root><Lasers><Laser><Operation><IOStatus/></Operation></Laser></Lasers></Root>");
    EXPECT_TRUE(tree->AddFassOutput());
    // A second call adds a second element instead of finding the first, so callers must not repeat
    // it to make sure of one output.
    EXPECT_TRUE(tree->AddFassOutput());
    EXPECT_EQ(qx::test::ChildTexts(tree->FindNodeAt("/Root/Lasers/Laser/Operation/IOStatus")),
              (std::vector<std::pair<std::string, std::string>>{{"FassOutput", "0"}, {"FassOutput", "0"}}));
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(StateSetters, BootDevices)
{
    qx::test::LoadTree(*tree, "<Root><Lasers><Laser><SystemInformation><BootDevice><SDCard>true</SDCard>"
                              "</BootDevice></SystemInformation></Laser></Lasers></Root>");
    xmlNodePtr devices = tree->FindNodeAt("/Root/Lasers/Laser/SystemInformation/BootDevice");
    using Texts = std::vector<std::pair<std::string, std::string>>;
    // The value is compared with regard to case: True does not count as true and removes the
    // SDCard that was there, still with result 0.
    EXPECT_EQ(tree->SetLaserProperty(148, "True"), 0);
    EXPECT_EQ(qx::test::ChildTexts(devices), Texts{});
    EXPECT_EQ(tree->SetLaserProperty(148, "true"), 0);
    EXPECT_EQ(tree->SetLaserProperty(150, "true"), 0);
    // SetBootDevice takes the value first and the number second, the reverse of SetLaserProperty.
    // Three calls with true leave two children, so a result of 0 does not prove that an element
    // was added.
    EXPECT_EQ(tree->SetBootDevice("true", 146), 0);
    EXPECT_EQ(qx::test::ChildTexts(devices), (Texts{{"SDCard", "true"}, {"USBStorage", "true"}}));
    EXPECT_EQ(tree->SetLaserProperty(57, "anything"), 0);
    EXPECT_EQ(tree->SetLaserProperty(3, nullptr), 0);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(StateSetters, MachineControl)
{
    const char* machine =
        "<Root><Lasers/><MachineControl><MachineInstallation><WorkstationType><MachineType>%s</MachineType>"
        "</WorkstationType></MachineInstallation></MachineControl></Root>";
    auto load = [&](const char* type) {
        std::string text = machine;
        text.replace(text.find("%s"), 2, type);
        qx::test::LoadTree(*tree, text);
    };
    load("LiftingDoor");
    EXPECT_FALSE(tree->BuildMachineControl(false));
    EXPECT_TRUE(tree->BuildMachineControl(true));
    xmlNodePtr control = tree->FindNodeAt("/Root/MachineControl");
    // MachineInstallation comes from the loaded text; the other five are built behind it, and the
    // comparison fixes their order.
    EXPECT_EQ(ChildNames(control), (std::vector<std::string>{"MachineInstallation", "MachineStates", "MachineMessages",
                                                             "MachineOperation", "UserIO", "AxesOperationMode"}));
    EXPECT_EQ(ChildNames(W::FindChild(control, "MachineStates")).size(), 11u);
    EXPECT_EQ(Prop(W::FindChild(control, "MachineMessages"), "Ack"), "false");
    EXPECT_EQ(qx::test::ChildText(control, "AxesOperationMode"), "Disabled");
    EXPECT_EQ(TextAt(*tree, "/Root/MachineControl/MachineInstallation/Settings/PartPresence"), "true");
    EXPECT_TRUE(sink.sent.empty());

    load("Other");
    EXPECT_FALSE(tree->BuildMachineControl(true));
    qx::test::LoadTree(*tree, "<Root><Lasers/></Root>");
    EXPECT_FALSE(tree->BuildMachineControl(true));
}

TEST_F(StateSetters, LaserNameInUtf8)
{
    // The input has one Latin-1 byte after the L. 0xE9 is 11101001 in binary; UTF-8 splits it into
    // 110 00011 and 10 101001, the bytes C3 A9 expected in both the mirror and the document.
    EXPECT_EQ(tree->SetLaserProperty(3, "L\xE9"), 0);
    EXPECT_EQ(Prop(tree->FindNodeAt("/Root/Lasers/Laser"), "LaserName"), "L\xC3\xA9");
    // The value lives in an attribute, hence the @ in Location, but travels as an element named
    // LaserName. Unlike the move document, this one is indented by two blanks and ends with a
    // newline.
    EXPECT_EQ(sink.sent, std::vector<std::string>{
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>\n  <Command Action=\"modify\" "
                             "Location=\"/Root/Lasers/Laser/@LaserName\">\n    <LaserName>L\xC3\xA9</LaserName>\n"
                             "  </Command>\n</Commands>\n"});
}

TEST_F(StateSetters, LaserPropertiesTable)
{
    struct Row {
        int number;
        const char* value;
        const char* location;  // where the text lands
        const char* text;
        std::size_t sent;
    };
    // Numbers 56 and 19 write to Language and EmissionSource, which the skeleton lacks without
    // controller values.
    AddValueElements();
    // Number 95 is the odd one: it returns 0 and changes the mirror but sends nothing. The second
    // row for 56 overwrites Deutsch with a single Latin-1 byte, which must be in the tree as two
    // UTF-8 bytes.
    const Row rows[] = {
        {56, "Deutsch", "/Root/Lasers/Laser/LaserConfiguration/Language", "Deutsch", 1},
        {56, "\xE9", "/Root/Lasers/Laser/LaserConfiguration/Language", "\xC3\xA9", 1},
        {59, "10:11", "/Root/Lasers/Laser/Operation/Clock", "10:11", 1},
        {95, "7", "/Root/Lasers/Laser/Operation/ProductCounter/ProductCounterValue", "7", 0},
        {60, "true", "/Root/Lasers/Laser/Operation/DST", "true", 1},
        {19, "Ext", "/Root/Lasers/Laser/Operation/EmissionSource", "Ext", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.number) + " " + row.value);
        sink.sent.clear();
        EXPECT_EQ(tree->SetLaserProperty(row.number, row.value), 0);
        EXPECT_EQ(TextAt(*tree, row.location), row.text);
        EXPECT_EQ(sink.sent.size(), row.sent);
    }
    sink.sent.clear();
    tree->SetLaserProperty(56, "Deutsch");
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_NE(sink.sent[0].find("<Command Action=\"modify\" Location=\"/Root/Lasers/Laser/LaserConfiguration/"
                                "Language\">\n    <Language>Deutsch</Language>"),
              std::string::npos);
    sink.sent.clear();
    tree->SetLaserProperty(59, "10:12");
    EXPECT_EQ(sink.sent, std::vector<std::string>{qx::MakeValueDocument(qx::valuedoc::kClock, "10:12")});
}

TEST_F(StateSetters, LaserPropertyFailuresAreReported)
{
    sink.sent.clear();
    testing::internal::CaptureStdout();
    // The failure shows up twice in the output: first the lookup with its path, then a report with
    // number, value and path. Capturing starts right before the call and ends with
    // GetCapturedStdout, so the expected text must hold everything printed in between.
    EXPECT_EQ(tree->SetLaserProperty(140, "M"), code::kNotFound);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "node not found /Root/Lasers/Laser/SystemInformation/Hardware/Module/ModuleName\n"
              "XML error 45023 while writing M to path \n"
              "/Root/Lasers/Laser/SystemInformation/Hardware/Module/ModuleName\n");
    EXPECT_TRUE(sink.sent.empty());

    AddValueElements();
    // Here the lookup succeeds and only sending fails, so the "node not found" line is absent and
    // the new text stays in the mirror.
    tree->SetConnectionList(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree->SetLaserProperty(56, "Englisch"), code::kNoConnectionList);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "XML error 40012 while writing Englisch to path \n/Root/Lasers/Laser/LaserConfiguration/Language\n");
    EXPECT_EQ(TextAt(*tree, "/Root/Lasers/Laser/LaserConfiguration/Language"), "Englisch");
}

class ActualTemplate : public qx::test::TreeDatabase {
protected:
    void SetUp() override
    {
        TreeDatabase::SetUp();
        FillDatabase();
        // Without a stored tree file the build reports this code yet leaves a usable mirror, so
        // here it is the expected result. The sink is emptied afterwards so that documents from
        // building do not count in the tests.
        ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), code::kNoDatabaseOrTreeFile);
        sink.sent.clear();
    }
};

TEST_F(ActualTemplate, ByIdOfAnyJobKind)
{
    const char* actual = "/Root/Lasers/Laser/Operation/ActualTemplate";
    const int context = 0;
    // A null id and a null context are both refused without sending: the single document counted
    // below belongs to the third call.
    EXPECT_EQ(tree->SetActualTemplate(nullptr, &context), code::kMissing);
    EXPECT_EQ(tree->SetActualTemplate("aSeqQ2", nullptr), code::kMissing);
    EXPECT_EQ(tree->SetActualTemplate("aSeqQ2", &context), 0);
    EXPECT_EQ(TextAt(*tree, actual), "aSeqQ2");
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_NE(sink.sent[0].find("<Command Action=\"modify\" Location=\"/Root/Lasers/Laser/Operation/ActualTemplate\">"
                                "\n    <ActualTemplate>aSeqQ2</ActualTemplate>"),
              std::string::npos);
    sink.sent.clear();
    // The second string holds quotes and brackets that would close an XPath condition and match tA
    // if pasted into one. It has to be compared as a plain ID, so it is unknown like nope and the
    // template stays aSeqQ2.
    for (const char* unknown : {"nope", "tA\"] | //*[@ID=\"tA"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(tree->SetActualTemplate(unknown, &context), code::kNotFound);
        EXPECT_EQ(TextAt(*tree, actual), "aSeqQ2");
    }
    EXPECT_TRUE(sink.sent.empty());
}

}  // namespace
