// A command document of any content run through the XML command processor against a
// controller tree with a job, two parameter sets and a configuration, with the database
// client's own stores on an in-memory database: every command answers a code, nothing
// reads outside the nodes, nothing leaks. The input is the document's bytes; each
// "Command" child of its root is run with its "Action", its "Location" and its first
// child element.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remoteexec/CXmlCommandRemoteProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"

namespace {

using W = CXmlLibWrapper;

constexpr char kTree[] =
    "<Root><Databases><Database Name=\"db\" ID=\"1\" Type=\"online\"><Templates>"
    "<Template Name=\"A\" ID=\"tA\"><ParameterSetID>aSetPS</ParameterSetID><ConfigurationID>aConfC</ConfigurationID>"
    "<TemplateAdjust><AdjustOffsetX>0</AdjustOffsetX><AdjustOffsetY>0</AdjustOffsetY>"
    "<AdjustRotation>0</AdjustRotation></TemplateAdjust>"
    "<TemplateProperties><GridVisible>true</GridVisible></TemplateProperties>"
    "<Layers><Layer Name=\"L\" ID=\"l1\"><GraphObjects/></Layer></Layers>"
    "<Variables><Variable Name=\"P\" ID=\"p1\"><Prompt><Value>ab</Value><MaxLength>10</MaxLength></Prompt>"
    "</Variable><Variable Name=\"S\" ID=\"s1\"><SerialNumber><Value>1</Value></SerialNumber></Variable></Variables>"
    "<GraphObjectPool><GraphObject ID=\"b4\"><TextField><TextFieldText><TextLine ID=\"x1\"><TextFragment ID=\"x2\">"
    "<Token><VariableID>p1</VariableID></Token></TextFragment></TextLine></TextFieldText></TextField></GraphObject>"
    "</GraphObjectPool></Template></Templates>"
    "<ParameterSets><ParameterSet Name=\"PS\" ID=\"aSetPS\"><Indices>"
    "<Index ID=\"aIdx1\"><vMark>100</vMark><ManualMode>1</ManualMode></Index>"
    "<Index ID=\"aIdx2\"><vMark>200</vMark></Index></Indices><ManualMode>0</ManualMode></ParameterSet>"
    "</ParameterSets><Configurations><Configuration Name=\"C\" ID=\"aConfC\">"
    "<StartTrigger><StartDelay>0</StartDelay><TriggerSource>auto</TriggerSource></StartTrigger>"
    "<ConsecutiveTrigger><ConsecutiveDelay>5</ConsecutiveDelay><TriggerSource>none</TriggerSource></ConsecutiveTrigger>"
    "<StopTrigger><StopDelay>5</StopDelay><TriggerSource>auto</TriggerSource></StopTrigger>"
    "<MOTF_Configuration><Type>Encoder</Type><Angle>0</Angle><FixedSpeed>1</FixedSpeed><Encoder>"
    "<DistancePerRotation>1</DistancePerRotation><PulsesPerRotation>1</PulsesPerRotation><Direction>left</Direction>"
    "</Encoder></MOTF_Configuration></Configuration></Configurations>"
    "</Database></Databases><Lasers/></Root>";

void LoadTree(CXmlDomTreeCtrl& tree)
{
    tree.CreateDocument();
    xmlDocPtr source = W::ParseMemory(kTree, sizeof kTree - 1);
    xmlNodePtr root = W::GetRootElement(tree.GetDocument());
    while (xmlNodePtr child = W::GetChildren(root))
        W::FreeNode(child);
    for (xmlNodePtr child = W::GetChildren(W::GetRootElement(source)); child; child = W::GetNext(child))
        W::AddChild(root, W::CopyNode(child, 1));
    W::FreeDoc(source);
}

void FillDatabase(CPerDatabase& database)
{
    auto* set = new CParameterSet(&database);
    set->SetUuid("aSetPS");
    for (int i = 1; i <= 2; ++i) {
        auto parameter = set->NewParameter();
        parameter->SetUuid(i == 1 ? "aIdx1" : "aIdx2");
        set->SetParameter(std::move(parameter), i);
    }
    database.InsertEntry(set, "PSet", "PS");
    auto* configuration = new CProductConf(&database);
    configuration->SetUuid("aConfC");
    database.InsertEntry(configuration, "Product", "C");
    auto* job = new COrder(&database);
    job->SetTemplateName("A");
    database.InsertEntry(job, "Order", "A");
}

const char* Text(const std::unique_ptr<char, qx::XmlTextFree>& text) { return text ? text.get() : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    xmlDocPtr document = W::ParseMemory(reinterpret_cast<const char*>(data), size);
    if (!document)
        return 0;
    // The target's own data trees, made once (the tree is loaded again for each input).
    static CXmlDomTreeHolder trees(nullptr);
    CXmlDomTreeCtrl* tree = trees.GetTree();
    LoadTree(*tree);
    CPerDatabase database;
    FillDatabase(database);
    // A database client of the input's own on the database; an executor that answers
    // every request with an error.
    qx::UiHooks hooks;
    CDatabaseClient client(hooks);
    client.SetDatabase(&database);
    {
        qx::ClientProcessorDatabase operations(client);
        CQuorvantixCommands executor;
        CXmlCommandRemoteProcessor processor(operations, executor, *tree);
        for (xmlNodePtr command = W::GetChildren(W::GetRootElement(document)); command; command = W::GetNext(command)) {
            if (command->type != XML_ELEMENT_NODE)
                continue;
            qx::XmlText action(W::GetProp(command, "Action"));
            qx::XmlText location(W::GetProp(command, "Location"));
            xmlNodePtr element = W::GetChildren(command);
            while (element && element->type != XML_ELEMENT_NODE)
                element = element->next;
            processor.ExecuteHandler(element, Text(action), Text(location));
        }
    }
    client.SetDatabase(nullptr);
    W::FreeDoc(document);
    return 0;
}
