// Job updates: field values, template adjustment, marking information and the
// template content brought into the mirror and reported.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "DatabaseTreeSupport.h"
#include "NodeBuildersSupport.h"
#include "app/datatree/DataTreeCodes.h"
#include "core/persist/Clock.h"

namespace {

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using qx::test::ChildTexts;
using qx::test::TextAt;

// Two spellings of the path to a variable of template tA: this one leaves the Database step open,
// kTreeVariable names the database with ID 1. Commands are compared as text, so a test has to use
// the spelling the command carries. Serial commands carry this one, date and time commands the
// other.
constexpr char kVariable[] =
    "/Root/Databases/Database/Templates/Template[attribute::ID=\"tA\"]/Variables/Variable[attribute::ID=\"%s\"]";
constexpr char kTreeVariable[] =
    "/Root/Databases/Database[attribute::ID=\"1\"]/Templates/Template[attribute::ID=\"tA\"]/Variables/"
    "Variable[attribute::ID=\"%s\"]";

// Puts the ID in place of the first "%s", so "s1" gives a path ending in
// Variable[attribute::ID="s1"]. The pattern must contain "%s": otherwise find returns npos and
// replace throws.
std::string VariablePath(const char* pattern, const char* id)
{
    std::string text = pattern;
    return text.replace(text.find("%s"), 2, id);
}

// (action, location, payload element name) of each command of a document.
std::vector<std::string> Commands(const std::string& document)
{
    std::vector<std::string> out;
    xmlDocPtr doc = W::ParseMemory(document.data(), document.size());
    EXPECT_NE(doc, nullptr) << document;
    for (xmlNodePtr c = W::GetChildren(W::GetRootElement(doc)); c; c = W::GetNext(c)) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        // Only the first child element counts as payload, written as name=content, for example
        // "RepeatValue=0". A command without one leaves this empty, and its entry then ends in a
        // blank.
        std::string payload;
        for (xmlNodePtr p = W::GetChildren(c); p; p = W::GetNext(p)) {
            if (p->type == XML_ELEMENT_NODE) {
                qx::XmlText text(W::GetContent(p));
                payload = std::string(W::GetName(p)) + "=" + (text ? text.get() : "");
                break;
            }
        }
        out.push_back(qx::test::Prop(c, "Action") + " " + qx::test::Prop(c, "Location") + " " + payload);
    }
    // The entries are copies, so nothing in `out` points into the document any more.
    W::FreeDoc(doc);
    return out;
}

// Each test begins with a mirror that already holds job A's values and with an empty record, so
// whatever the sink holds later was caused by the test's own steps.
class JobUpdates : public qx::test::TreeDatabase {
protected:
    void SetUp() override
    {
        TreeDatabase::SetUp();
        FillDatabase();
        // This code is the expected answer, not a failure of the setup: no stored tree was written
        // beforehand. The mirror is there all the same and the tests go on with it.
        ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), code::kNoDatabaseOrTreeFile);
        // Whatever the build left: bring the mirror to the job's values first.
        ASSERT_EQ(tree->UpdateJobVariables("A", &db), 0);
        sink.sent.clear();
    }
    // `rest` is appended as it is and has to begin with a slash, as in "/Time/Value".
    xmlNodePtr Field(const char* id, const char* rest = "") const
    {
        return tree->FindNodeAt((VariablePath(kVariable, id) + rest).c_str());
    }

    // As a member it is set up before SetUp runs, so the build and every later update see the same
    // time. With a running clock the time field could change between two updates, and the tests
    // that expect no message would fail now and then.
    qx::ScopedFixedClock clock{1796000000};
};

TEST_F(JobUpdates, UnchangedValuesSendNothing)
{
    // SetUp has already made one update, so this second one finds every value equal. A null job
    // name and an unknown one get the same answer, kMissing.
    EXPECT_EQ(tree->UpdateJobVariables("A", &db), 0);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(tree->UpdateJobVariables(nullptr, &db), code::kMissing);
    EXPECT_EQ(tree->UpdateJobVariables("Nope", &db), code::kMissing);
}

