/*
 * Pins the exact text of the XML command documents that set one value below a laser's Operation
 * node, and of the XPath strings built from ids and names. The frame of a document is checked
 * through the generic MakeValueDocument for a table of nine documents, and the daylight saving
 * builder is then compared with that generic result. Blanks and line breaks count, so a tidier
 * layout fails here. The cases share nothing but a constant and may run in any order.
 */
#include "app/datatree/CommandTexts.h"

#include <string>

#include <gtest/gtest.h>

#include "app/datatree/XPathFragments.h"

namespace {

using namespace qx;

// Stops right after the opening Commands tag because the white space that follows differs from
// document to document.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>";

TEST(CommandTexts, SystemStateThreeIsByteExact)
{
    // Written out in full instead of using kHead, so a mistake in the shared constant cannot hide
    // here.
    EXPECT_EQ(MakeSystemStateDocument(3),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>\n     <Command Action=\"modify\" "
              "Location=\"/Root/Lasers/Laser[1]/Operation/SystemState\">\n<SystemState>LaserStatusReady"
              "</SystemState>\n</Command>\n</Commands>");
}

TEST(CommandTexts, StateNames)
{
    struct Row {
        int state;
        const char* name;
    };
    // The numbers 21, 24 and 26 lie inside the range and give LaserStatusUnknown, which is a real
    // name with a document of its own, unlike the null for numbers outside.
    const Row rows[] = {
        {0, "LaserStatusInitialize"},      {1, "LaserStatusKeySwitchOpen"},
        {7, "LaserStatusMarking"},         {20, "LaserStatusTimeoutRelease"},
        {21, "LaserStatusUnknown"},        {22, "LaserStatusShutdown"},
        {23, "LaserStatusConfigMode"},     {24, "LaserStatusUnknown"},
        {25, "LaserStatusShutterlockOpen"}, {26, "LaserStatusUnknown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        EXPECT_STREQ(SystemStateName(row.state), row.name);
        auto document = MakeSystemStateDocument(row.state);
        // The next line dereferences the result, so the case has to stop here when there is no
        // document.
        ASSERT_TRUE(document);
        EXPECT_NE(document->find(std::string("<SystemState>") + row.name + "</SystemState>"), std::string::npos);
    }
    // The valid range is 0 to 26: its two neighbours and a far value give neither a name nor a
    // document.
    for (int outside : {-1, 27, 1000}) {
        EXPECT_EQ(SystemStateName(outside), nullptr) << outside;
        EXPECT_FALSE(MakeSystemStateDocument(outside)) << outside;
    }
}

TEST(CommandTexts, EveryDocumentHasItsSeparatorAndElement)
{
    struct Row {
        const OneValueDocument& document;
        const char* separator;
        const char* element;
        const char* location;
    };
    // The separator comes in two shapes: a line break followed by an indent, or six blanks, a line
    // break and one blank. Move is the row whose location ends in an attribute, yet its value
    // still travels in an element called Move.
    const Row rows[] = {
        {valuedoc::kSafetyCircuitState, "\n      ", "SafetyCircuitState",
         "/Root/Lasers/Laser[1]/Operation/IOStatus/SafetyCircuitState"},
        {valuedoc::kSystemState, "\n     ", "SystemState", "/Root/Lasers/Laser[1]/Operation/SystemState"},
        {valuedoc::kClock, "\n     ", "Clock", "/Root/Lasers/Laser[1]/Operation/Clock"},
        {valuedoc::kAbsoluteOperatingHours, "\n     ", "AbsoluteOperatingHours",
         "/Root/Lasers/Laser[1]/Operation/AbsoluteOperatingHours"},
        {valuedoc::kMarkingTimeLaser, "      \n ", "MarkingTimeLaser", "/Root/Lasers/Laser[1]/Operation/MarkingTimeLaser"},
        {valuedoc::kVectorChannelStatus, "      \n ", "VectorChannelStatus",
         "/Root/Lasers/Laser[1]/Operation/VectorChannelStatus"},
        {valuedoc::kVectorChannelPilotStatus, "      \n ", "VectorChannelPilotStatus",
         "/Root/Lasers/Laser[1]/Operation/VectorChannelPilotStatus"},
        {valuedoc::kMove, "      \n ", "Move", "/Root/Lasers/Laser[1]/Operation/GalvoOperation/@Move"},
        {valuedoc::kDST, "\n             ", "DST", "/Root/Lasers/Laser[1]/Operation/DST"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        EXPECT_EQ(ValueElementName(row.document), row.element);
        // For Clock this expects kHead, a line break, five blanks, the Command tag with its
        // location, then <Clock>V</Clock> and the two closing tags.
        EXPECT_EQ(MakeValueDocument(row.document, "V"),
                  kHead + row.separator + "<Command Action=\"modify\" Location=\"" + row.location + "\">\n<" +
                      row.element + ">V</" + row.element + ">\n</Command>\n</Commands>");
    }
    // Repeats one separator as a literal, with the blanks before the line break, independent of
    // the table.
    EXPECT_NE(MakeValueDocument(valuedoc::kMarkingTimeLaser, "0").find("<Commands>      \n <Command"),
              std::string::npos);
}

TEST(CommandTexts, ValuesAreEscapedAndEmptyStaysEmpty)
{
    const std::string tail = "\n</Command>\n</Commands>";
    // Cutting from the Clock tag to the end compares the whole remainder, so an empty value must
    // give an opening and a closing tag, not a self-closing one.
    EXPECT_EQ(MakeValueDocument(valuedoc::kClock, "").substr(MakeValueDocument(valuedoc::kClock, "").find("\n<Clock>")),
              "\n<Clock></Clock>" + tail);
    const std::string escaped = MakeValueDocument(valuedoc::kClock, "a<b&c>d");
    EXPECT_NE(escaped.find("<Clock>a&lt;b&amp;c&gt;d</Clock>"), std::string::npos) << escaped;
}

TEST(CommandTexts, DaylightSavingOnlyForExactTrue)
{
    struct Row {
        const char* value;
        const char* sent;
    };
    // The comparison is case-sensitive, and null is accepted and sent as false.
    const Row rows[] = {{"true", "true"}, {"True", "false"}, {"false", "false"}, {"", "false"}, {nullptr, "false"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "<null>");
        EXPECT_EQ(MakeDstDocument(row.value), MakeValueDocument(valuedoc::kDST, row.sent));
    }
    EXPECT_EQ(MakeDstDocument("True"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>\n             <Command Action=\"modify\" "
              "Location=\"/Root/Lasers/Laser[1]/Operation/DST\">\n<DST>false</DST>\n</Command>\n</Commands>");
}

TEST(CommandTexts, ValueWords)
{
    // Numbers past the last known state give null: 3 for the safety circuit, 4 for the galvo move.
    EXPECT_STREQ(SafetyCircuitStateName(0), "Normal");
    EXPECT_STREQ(SafetyCircuitStateName(2), "EmergencyStop");
    EXPECT_EQ(SafetyCircuitStateName(3), nullptr);
    EXPECT_STREQ(GalvoMoveStateName(1), "ReadyToMove");
    EXPECT_STREQ(GalvoMoveStateName(3), "MoveDone");
    EXPECT_EQ(GalvoMoveStateName(4), nullptr);
    EXPECT_STREQ(VectorChannelStateName(true), "Busy");
}

TEST(XPathFragments, BuildersQuoteOrRefuse)
{
    // The caller passes the predicate still open after the equals sign; the builder adds the
    // quoted value and the closing bracket.
    EXPECT_EQ(ByAttributePath("/Root/A/B[attribute::ID=", "T1"), "/Root/A/B[attribute::ID=\"T1\"]");
    EXPECT_EQ(IdPredicate("x y"), "[attribute::ID=\"x y\"]");
    EXPECT_EQ(AnywhereByIdPath("Template", "T1"), "//Template[attribute::ID=\"T1\"]");
    EXPECT_EQ(StartsWithPath("/Root/P", "ab"), "/Root/P[starts-with(.,\"ab\")]");
    EXPECT_EQ(GraphObjectRefPath("g1"), "//GraphObjectRef[. ='g1']");
    // This path puts its value in single quotes, so a double quote inside is plain text and
    // passes.
    EXPECT_EQ(GraphObjectRefPath("a\"b"), "//GraphObjectRef[. ='a\"b']");
    EXPECT_EQ(ChildTextPredicate("InterfaceName", "eth0"), "[InterfaceName=\"eth0\"]");
    EXPECT_EQ(TextNodePath("/Root/X"), "/Root/X/text()");

    // The double quote would end the literal early and turn the rest into a second path after the
    // bar. The builders that use double quotes give no path at all.
    const char* injected = "x\"] | //Template[@ID!=\"";
    EXPECT_FALSE(ByAttributePath("/Root/T[attribute::ID=", injected));
    EXPECT_FALSE(IdPredicate(injected));
    EXPECT_FALSE(AnywhereByIdPath("Template", injected));
    EXPECT_FALSE(StartsWithPath("/Root/P", injected));
    EXPECT_FALSE(ChildTextPredicate("InterfaceName", injected));
    EXPECT_FALSE(GraphObjectRefPath("x'] | //*[. !='"));
}

}  // namespace
