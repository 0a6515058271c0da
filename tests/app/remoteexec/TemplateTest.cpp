/*
 * Checks how remote XML commands on the controller tree's templates turn into executor calls,
 * database calls and result codes. Some tests send an action, a location and an element through
 * Run and compare the code with what the recording doubles noted; others call the processor's
 * builders and readers directly and inspect what they hand back. IDs are resolved to names through
 * the tree, so tA reaches the doubles as job A. The doubles keep their calls and set answers
 * within a test, hence the clearing between steps.
 */
#include <libxml/tree.h>

#include "ProcessorTestSupport.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"

namespace qx::test {

namespace {

constexpr char kTemplates[] = "/Root/Databases/Database/Templates";
// Namespace-level strings of one file are initialised from top to bottom, so this one must stay
// above kTemplateVariables, which copies it.
const std::string kTemplateCaseA = std::string(kTemplates) + "/Template[attribute::ID=\"tA\"]";
const std::string kTemplateVariables = kTemplateCaseA + "/Variables";

// The processor of this family with the adjust hook recorded.
class AdjustRecorder final : public CXmlCommandQXProcessor {
public:
    using CXmlCommandQXProcessor::CXmlCommandQXProcessor;
    QX_TEST_NO_HANDLERS
    void OnAdjustScaleMissing(std::string id) override { ids.push_back(std::move(id)); }
    // One ID per hook call, duplicates kept, so the list also shows how often the hook ran.
    std::vector<std::string> ids;
};

using Templates = ProcessorTest;

}  // namespace

// The status picks the executor call, whose result is then translated: 3 becomes 40002 for both
// calls, while 55 becomes 40003 for a start but passes unchanged for a stop. LaserStatusError and
// a null status end in 41001 with no executor call.
TEST_F(Templates, LaserStatus)
{
    struct Row {
        const char* status;
        int executorResult;
        int result;
        // Null when the executor must not be called; the comparison then expects an empty list.
        const char* call;
    };
    const Row rows[] = {
        {"LaserStatusMarking", 0, 0, "StartLaser()"},      {"LaserStatusMarking", 55, 40003, "StartLaser()"},
        {"LaserStatusMarking", 3, 40002, "StartLaser()"},  {"LaserStatusMarking", 9, 9, "StartLaser()"},
        {"LaserStatusReady", 3, 40002, "StopLaser()"},     {"LaserStatusReady", 55, 55, "StopLaser()"},
        {"LaserStatusError", 0, 41001, nullptr},           {nullptr, 0, 41001, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status ? row.status : "<null>");
        executor.calls.clear();
        executor.result = row.executorResult;
        EXPECT_EQ(processor->SetLaserStatus(row.status, nullptr), row.result);
        EXPECT_EQ(executor.calls, row.call ? std::vector<std::string>{row.call} : std::vector<std::string>{});
    }
}

// The element holds a tree ID, and the processor passes on the name of the template it finds. An
// ID no template has gives 41003 and a deletion 41001, both before the executor is asked.
TEST_F(Templates, ActualTemplateByTreeId)
{
    EXPECT_EQ(Run("modify", kTemplates, "<ActualTemplate>tA</ActualTemplate>"), 0);
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"SetActualTemplate(A)"}));
    executor.calls.clear();
    EXPECT_EQ(Run("modify", kTemplates, "<ActualTemplate>tNone</ActualTemplate>"), 41003);
    EXPECT_EQ(Run("delete", kTemplates, "<ActualTemplate>tA</ActualTemplate>"), 41001);
    EXPECT_TRUE(executor.calls.empty());
    // The executor's "job missing" and "no database".
    executor.result = 7;
    EXPECT_EQ(Run("modify", kTemplates, "<ActualTemplate>tA</ActualTemplate>"), 40102);
    executor.result = 3;
    EXPECT_EQ(Run("modify", kTemplates, "<ActualTemplate>tA</ActualTemplate>"), 40101);
}

