/*
 * Carries out the shared parts of the XML command tests: a recording database that notes each call
 * as text and gives preset answers, and a fixture that runs commands on a real tree. SetUp fills
 * the database, lets the derived test adjust it, builds the tree from it and then creates the
 * processor over both. Run parses the element, hands it to the processor and keeps what was
 * printed, after which the tests compare the result code with the recorded calls.
 */
#include "ProcessorTestSupport.h"

#include <algorithm>

#include <libxml/tree.h>

#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"

namespace qx::test {

namespace {

const char* Mode(bool update) { return update ? "update" : "create"; }

}  // namespace

int RecordingDatabase::StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                                         const std::string& storedName, bool update)
{
    calls.push_back("StoreParameterSet(" + name + ", " + storedName + ", " + Mode(update) + ")");
    storedElement = element;
    storedSet = set;
    // A created set is inserted so that tests can find it by name; an update concerns one that is
    // already there, and a failing storeResult leaves the database unchanged.
    if (storeResult == 0 && !update)
        database->InsertEntry(set, "PSet", name.c_str());
    return storeResult;
}

int RecordingDatabase::StoreProductConfig(CProductConf* configuration, const std::string& name,
                                          const std::string& storedName, bool update)
{
    calls.push_back("StoreProductConfig(" + name + ", " + storedName + ", " + Mode(update) + ")");
    storedConfiguration = configuration;
    if (storeResult == 0 && !update)
        database->InsertEntry(configuration, "Product", name.c_str());
    return storeResult;
}

bool RecordingDatabase::SetParameterSetMaxUsedIndex(const std::string& name, int count)
{
    calls.push_back("SetParameterSetMaxUsedIndex(" + name + ", " + std::to_string(count) + ")");
    return answer;
}

bool RecordingDatabase::SetJobParameterSet(const std::string& job, const std::string& parameterSet)
{
    calls.push_back("SetJobParameterSet(" + job + ", " + parameterSet + ")");
    return answer;
}

bool RecordingDatabase::SetJobConfig(const std::string& job, const std::string& configuration)
{
    calls.push_back("SetJobConfig(" + job + ", " + configuration + ")");
    return answer;
}

bool RecordingDatabase::SetJobPosition(const std::string& job, const std::string& position)
{
    calls.push_back("SetJobPosition(" + job + ", " + position + ")");
    return answer;
}

bool RecordingDatabase::EraseServerEntry(const std::string& category, const std::string& name)
{
    calls.push_back("EraseServerEntry(" + category + ", " + name + ")");
    // Refusal goes by category, not by name: with "Order" in the list the erasure of any order
    // fails.
    return std::find(refusedErasures.begin(), refusedErasures.end(), category) == refusedErasures.end();
}

CommandElement::CommandElement(const std::string& xml)
{
    if (xml.empty())
        return;
    m_pDocument = CXmlLibWrapper::ParseMemory(xml.c_str(), xml.size());
    // The element belongs to the parsed document, so the pointer is good only as long as this
    // object lives.
    m_pElement = m_pDocument ? CXmlLibWrapper::GetRootElement(m_pDocument) : nullptr;
}

CommandElement::~CommandElement() { CXmlLibWrapper::FreeDoc(m_pDocument); }

void ProcessorTest::SetUp()
{
    TreeDatabase::SetUp();
    FillDatabase();
    PrepareDatabase();
    UseStoredFixture();
    // Comes after PrepareDatabase because the tree takes its content from the database at this
    // moment; later changes to either have to be made by the test or the command.
    ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), 0);
    database = std::make_unique<RecordingDatabase>(&db);
    processor = std::make_unique<CXmlCommandRemoteProcessor>(*database, executor, *tree);
}

int ProcessorTest::Run(const char* action, const std::string& location, const std::string& elementXml)
{
    CommandElement element(elementXml);
    ::testing::internal::CaptureStdout();
    const int result = processor->ExecuteHandler(element.get(), action, location.c_str());
    output = ::testing::internal::GetCapturedStdout();
    return result;
}

bool ProcessorTest::ReplaceNode(const std::string& location, const std::string& xml)
{
    xmlNodePtr old = tree->FindNodeAt(location.c_str());
    CommandElement element(xml);
    if (!old || !element.get())
        return false;
    // The parsed element dies with its own document at the end of this method, so the tree
    // receives a deep copy made for its document.
    xmlNodePtr copy = xmlDocCopyNode(element.get(), tree->GetDocument(), 1);
    xmlReplaceNode(old, copy);
    // xmlReplaceNode unlinks the old node without freeing it. Node pointers fetched from the
    // replaced part earlier are invalid from here on.
    xmlFreeNode(old);
    return true;
}

xmlNodePtr ProcessorTest::AddPath(const std::string& path)
{
    xmlNodePtr node = xmlDocGetRootElement(tree->GetDocument());
    // The path must begin with "/Root/", which is skipped unchecked because the walk starts at the
    // root element. "/Root/A/B" yields the steps "A" and "B".
    std::size_t start = std::string("/Root/").size();
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        xmlNodePtr child = CXmlLibWrapper::FindChild(node, name.c_str());
        // Existing children are reused, so adding the same path twice creates no duplicates.
        node = child ? child : xmlNewChild(node, nullptr, BAD_CAST name.c_str(), nullptr);
        start = end + 1;
    }
    return node;
}

std::string ProcessorTest::PathOf(const std::string& location) const
{
    std::unique_ptr<char[]> path = CXmlLibWrapper::GetNodePath(tree->FindNodeAt(location.c_str()), false);
    // A readable text instead of null, so that a failed comparison shows that no path was found.
    return path ? path.get() : "<none>";
}

}  // namespace qx::test
