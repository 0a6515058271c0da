/*
 * Routes one XML change command to a member handler and decides whether changes to variables are
 * acceptable. ExecuteHandler finds the node at the location and looks in m_handlers first by path,
 * then by name; the chosen handler gets the action, location and element and returns a code, 0
 * meaning accepted. The variable handlers resolve the location again to find the enclosing
 * template, then search it for users of the variable. That result decides whether a deletion is
 * refused or the template has to be updated.
 */
#include "app/remote/executor/CXmlCommandProcessor.h"

#include <cstdio>

#include "app/datatree/XPathFragments.h"
#include "app/remote/executor/ProcessorCodes.h"
#include "app/remote/executor/internal/ProcessorTree.h"

using namespace qx::processor;

CXmlCommandProcessor::~CXmlCommandProcessor() = default;

bool CXmlCommandProcessor::IsModifyAction(const char* action) { return ActionIs(action, "modify"); }

void CXmlCommandProcessor::WriteDiagnostic(const char* point)
{
    // The point number tells which exit of ExecuteHandler was taken; the flush brings the line out
    // at once even when stdout is buffered.
    std::printf("*** Error at ExecuteHandler Loc(%s)\r\n", point);
    std::fflush(stdout);
}

int CXmlCommandProcessor::ExecuteHandler(xmlNodePtr element, const char* action, const char* location)
{
    int code = 0;
    xmlNodePtr node = FindNode(location, code);
    if (!node) {
        WriteDiagnostic("01");
        return code;
    }
    std::unique_ptr<char[]> plain = CXmlLibWrapper::GetNodePath(node, true);
    if (!plain) {
        WriteDiagnostic("02");
        return qx::xmlcode::kNameMissing;
    }
    // For a deletion the element's name is added to the path of the node found: "/A/B" with an
    // element C looks up "/A/B/C".
    std::string key = plain.get();
    // A deletion is keyed by the path the deleted element had.
    if (ActionIs(action, "delete"))
        key += "/" + NameOf(element);
    // An entry for the exact path wins over one for the name. If that entry holds a null handler
    // the command ends here, without trying the name.
    if (auto found = m_handlers.find(key.c_str()); found != m_handlers.end()) {
        if (!found->second) {
            WriteDiagnostic("03");
            return qx::xmlcode::kNoHandler;
        }
        return (this->*found->second)(action, location, element);
    }
    // An append is judged by the node that receives the child, other actions by the element
    // itself: appending a Variable to a node named Variables looks up "Variables".
    const std::string name = ActionIs(action, "appendchild") ? NameOf(node) : NameOf(element);
    if (name.empty()) {
        WriteDiagnostic("04");
        return qx::xmlcode::kNameMissing;
    }
    auto found = m_handlers.find(name.c_str());
    if (found == m_handlers.end()) {
        WriteDiagnostic("06");
        return qx::xmlcode::kNoHandler;
    }
    if (!found->second) {
        WriteDiagnostic("05");
        return qx::xmlcode::kNoHandler;
    }
    return (this->*found->second)(action, location, element);
}

int CXmlCommandProcessor::DispatchAction(const char* action, const char* location, xmlNodePtr element)
{
    // The action name is the only thing tested here; anything but these two, "modify" included, is
    // refused.
    if (ActionIs(action, "appendchild"))
        return HandleAppendChildAction(action, location, element);
    if (ActionIs(action, "delete"))
        return HandleDeleteAction(action, location, element);
    return qx::xmlcode::kActionRefused;
}

int CXmlCommandProcessor::HandleVariables(const char* action, const char*, xmlNodePtr element)
{
    // This only gives permission: 0 lets the append go ahead, and the tree is not touched here.
    if (!ActionIs(action, "appendchild") || !NameIs(element, "Variable"))
        return qx::xmlcode::kActionRefused;
    return 0;
}

int CXmlCommandProcessor::HandleVariable(const char* action, const char* location, xmlNodePtr element)
{
    if (!NameIs(element, "Variable"))
        return qx::xmlcode::kActionRefused;
    // A modification is passed on before the deletion test, since changing a variable in use is
    // allowed but deleting it answers kInUse.
    if (IsModifyAction(action))
        return HandleVariableField(action, location, element);
    if (!ActionIs(action, "delete"))
        return qx::xmlcode::kActionRefused;
    const std::string id = Attribute(element, "ID").value_or(std::string());
    std::string templatePath;
    if (int code = FindTemplatePath(location, templatePath); code != 0)
        return code;
    return IsVariableReferenced(templatePath, id.c_str()) ? qx::xmlcode::kInUse : 0;
}

int CXmlCommandProcessor::HandleVariableField(const char* action, const char* location, xmlNodePtr)
{
    if (!IsModifyAction(action))
        return qx::xmlcode::kActionRefused;
    int code = 0;
    xmlNodePtr node = FindNode(location, code);
    if (!node)
        return code;
    // The location may name the variable or something inside it, so the search climbs from the
    // node itself. ParentElement gives null above the root element, which ends the loop.
    xmlNodePtr variable = node;
    while (variable && !NameIs(variable, "Variable"))
        variable = ParentElement(variable);
    if (!variable)
        return qx::xmlcode::kNotFound;
    const std::string id = Attribute(variable, "ID").value_or(std::string());
    std::string templatePath;
    if (code = FindTemplatePath(location, templatePath); code != 0)
        return code;
    // A variable without users needs no further work; otherwise the outcome of UpdateTemplate
    // becomes the handler's result.
    return IsVariableReferenced(templatePath, id.c_str()) ? UpdateTemplate(templatePath) : 0;
}

int CXmlCommandProcessor::FindTemplatePath(const char* location, std::string& path)
{
    int code = 0;
    xmlNodePtr node = FindNode(location, code);
    // A null from one step is carried through the next, so the single test below covers them all.
    // Whatever failed, the caller gets kNotFound and its path stays unchanged.
    xmlNodePtr templateNode = node ? CXmlLibWrapper::FindNamedNode(node, "Template") : nullptr;
    std::unique_ptr<char[]> text = templateNode ? CXmlLibWrapper::GetNodePath(templateNode, false) : nullptr;
    if (!text)
        return qx::xmlcode::kNotFound;
    path = text.get();
    return 0;
}

bool CXmlCommandProcessor::IsVariableReferenced(const std::string& templatePath, const char* variableId)
{
    // The search is confined to the GraphObjectPool of this one template, so a use in another
    // template does not count. One matching node is enough.
    std::optional<std::string> users =
        qx::StartsWithPath(templatePath + "/GraphObjectPool" + qx::kAnywhere + "*", variableId ? variableId : "");
    if (!users)
        return false;
    int code = 0;
    return FindNode(users->c_str(), code) != nullptr;
}