// The variable's kind decides the text sent: a prompt carries its length in six digits, so x:y
// with 3 characters becomes Prompt:P:000003:x:y, while a serial number goes without one. The
// database's online flag chooses the first argument.
TEST_F(Templates, VariableValuesGoToTheExecutor)
{
    const std::string prompt = kTemplateVariables + "/Variable[attribute::ID=\"p1\"]/Prompt/Value";
    const std::string serial = kTemplateVariables + "/Variable[attribute::ID=\"s1\"]/SerialNumber/Value";
    // Each to the job its template names, whatever job the job panel shows; a prompt's
    // value with its length, so that it may hold ':'.
    EXPECT_EQ(Run("modify", prompt, "<Value>x:y</Value>"), 0);
    EXPECT_EQ(Run("modify", serial, "<Value>5</Value>"), 0);
    database->online = false;
    EXPECT_EQ(Run("modify", prompt, "<Value>xy</Value>"), 0);
    database->online = true;
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"SetVarList(online, A, Prompt:P:000003:x:y)",
                                                        "SetVarList(online, A, Serial:S:5)",
                                                        "SetVarList(offline, A, Prompt:P:000002:xy)"}));
    executor.calls.clear();
    EXPECT_EQ(Run("modify", kTemplateVariables + "/Variable[attribute::ID=\"d1\"]/Date/Value", "<Value>1</Value>"),
              40011);
    EXPECT_EQ(Run("delete", prompt, "<Value>xy</Value>"), 41001);
    EXPECT_TRUE(executor.calls.empty());
    // Executor results and what the processor makes of them; 9 has no translation and passes
    // through.
    const std::pair<int, int> codes[] = {{15, 40104}, {14, 40103}, {3, 40101}, {1, 40000}, {9, 9}};
    for (const auto& [given, result] : codes) {
        executor.result = given;
        EXPECT_EQ(Run("modify", prompt, "<Value>xy</Value>"), result) << given;
    }
}

// The position is read from the tree's TemplateAdjust node, not from the command, whose element
// may be empty. Children count by their place: x, y, rotation, then the two scales. With three
// children both scales are 1 and the hook gets the template's ID; two or four children give 41003
// before the database is asked.
TEST_F(Templates, TemplateAdjustmentBecomesTheJobPosition)
{
    // Works on the fixture's database, executor and tree, so its calls show up in database->calls.
    AdjustRecorder recorder(*database, executor, *tree);
    const std::string adjust = kTemplateCaseA + "/TemplateAdjust";
    auto run = [&](const std::string& location, const char* element) {
        CommandElement command(element);
        return recorder.ExecuteHandler(command.get(), "modify", location.c_str());
    };
    // The mm after the number is dropped, so 20mm arrives as y=20.
    ASSERT_TRUE(ReplaceNode(adjust, "<TemplateAdjust><AdjustOffsetX>10</AdjustOffsetX><AdjustOffsetY>20mm"
                                    "</AdjustOffsetY><AdjustRotation>1.5</AdjustRotation></TemplateAdjust>"));
    EXPECT_EQ(run(adjust, "<TemplateAdjust/>"), 0);
    EXPECT_EQ(run(adjust + "/AdjustOffsetX", "<AdjustOffsetX>10</AdjustOffsetX>"), 0);
    EXPECT_EQ(database->calls, (std::vector<std::string>(2, "SetJobPosition(A, x=10,y=20,r=1.500000,sx=1.000000,sy=1.000000)")));
    EXPECT_EQ(recorder.ids, (std::vector<std::string>{"tA", "tA"}));

    database->calls.clear();
    // The names a to e show that order alone matters, and the line breaks between them must not
    // count as children.
    ASSERT_TRUE(ReplaceNode(adjust, "<TemplateAdjust>\n <a>-3</a>\n <b>+4</b>\n <c>-0.25</c>\n <d>2</d>\n "
                                    "<e>0.5</e>\n</TemplateAdjust>"));
    EXPECT_EQ(run(adjust, "<TemplateAdjust/>"), 0);
    EXPECT_EQ(database->calls,
              (std::vector<std::string>{"SetJobPosition(A, x=-3,y=4,r=-0.250000,sx=2.000000,sy=0.500000)"}));
    database->answer = false;
    EXPECT_EQ(run(adjust, "<TemplateAdjust/>"), 40000);

    ASSERT_TRUE(ReplaceNode(adjust, "<TemplateAdjust><a>1</a><b>2</b><c>3</c><d>4</d></TemplateAdjust>"));
    EXPECT_EQ(run(adjust, "<TemplateAdjust/>"), 41003);
    ASSERT_TRUE(ReplaceNode(adjust, "<TemplateAdjust><a>1</a><b>2</b></TemplateAdjust>"));
    EXPECT_EQ(run(adjust, "<TemplateAdjust/>"), 41003);
    // Two entries since the clearing: the accepted adjustment and the one the database refused.
    // The nodes with four and two children added none.
    EXPECT_EQ(database->calls.size(), 2u);
}