TEST_F(JobUpdates, SerialRepeatValueChangedAlone)
{
    const std::string value = TextAt(*tree, (VariablePath(kVariable, "s1") + "/SerialNumber/Value").c_str());
    // Only RepeatValue is altered, yet two commands are expected in the one document: Value goes
    // along with its unchanged content.
    W::SetContent(Field("s1", "/SerialNumber/RepeatValue"), "5");
    EXPECT_EQ(tree->UpdateJobVariables("A", &db), 0);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string serial = VariablePath(kVariable, "s1") + "/SerialNumber";
    EXPECT_EQ(Commands(sink.sent[0]), (std::vector<std::string>{"modify " + serial + "/RepeatValue RepeatValue=0",
                                                                "modify " + serial + "/Value Value=" + value}));
    EXPECT_EQ(TextAt(*tree, (serial + "/RepeatValue").c_str()), "0");
}

TEST_F(JobUpdates, TimeWithoutOffsetAndRenamedDateUnit)
{
    const std::string timeValue = TextAt(*tree, (VariablePath(kVariable, "t1") + "/Time/Value").c_str());
    const std::string dateValue = TextAt(*tree, (VariablePath(kVariable, "d1") + "/Date/Value").c_str());
    // Both fields are made out of date, and their commands still arrive in a single document, date
    // before time. The offset value 3 comes from offset=3d in the template; the time field has no
    // offset there and gets 0.
    W::SetContent(Field("t1", "/Time/Value"), "stale");
    W::SetContent(Field("d1", "/Date/Value"), "stale");
    // Renaming keeps the content, which is why the delete command carries Unit=Days. The update no
    // longer finds DateOffsetUnit, removes the odd element and appends a new one.
    xmlNodeSetName(Field("d1", "/Date/DateOffset/DateOffsetUnit"), BAD_CAST "Unit");
    EXPECT_EQ(tree->UpdateJobVariables("A", &db), 0);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string date = VariablePath(kTreeVariable, "d1") + "/Date";
    const std::string time = VariablePath(kTreeVariable, "t1") + "/Time";
    EXPECT_EQ(Commands(sink.sent[0]), (std::vector<std::string>{
                                          "delete " + date + "/DateOffset/Unit Unit=Days",
                                          "appendchild " + date + "/DateOffset DateOffsetUnit=Days",
                                          "modify " + date + "/DateOffset/DateOffsetValue DateOffsetValue=3",
                                          "modify " + date + "/Value Value=" + dateValue,
                                          "modify " + time + "/TimeOffset/TimeOffsetValue TimeOffsetValue=0",
                                          "modify " + time + "/Value Value=" + timeValue,
                                      }));
    // The new unit element was appended, so it has to stand after DateOffsetValue.
    EXPECT_EQ(ChildTexts(Field("d1", "/Date/DateOffset")),
              (std::vector<std::pair<std::string, std::string>>{{"DateOffsetValue", "3"}, {"DateOffsetUnit", "Days"}}));
}

TEST_F(JobUpdates, MissingVariableStopsWithoutSending)
{
    // The stale serial value gives the update something to change before it reaches the missing
    // time variable. It then stops with kMissing, so after a failure the mirror can hold changes
    // that were not sent.
    W::SetContent(Field("s1", "/SerialNumber/Value"), "stale");
    W::FreeNode(Field("t1"));
    EXPECT_EQ(tree->UpdateJobVariables("A", &db), code::kMissing);
    EXPECT_TRUE(sink.sent.empty());
    // The serial number comes before the time field: its change stays.
    EXPECT_NE(TextAt(*tree, (VariablePath(kVariable, "s1") + "/SerialNumber/Value").c_str()), "stale");
}

