/*
 * Draws a stored order as SVG text, and turns XML elements that describe template lists,
 * sequences, batches and jobs into order objects or plain strings. The two builders check the
 * element first, fill a local object and move it into the out pointer as their last step, so a
 * failed call leaves that pointer empty. References in the XML are IDs, which are resolved to
 * names through the document tree before they reach an order or an output string. Success is code
 * 0; the renderer reports its code through a reference because it returns the text buffer.
 */
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/datatree/DatabasePaths.h"
#include "app/remoteexec/CXmlCommandQXProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/remoteexec/ProcessorCodes.h"
#include "app/remoteexec/internal/ProcessorTree.h"
#include "app/remoteexec/JobSvg.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParameterSetIdList.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

using namespace qx::processor;
namespace code = qx::xmlcode;

namespace {

// Select codes 0 to 256 name the jobs of a template list.
constexpr unsigned kMaxSelectCode = 256;

// The leading optional sign and digits of the text, as atoi reads them.
int SelectCodeOf(const std::string& text)
{
    // Blank text and text without leading digits both give 0, which is itself a valid select code.
    // The bound on value stops the loop after nine significant digits, so the result is at most
    // 999999999 and fits a 32-bit int.
    long value = 0;
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}

// The "Name" of the template whose ID is the text of the element's first child.
std::optional<std::string> TemplateNameOfElement(const CXmlDomTreeCtrl& tree, xmlNodePtr element)
{
    std::optional<std::string> id = ContentOf(FirstElement(element));
    if (!id)
        return std::nullopt;
    // The look-up's own code in found is dropped here; callers see an empty result and report
    // kReferenceMissing.
    int found = 0;
    return Attribute(FindByAttribute(tree, qx::treepath::db::kTemplateIdPrefix, *id, found), "Name");
}

void Message(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}  // namespace

std::unique_ptr<char[]> CXmlCommandQXProcessor::RenderOrderSvg(const char* name, int& code, int r1, int r2, int r3,
                                                               int r4)
{
    // The parameter hides the namespace alias of the same name, yet code::kNoDatabase still
    // compiles, since a name before :: is looked up only among namespaces, types and templates.
    code = 0;
    CPerDatabase* database = Database().GetDatabase();
    if (!database) {
        code = code::kNoDatabase;
        return nullptr;
    }
    // The cast also yields null for an entry that is not a COrder, so a wrong type is reported
    // like a missing one.
    auto* order = dynamic_cast<COrder*>(database->GetEntry("Order", name));
    if (!order) {
        code = code::kReferenceMissing;
        return nullptr;
    }
    // Stays null while online; otherwise the pool is made once, kept in m_pFontPool and reused by
    // later calls.
    CSysFontPool* fontPool = nullptr;
    if (!Database().IsOnline()) {
        // A database file draws its TrueType texts from the processor's own pool.
        if (!m_pFontPool)
            m_pFontPool = new CSysFontPool(database);
        fontPool = m_pFontPool;
    }
    std::string text;
    if (!qx::remote::RenderJobSvg(*order, database, fontPool, {r1, r2, r3, r4}, nullptr, text)) {
        code = code::kReferenceMissing;
        return nullptr;
    }
    // The extra byte carries the terminating zero, so the caller can use the buffer as a C string.
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    return buffer;
}

// Refuses the whole list on the first bad entry: a select code out of range, a code used twice, or
// a template that cannot be resolved. An entry with no SelectCode or no child element is skipped
// and does no harm to the rest.
int CXmlCommandQXProcessor::BuildTemplateList(xmlNodePtr element, std::unique_ptr<POrder>& out,
                                              CPerDatabase* database)
{
    out.reset();
    std::optional<std::string> id = Attribute(element, "ID");
    if (!id)
        return code::kListWithoutId;
    if (!NameIs(element, "TemplateList"))
        return code::kIncomplete;
    auto list = std::make_unique<COrderMap>(database);
    list->SetUuid(*id);
    xmlNodePtr elements = FirstElement(element);
    if (!NameIs(elements, "TemplateListElements"))
        return code::kIncomplete;
    if (!FirstElement(elements))
        return code::kBadListElements;
    int result = 0;
    for (xmlNodePtr child = FirstElement(elements); child && result == 0; child = NextElement(child)) {
        std::optional<std::string> selectText = Attribute(child, "SelectCode");
        if (!selectText || !FirstElement(child))
            continue;
        const int selectCode = SelectCodeOf(*selectText);
        // The cast folds both bounds into one test: -1 becomes a huge unsigned number and fails
        // like 257, while 0 and 256 pass. It must come before the code is used to address the
        // list.
        if (static_cast<unsigned>(selectCode) > kMaxSelectCode) {
            Message("iSelectCode out of range");
            result = code::kBadListElements;
            break;
        }
        if (list->GetJobName(selectCode)) {
            Message("we don't allow more than one entry int the tree with the same SelectCode");
            result = code::kBadListElements;
            break;
        }
        std::optional<std::string> name = TemplateNameOfElement(Tree(), child);
        if (!name || !list->SetJobName(selectCode, name->c_str()))
            result = code::kReferenceMissing;
    }
    if (result == 0)
        out = std::move(list);
    return result;
}

// Serves two element kinds with one layout; batch picks the expected element names and sets mode
// 0, where a sequence gets mode 1. Unlike the template list, no child is skipped: one unresolved
// template fails the call.
int CXmlCommandQXProcessor::BuildTemplateSequence(xmlNodePtr element, std::unique_ptr<POrder>& out,
                                                  CPerDatabase* database, bool batch)
{
    out.reset();
    std::optional<std::string> id = Attribute(element, "ID");
    if (!id)
        return code::kListWithoutId;
    if (!NameIs(element, batch ? "TemplateBatch" : "TemplateSequence"))
        return code::kIncomplete;
    auto sequence = std::make_unique<CSequentialOrder>(database);
    sequence->SetUuid(*id);
    sequence->SetMode(batch ? 0 : 1);
    xmlNodePtr elements = FirstElement(element);
    if (!NameIs(elements, batch ? "TemplateBatchElements" : "TemplateSequenceElements"))
        return code::kIncomplete;
    if (!FirstElement(elements))
        return code::kBadListElements;
    for (xmlNodePtr child = FirstElement(elements); child; child = NextElement(child)) {
        std::optional<std::string> name = TemplateNameOfElement(Tree(), child);
        if (!name)
            return code::kReferenceMissing;
        sequence->InsertOrder(1, *name);
    }
    out = std::move(sequence);
    return 0;
}

// Fills the outputs step by step, so after a failure some may already be set; they are complete
// only when 0 is returned.
int CXmlCommandQXProcessor::ReadJobElement(xmlNodePtr element, std::string& configName,
                                           std::string& parameterSetName, std::string& templateText,
                                           std::string& position, const qx::ITemplateTree* context)
{
    if (!FirstElement(element))
        return code::kNotFound;
    // The first two children name the parameter set and the configuration by ID.
    const char* const prefixes[] = {qx::treepath::db::kParameterSetIdPrefix, qx::treepath::db::kConfigurationIdPrefix};
    // Runs parallel to prefixes: child 0 yields the parameter set name, child 1 the configuration
    // name.
    std::string* names[] = {&parameterSetName, &configName};
    for (int i = 0; i < 2; ++i) {
        const std::string id = TextOf(ChildElement(element, i));
        names[i]->clear();
        // A missing reference is allowed and leaves the name empty; an ID that is given must
        // resolve.
        if (id.empty())
            continue;
        int found = 0;
        xmlNodePtr node = FindByAttribute(prefixes[i], id, found);
        if (!node)
            return found;
        std::optional<std::string> name = Attribute(node, "Name");
        if (!name)
            return code::kNotFound;
        *names[i] = *name;
    }
    AdjustValues values;
    if (int result = ReadAdjustValues(ChildElement(element, 2), values); result != 0)
        return result;
    position = FormatJobPosition(values);
    CXmlDom2TemplateText writer(context);
    CParameterSetIdList parameterSets;
    // Takes ownership of the generated array, which is freed after its text has been copied into
    // templateText.
    std::unique_ptr<char[]> text(writer.Generate(element, parameterSets));
    if (!text)
        return code::kNotFound;
    templateText = text.get();
    return 0;
}