// A row that gets as far as the template ends in 40000 here. The other codes are refusals on the
// way: 41001 for the action at that location, 41002 for a missing ID, 40010 for a value.
TEST_F(Templates, ContentChangesReportTheTemplate)
{
    const std::string properties = kTemplateCaseA + "/TemplateProperties";
    const std::string pool = kTemplateCaseA + "/GraphObjectPool";
    const std::string object = pool + "/GraphObject[attribute::ID=\"b4\"]";
    const std::string text = object + "/TextField/TextFieldText";
    struct Row {
        const char* action;
        std::string location;
        const char* element;
        int result;
    };
    // The value check goes by the command's element, not by the node at the location, which is
    // GridVisible for all of them. It also looks at nested elements: a Barcode holding ModuleWidth
    // 633 fails, one with a height alone passes.
    const Row rows[] = {
        {"modify", properties + "/GridVisible", "<GridVisible>false</GridVisible>", 40000},
        // A module width or bearer thickness a code cannot take is refused (40010, a failed
        // replacement) before the template hears of it; one it takes goes on as every property
        // change.
        {"modify", properties + "/GridVisible", "<ModuleWidth>30.5</ModuleWidth>", 40010},
        {"modify", properties + "/GridVisible", "<ModuleWidth>0.005</ModuleWidth>", 40010},
        {"modify", properties + "/GridVisible", "<ModuleWidth>30</ModuleWidth>", 40000},
        {"modify", properties + "/GridVisible", "<BearerThick>9999</BearerThick>", 40010},
        {"modify", properties + "/GridVisible", "<BearerThick>4</BearerThick>", 40000},
        {"modify", properties + "/GridVisible",
         "<Barcode><BCodeHeight>100</BCodeHeight><ModuleWidth>633</ModuleWidth></Barcode>", 40010},
        {"modify", properties + "/GridVisible", "<Barcode><BCodeHeight>100</BCodeHeight></Barcode>", 40000},
        {"delete", properties, "<GridVisible/>", 41001},
        {"appendchild", object, "<Any/>", 41001},
        {"delete", pool, "<GraphObject/>", 41002},
        {"delete", pool, "<GraphObject ID=\"b9\"/>", 40000},
        {"appendchild", kTemplateCaseA + "/Layers/Layer/GraphObjects", "<GraphObjectRefs/>", 40000},
        {"modify", kTemplateCaseA + "/Layers", "<Layers/>", 41001},
        {"appendchild", text, "<TextLine/>", 40000},
        {"modify", text, "<TextFieldText/>", 41001},
        // The last child of the text is still a text line, and the line ends in a fragment.
        {"delete", text, "<TextLine/>", 40000},
        {"delete", text + "/TextLine[1]", "<TextFragment/>", 40000},
        {"appendchild", text + "/TextLine[1]/TextFragment[1]", "<Any/>", 41001},
        {"delete", text, "<BCodeText/>", 40000},
        // Templates are not built from the tree here.
        {"modify", kTemplateCaseA + "/ParameterSetID/..", "<Template/>", 40000},
        {"appendchild", kTemplates, "<Template Name=\"N\" ID=\"tN\"/>", 40000},
        {"appendchild", kTemplateCaseA, "<Any/>", 41001},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.action) + " " + row.location + " " + row.element);
        EXPECT_EQ(Run(row.action, row.location, row.element), row.result);
        EXPECT_EQ(output, "");
    }
    // A text left without a line at its end.
    ASSERT_TRUE(ReplaceNode(text, "<TextFieldText><TextX>1</TextX></TextFieldText>"));
    // The text must still end in a TextLine; its last child here is TextX, hence 40120.
    EXPECT_EQ(Run("delete", text, "<TextLine/>"), 40120);
}