TEST_F(JobUpdates, BrokenTimeElementFailsTheField)
{
    // The stale value would be a reason to send, so the empty record at the end shows that the
    // failure held the message back.
    W::SetContent(Field("t1", "/Time/Value"), "stale");
    W::FreeNode(Field("t1", "/Time/TimeOffset/TimeOffsetValue"));
    EXPECT_EQ(tree->UpdateJobVariables("A", &db), code::kMissing);
    // Second stage of the damage: the offset element itself goes, after only its value was
    // missing. The answer is the same for both.
    W::FreeNode(Field("t1", "/Time/TimeOffset"));
    EXPECT_EQ(tree->UpdateJobVariables("A", &db), code::kMissing);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(JobUpdates, TemplateAdjust)
{
    EXPECT_EQ(tree->SetTemplateAdjust("tA", 10, -5, 1.5f, 2.0f, 0.5f), 0);
    // Offsets are written as whole numbers, the rotation with two decimals and the scales with
    // four: 1.5 becomes "1.50" and 0.5 becomes "0.5000". All five changes travel in one message.
    EXPECT_EQ(ChildTexts(tree->FindNodeAt("//Template[@ID='tA']/TemplateAdjust")),
              (std::vector<std::pair<std::string, std::string>>{{"AdjustOffsetX", "10"},
                                                                {"AdjustOffsetY", "-5"},
                                                                {"AdjustRotation", "1.50"},
                                                                {"AdjustScaleX", "2.0000"},
                                                                {"AdjustScaleY", "0.5000"}}));
    EXPECT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(tree->SetTemplateAdjust("nope", 1, 1, 0, 1, 1), code::kNotFound);
    // Pasted into a quoted predicate as it is, this ID would close the quote and add a second path
    // that matches tB. It has to count as an ID that does not exist.
    EXPECT_EQ(tree->SetTemplateAdjust("tA\"]|//*[@ID=\"tB", 1, 1, 0, 1, 1), code::kNotFound);
}

TEST_F(JobUpdates, TemplateAdjustScales)
{
    xmlNodePtr adjust = tree->FindNodeAt("//Template[@ID='tA']/TemplateAdjust");
    // Both scales are present, so the call has nothing to add and sends nothing.
    tree->AddTemplateAdjustScale("tA", &db);
    EXPECT_TRUE(sink.sent.empty());
    W::FreeNode(W::FindChild(adjust, "AdjustScaleX"));
    W::FreeNode(W::FindChild(adjust, "AdjustScaleY"));
    tree->AddTemplateAdjustScale("tA", &db);
    EXPECT_EQ(qx::test::ChildText(adjust, "AdjustScaleX"), "1.0000");
    EXPECT_EQ(qx::test::ChildText(adjust, "AdjustScaleY"), "1.0000");
    // Each missing scale is appended in a message of its own, X before Y, unlike
    // SetTemplateAdjust, which puts its changes into one.
    ASSERT_EQ(sink.sent.size(), 2u);
    const std::string where =
        "/Root/Databases/Database[attribute::ID=\"1\"]/Templates/Template[attribute::ID=\"tA\"]/TemplateAdjust";
    EXPECT_EQ(Commands(sink.sent[0]), std::vector<std::string>{"appendchild " + where + " AdjustScaleX=1.0000"});
    EXPECT_EQ(Commands(sink.sent[1]), std::vector<std::string>{"appendchild " + where + " AdjustScaleY=1.0000"});

    sink.sent.clear();
    W::FreeNode(adjust);
    // Without the TemplateAdjust parent the call shows its failure only by the printed line. Just
    // the X line is expected, so nothing may be printed for Y.
    testing::internal::CaptureStdout();
    tree->AddTemplateAdjustScale("tA", &db);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XmlNewChild XML_NODE_TEMPLATE_ADJUST_SCALE_X failed\n");
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(JobUpdates, RefreshTemplateNode)
{
    EXPECT_EQ(tree->RefreshTemplateNode("A", &db), 0);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::vector<std::string> commands = Commands(sink.sent[0]);
    // Fatal, because the loop below indexes four entries.
    ASSERT_EQ(commands.size(), 4u);
    const char* names[] = {"TemplateProperties", "Layers", "Matrices", "Groups"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        // rfind with position 0 returns 0 only if the command begins with the given text. The
        // check covers action, location and element name and leaves the content open.
        EXPECT_EQ(commands[i].rfind("modify /Root/Databases/Database[attribute::ID=\"1\"]/Templates/"
                                    "Template[attribute::ID=\"tA\"]/" + std::string(names[i]) + " " + names[i],
                                    0),
                  0u);
    }
    EXPECT_EQ(tree->RefreshTemplateNode("Nope", &db), code::kMissing);
}

TEST_F(JobUpdates, JobInformation)
{
    const std::string location =
        "/Root/Databases/Database/Templates/Template[attribute::ID=\"tA\"]";
    tree->UpdateJobInformation(location.c_str(), &db, false);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Commands(sink.sent[0]).at(0).rfind("modify " + location + "/Information Information=", 0), 0u);
    // With the element gone, the location in the command changes too: a modify names Information
    // itself, while an appendchild names the template that receives it.
    W::FreeNode(tree->FindNodeAt((location + "/Information").c_str()));
    sink.sent.clear();
    tree->UpdateJobInformation(location.c_str(), &db, false);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Commands(sink.sent[0]).at(0).rfind("appendchild " + location + " Information=", 0), 0u);
    EXPECT_EQ(qx::test::ChildNames(tree->FindNodeAt((location + "/Information").c_str())).size(), 11u);
}

}  // namespace
