// XML command documents run on the program: each command applied to the controller tree
// built from the database, then brought into the database by the processor; the answer
// carries each command's result.
#include "ProcessorTestSupport.h"
#include "app/remoteexec/XmlCommandRunner.h"
#include "app/shell/AppServices.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

namespace qx::test {
namespace {

// The ID stands in double quotes inside the path, so an attribute that carries this location has
// to use single quotes, as Modify() does.
const std::string kSet = "/Root/Databases/Database/ParameterSets/ParameterSet[attribute::ID=\"aSetPS\"]";
// aIdx1 is the UUID that PrepareDatabase() gives to the parameter at index 1; the two must stay
// the same or the location finds nothing.
const std::string kMark = kSet + "/Indices/Index[attribute::ID=\"aIdx1\"]/vMark";

std::string Modify(const std::string& location, const std::string& element)
{
    return "<Command Action=\"modify\" Location='" + location + "'>" + element + "</Command>";
}

// The commands keep the order of the vector, which is the order in which the runner takes them.
std::string Document(const std::vector<std::string>& commands)
{
    std::string text = "<Commands>";
    for (const std::string& command : commands)
        text += command;
    return text + "</Commands>";
}

// "PS" with one index level.
class XmlCommandRunnerTest : public ProcessorTest {
protected:
    void PrepareDatabase() override
    {
        auto* set = Set();
        auto parameter = set->NewParameter();
        parameter->SetUuid("aIdx1");
        ASSERT_TRUE(set->SetParameter(std::move(parameter), 1));
    }
    // Looked up anew on each call, so a read after a run sees the entry the database holds then.
    // The result is null if "PS" is missing or of another type, and the callers here use it
    // unchecked.
    CParameterSet* Set() const { return dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS")); }
    // Reads the value from the database's own parameter set, so it shows whether a command got
    // that far.
    std::string Mark() const
    {
        std::string value;
        Set()->GetParameter(1)->GetAttribute("vMark", value);
        return value;
    }
    // The program's client (no database selected: the double answers for it).
    qx::shell::AppServiceSet services;
    // The document goes in as the request and comes back as the answer, so a caller that needs the
    // request again must keep a copy. Standard output is captured into the fixture's output. The
    // runner is new for each call, while the executor, the holder and the database double live on
    // between calls.
    int RunDocument(std::string& document)
    {
        ::testing::internal::CaptureStdout();
        const int result = XmlCommandRunner(services.Database(), executor, *holder, database.get()).Run(document);
        output = ::testing::internal::GetCapturedStdout();
        return result;
    }
};

TEST_F(XmlCommandRunnerTest, EachCommandRunsUntilOneIsRefused)
{
    const std::string before = Mark();
    // If the value were 700 from the start, the check after the run could not tell whether the
    // first command had worked.
    ASSERT_NE(before, "700");
    std::string document = Document({Modify(kMark, "<vMark>700</vMark>"),
                                     Modify("/Root/Databases/Database/Nowhere", "<Nowhere/>"),
                                     Modify(kMark, "<vMark>800</vMark>")});
    EXPECT_EQ(RunDocument(document), 45023);
    EXPECT_EQ(Mark(), "700") << "the first command reached the database";
    // One store call for three commands: the refused location did not lead to a second one.
    EXPECT_EQ(database->calls, (std::vector<std::string>{"StoreParameterSet(PS, PS, update)"}))
        << "the third command did not run";
    // The answer: the document with the results of the commands that ran.
    const std::size_t first = document.find("Result=\"0\"");
    const std::size_t second = document.find("Result=\"45023\"");
    EXPECT_NE(first, std::string::npos) << document;
    EXPECT_NE(second, std::string::npos) << document;
    EXPECT_LT(first, second);
    // The third command carries no Result attribute, which is how the answer tells a command that
    // did not run from one that failed.
    EXPECT_EQ(document.find("Result=", second + 1), std::string::npos) << document;
    // The command that did not run is still in the answer, with its element unchanged.
    EXPECT_NE(document.find("<vMark>800</vMark>"), std::string::npos) << document;
}

// A command the processor refuses is taken back from the tree: the next document finds the
// value the database holds.
TEST_F(XmlCommandRunnerTest, ARefusedCommandLeavesTheTreeAsItWas)
{
    const std::string before = At(kMark);
    // Makes the database double refuse the store, so the command fails in the processor and not
    // while its location is looked up.
    database->storeResult = 40107;
    std::string document = Document({Modify(kMark, "<vMark>999</vMark>")});
    EXPECT_EQ(RunDocument(document), 40107);
    EXPECT_NE(document.find("Result=\"40107\""), std::string::npos) << document;
    EXPECT_EQ(At(kMark), before);
}

TEST_F(XmlCommandRunnerTest, WhatCannotRunIsRefusedWhole)
{
    struct Row {
        const char* what;
        std::string document;
        int result;
    };
    const Row rows[] = {
        {"no XML", "Commands", XmlCommandRunner::kMalformed},
        {"another root", "<Orders/>", XmlCommandRunner::kMalformed},
        {"a command without its element", Document({"<Command Action=\"modify\" Location=\"/Root\"/>"}),
         XmlCommandRunner::kMalformed},
        {"a command without location", Document({"<Command Action=\"modify\"><vMark>1</vMark></Command>"}),
         XmlCommandRunner::kMissingName},
        {"an action the tree does not know", Document({"<Command Action=\"replace\" Location='" + kMark +
                                                       "'><vMark>1</vMark></Command>"}),
         XmlCommandRunner::kMalformed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A copy, because the rows are const and the run writes its answer into the string it is
        // given.
        std::string document = row.document;
        EXPECT_EQ(RunDocument(document), row.result);
    }
    // Checked after all five rows: none of the refused documents led to a store.
    EXPECT_TRUE(database->calls.empty());
    database->database = nullptr;
    // The same kind of document that runs in the first test, so the result can come from nothing
    // but the missing database.
    std::string document = Document({Modify(kMark, "<vMark>700</vMark>")});
    EXPECT_EQ(RunDocument(document), XmlCommandRunner::kNoDatabase) << "no database selected";
}

}  // namespace
}  // namespace qx::test