TEST_F(Templates, TheLastLayerStays)
{
    // The location of a deletion is the "Layers" node itself, which has no "Layers" above it.
    const std::string layers = kTemplateCaseA + "/Layers";
    EXPECT_EQ(Run("delete", layers, "<Layer/>"), 45023);
    // A location below a "Layers" without layers left.
    ASSERT_TRUE(ReplaceNode(layers, "<Layers Mark=\"1\">\n</Layers>"));
    // The Mark attribute gives a location with Layers above it even when no Layer is left. The
    // line break inside is a text node and does not count as a layer, so this ends in 40014; with
    // one Layer the deletion goes on to 40000.
    EXPECT_EQ(Run("delete", layers + "/@Mark", "<Layer/>"), 40014);
    ASSERT_TRUE(ReplaceNode(layers, "<Layers Mark=\"1\"><Layer/></Layers>"));
    EXPECT_EQ(Run("delete", layers + "/@Mark", "<Layer/>"), 40000);
    EXPECT_EQ(Run("appendchild", layers + "/Layer", "<Layer/>"), 41001);
}

TEST_F(Templates, TemplateListsByTheirSelectCodes)
{
    // A null id leaves the ID attribute out, which the 40017 row below needs.
    auto list = [](const std::vector<std::pair<const char*, const char*>>& elements, const char* id = "aListN") {
        std::string xml = std::string("<TemplateList") + (id ? std::string(" ID=\"") + id + "\"" : "") +
                          "><TemplateListElements>";
        for (const auto& [code, templateId] : elements)
            xml += std::string("<TemplateListElement SelectCode=\"") + code + "\"><ListTemplateID>" + templateId +
                   "</ListTemplateID></TemplateListElement>";
        return xml + "</TemplateListElements></TemplateList>";
    };
    std::unique_ptr<POrder> out;
    {
        // 256 is the highest code accepted, since 257 is refused below. The map answers with job
        // names, not with the template IDs given here.
        CommandElement element(list({{"5", "tA"}, {"256", "tB"}}));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(processor->BuildTemplateList(element.get(), out, &db), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        auto* map = dynamic_cast<COrderMap*>(out.get());
        ASSERT_NE(map, nullptr);
        EXPECT_STREQ(map->GetJobName(5), "A");
        EXPECT_STREQ(map->GetJobName(256), "B");
        EXPECT_EQ(map->GetUuid(), "aListN");
    }
    const std::tuple<std::string, int, const char*> failures[] = {
        {list({{"257", "tA"}}), 40019, "iSelectCode out of range\n"},
        {list({{"-1", "tA"}}), 40019, "iSelectCode out of range\n"},
        {list({{"5", "tA"}, {"5", "tB"}}), 40019,
         "we don't allow more than one entry int the tree with the same SelectCode\n"},
        {list({{"5", "tA"}}, nullptr), 40017, ""},
        {list({}), 40019, ""},
        {list({{"5", "tMissing"}}), 40102, ""},
        {"<TemplateBatch ID=\"x\"/>", 41003, ""},
    };
    for (const auto& [xml, result, message] : failures) {
        SCOPED_TRACE(xml);
        CommandElement element(xml);
        // An order is put in before each failing build, so the null check at the end shows that a
        // failure drops what out held.
        out = std::make_unique<COrderMap>(&db);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(processor->BuildTemplateList(element.get(), out, &db), result);
        // Fetching the text also ends the capture; gtest allows one stdout capture at a time, so
        // this must come before the next row starts its own.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), message);
        EXPECT_EQ(out, nullptr);
    }
}

// One builder serves both kinds of list. It finds the entries by structure, so the names E and T
// do, and the line break between the two entries does not add a third order.
TEST_F(Templates, BatchesAndSequences)
{
    for (bool batch : {true, false}) {
        SCOPED_TRACE(batch);
        const std::string name = batch ? "TemplateBatch" : "TemplateSequence";
        const std::string elements = "<" + name + "Elements><E><T>tA</T></E>\n<E><T>tC</T></E></" + name + "Elements>";
        CommandElement element("<" + name + " ID=\"aQ\">" + elements + "</" + name + ">");
        std::unique_ptr<POrder> out;
        EXPECT_EQ(processor->BuildTemplateSequence(element.get(), out, &db, batch), 0);
        // Only a view into out: the failing builds below leave out null, so it must not be used
        // after them.
        auto* sequence = dynamic_cast<CSequentialOrder*>(out.get());
        ASSERT_NE(sequence, nullptr);
        // Mode true for a sequence, false (single step) for a batch.
        EXPECT_EQ(sequence->GetMode(), batch);
        EXPECT_EQ(sequence->GetOrderCount(), 2);

        CommandElement empty("<" + name + " ID=\"aQ\"><" + name + "Elements/></" + name + ">");
        EXPECT_EQ(processor->BuildTemplateSequence(empty.get(), out, &db, batch), 40019);
        EXPECT_EQ(out, nullptr);
        CommandElement missing("<" + name + " ID=\"aQ\"><" + name + "Elements><E><T>tZ</T></E></" + name +
                               "Elements></" + name + ">");
        EXPECT_EQ(processor->BuildTemplateSequence(missing.get(), out, &db, batch), 40102);
        CommandElement noId("<" + name + ">" + elements + "</" + name + ">");
        EXPECT_EQ(processor->BuildTemplateSequence(noId.get(), out, &db, batch), 40017);
        // The element is the one that built well above; the flag alone no longer fits its name,
        // which gives 41003.
        EXPECT_EQ(processor->BuildTemplateSequence(element.get(), out, &db, !batch), 41003);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(Templates, OrderPreviewAsSvg)
{
    // Starts at a value no check expects, so the 40102 below must have been written by the call.
    int code = -1;
    EXPECT_EQ(processor->RenderOrderSvg("NoSuchJob", code, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(code, 40102);
    for (bool online : {true, false}) {
        database->online = online;
        for (int size : {0, 1000}) {
            SCOPED_TRACE(std::to_string(size) + (online ? " online" : " offline"));
            std::unique_ptr<char[]> svg = processor->RenderOrderSvg("C", code, 0, 0, size, size);
            EXPECT_EQ(code, 0);
            ASSERT_NE(svg, nullptr);
            // Parsing checks that the text is well-formed XML; the node belongs to parsed and is
            // valid only in this scope.
            CommandElement parsed(svg.get());
            ASSERT_NE(parsed.get(), nullptr) << svg.get();
            EXPECT_STREQ(CXmlLibWrapper::GetName(parsed.get()), "svg");
            EXPECT_NE(std::string(svg.get()).find("polyline"), std::string::npos) << svg.get();
        }
    }
    // GetDatabase answers null here, which gives 40101 and no text even for the job that rendered
    // above.
    RecordingDatabase none(nullptr);
    CXmlCommandRemoteProcessor withoutDatabase(none, executor, *tree);
    EXPECT_EQ(withoutDatabase.RenderOrderSvg("C", code, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(code, 40101);
}

// References come out as names, PS and C, not as the IDs the template holds. An element without
// children gives 40000, and an ID that no parameter set has gives 45023.
TEST_F(Templates, JobElement)
{
    std::string config, parameterSet, text, position;
    xmlNodePtr job = tree->FindNodeAt(kTemplateCaseA.c_str());
    EXPECT_EQ(processor->ReadJobElement(job, config, parameterSet, text, position, nullptr), 0);
    EXPECT_EQ(parameterSet, "PS");
    EXPECT_EQ(config, "C");
    EXPECT_EQ(position, "x=0,y=0,r=0.000000,sx=1.000000,sy=1.000000");
    EXPECT_NE(text.find("Prompt("), std::string::npos) << text;
    CommandElement empty("<Template/>");
    EXPECT_EQ(processor->ReadJobElement(empty.get(), config, parameterSet, text, position, nullptr), 40000);
    CommandElement unknown("<Template><P>aNone</P></Template>");
    EXPECT_EQ(processor->ReadJobElement(unknown.get(), config, parameterSet, text, position, nullptr), 45023);
}

// --- IDs holding quotes ---------------------------------------------------------------------------------

class QuotedIds : public ProcessorTest {
protected:
    // The base must run first, as it builds the tree these nodes are added to. The tree's document
    // owns them, so nothing is freed here.
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // Elements whose IDs hold an apostrophe and a bracket.
        xmlNodePtr templates = tree->FindNodeAt(kTemplates);
        // An XPath 1.0 string literal has no escapes and cannot hold the quote that encloses it,
        // so this ID works only between double quotes. Its bracket must not end the predicate
        // early.
        xmlNodePtr odd = xmlNewChild(templates, nullptr, BAD_CAST "Template", nullptr);
        xmlNewProp(odd, BAD_CAST "Name", BAD_CAST "Odd");
        xmlNewProp(odd, BAD_CAST "ID", BAD_CAST "t'x]");
        xmlNodePtr set = xmlNewChild(tree->FindNodeAt("/Root/Databases/Database/ParameterSets"), nullptr,
                                     BAD_CAST "ParameterSet", nullptr);
        xmlNewProp(set, BAD_CAST "Name", BAD_CAST "OddSet");
        xmlNewProp(set, BAD_CAST "ID", BAD_CAST "p'x]");
        xmlNodePtr pool = tree->FindNodeAt((kTemplateCaseA + "/GraphObjectPool").c_str());
        // The text starts with v'1], which makes the variable of that ID count as referenced in
        // the deletion test.
        xmlNewChild(pool, nullptr, BAD_CAST "Mark", BAD_CAST "v'1]x");
    }
};

TEST_F(QuotedIds, SelectExactlyTheNodeWithThatIdOrNone)
{
    // The actual template.
    EXPECT_EQ(Run("modify", kTemplates, "<ActualTemplate>t'x]</ActualTemplate>"), 0);
    EXPECT_EQ(Run("modify", kTemplates, "<ActualTemplate>t\"x</ActualTemplate>"), 41003);
    // Pasted into a double-quoted predicate, this text would close it and select tA as well. Taken
    // as one ID it matches no template, so the executor hears nothing.
    EXPECT_EQ(Run("modify", kTemplates,
                  "<ActualTemplate>x\"] | //Template[attribute::ID=\"tA</ActualTemplate>"),
              41003);
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"SetActualTemplate(Odd)"}));

    // A job's parameter-set reference.
    const std::string reference = kTemplateCaseA + "/ParameterSetID";
    EXPECT_EQ(Run("modify", reference, "<ParameterSetID>p'x]</ParameterSetID>"), 0);
    EXPECT_EQ(Run("modify", reference, "<ParameterSetID>x\"] | //ParameterSet[attribute::ID=\"aSetPS2</ParameterSetID>"),
              45023);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"SetJobParameterSet(A, OddSet)"}));

    // A job element naming the set.
    std::string config, parameterSet, text, position;
    CommandElement job("<Template><P>p'x]</P></Template>");
    // The element holds nothing but the set's reference, so the read ends in 41003, yet
    // parameterSet has been filled by then.
    EXPECT_EQ(processor->ReadJobElement(job.get(), config, parameterSet, text, position, nullptr), 41003);
    EXPECT_EQ(parameterSet, "OddSet");
    CommandElement quoted("<Template><P>aSetPS\"]|//*[attribute::ID=\"aSetPS</P></Template>");
    EXPECT_EQ(processor->ReadJobElement(quoted.get(), config, parameterSet, text, position, nullptr), 45023);

    // The reference test of a variable.
    const std::string variables = kTemplateCaseA + "/Variables";
    // The Mark in the pool begins with v'1], so this variable is in use. The next two IDs begin no
    // text there, though the first reads like a condition on p1, and their deletion gives 0.
    EXPECT_EQ(Run("delete", variables, "<Variable ID=\"v'1]\"/>"), 40112);
    EXPECT_EQ(Run("delete", variables, "<Variable ID='x\") or starts-with(.,\"p1'/>"), 0);
    EXPECT_EQ(Run("delete", variables, "<Variable ID='p1\"'/>"), 0);
}

// Each reference is looked up by ID and passed on as a name: aSetPS2 as PS2, aConfC as C.
TEST_F(Templates, JobReferences)
{
    const std::string parameterSet = kTemplateCaseA + "/ParameterSetID";
    const std::string configuration = kTemplateCaseA + "/ConfigurationID";
    EXPECT_EQ(Run("modify", parameterSet, "<ParameterSetID>aSetPS2</ParameterSetID>"), 0);
    EXPECT_EQ(Run("modify", configuration, "<ConfigurationID>aConfC</ConfigurationID>"), 0);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"SetJobParameterSet(A, PS2)", "SetJobConfig(A, C)"}));
    // The lookup still succeeds, so the code tells which reference the database refused: 40105 for
    // the set, 40106 for the configuration. The unknown aNone ends in 45023 instead.
    database->answer = false;
    EXPECT_EQ(Run("modify", parameterSet, "<ParameterSetID>aSetPS2</ParameterSetID>"), 40105);
    EXPECT_EQ(Run("modify", configuration, "<ConfigurationID>aConfC</ConfigurationID>"), 40106);
    EXPECT_EQ(Run("modify", configuration, "<ConfigurationID>aNone</ConfigurationID>"), 45023);
    EXPECT_EQ(Run("delete", kTemplateCaseA, "<ConfigurationID>aConfC</ConfigurationID>"), 41001);
}

}  // namespace qx::test
