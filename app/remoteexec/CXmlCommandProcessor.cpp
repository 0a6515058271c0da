/*
 * Decides whether a change to the XML job tree is accepted, by routing each action on an element
 * to a handler. ExecuteHandler resolves the location in the tree and looks for a handler first by
 * path and then by name. The variable handlers refuse to delete a variable that graph objects
 * still refer to, and have the template updated when such a variable is modified. Zero means
 * accepted, and any other code is returned to the caller as the reason. Locations are resolved
 * against the shared tree m_tree, so it has to be loaded before an action is run.
 */
#include "app/remoteexec/CXmlCommandProcessor.h"

#include <cstdio>

#include "app/datatree/XPathFragments.h"
#include "app/remoteexec/ProcessorCodes.h"
#include "app/remoteexec/internal/ProcessorTree.h"

using namespace qx::processor;

CXmlCommandProcessor::~CXmlCommandProcessor() = default;

// A null node comes with the reason in code, which callers can return as it is.
xmlNodePtr CXmlCommandProcessor::FindNode(const char* location, int& code) const
{
    return qx::processor::FindNode(m_tree, location, code);
}

xmlNodePtr CXmlCommandProcessor::FindByAttribute(const char* prefix, const std::string& value, int& code) const
{
    return qx::processor::FindByAttribute(m_tree, prefix, value, code);
}

bool CXmlCommandProcessor::IsModifyAction(const char* action) { return ActionIs(action, "modify"); }

void CXmlCommandProcessor::WriteDiagnostic(const char* point)
{
    std::printf("*** Error at ExecuteHandler Loc(%s)\r\n", point);
    // Flushed at once, because stdout may be buffered when it is redirected and the line would
    // otherwise appear late.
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
    // A named object, so that it lasts until the chosen handler has returned; an unnamed temporary
    // would end on this line.
    const ScopedLocationResult reuse(location, node, code);
    std::unique_ptr<char[]> plain = CXmlLibWrapper::GetNodePath(node, true);
    if (!plain) {
        WriteDiagnostic("02");
        return qx::xmlcode::kNameMissing;
    }
    // For a deletion the location is that of the parent, so the element's name is added: path
    // "/A/B" and element "C" give the key "/A/B/C".
    std::string key = plain.get();
    // A deletion is keyed by the path the deleted element had.
    if (ActionIs(action, "delete"))
        key += "/" + NameOf(element);
    if (auto found = m_handlers.find(key.c_str()); found != m_handlers.end()) {
        // A path entry without a function ends the search; the lookup by name below is not tried
        // for it.
        if (!found->second) {
            WriteDiagnostic("03");
            return qx::xmlcode::kNoHandler;
        }
        return (this->*found->second)(action, location, element);
    }
    // An append is judged by the node that receives the child, other actions by the element
    // itself. Appending a Variable below a node named Variables therefore looks up "Variables".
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
    // A name that is listed without a function gives the same code as an unknown name; only the
    // diagnostic point tells them apart.
    if (!found->second) {
        WriteDiagnostic("05");
        return qx::xmlcode::kNoHandler;
    }
    return (this->*found->second)(action, location, element);
}

int CXmlCommandProcessor::DispatchAction(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "appendchild"))
        return HandleAppendChildAction(action, location, element);
    if (ActionIs(action, "delete"))
        return HandleDeleteAction(action, location, element);
    // Modify has no branch here, so it is refused along with unknown actions.
    return qx::xmlcode::kActionRefused;
}

int CXmlCommandProcessor::HandleVariables(const char* action, const char*, xmlNodePtr element)
{
    // The container accepts one thing, a Variable being appended.
    if (!ActionIs(action, "appendchild") || !NameIs(element, "Variable"))
        return qx::xmlcode::kActionRefused;
    return 0;
}

int CXmlCommandProcessor::HandleVariable(const char* action, const char* location, xmlNodePtr element)
{
    if (!NameIs(element, "Variable"))
        return qx::xmlcode::kActionRefused;
    if (IsModifyAction(action))
        return HandleVariableField(action, location, element);
    if (!ActionIs(action, "delete"))
        return qx::xmlcode::kActionRefused;
    const std::string id = Attribute(element, "ID").value_or(std::string());
    xmlNodePtr templateNode = nullptr;
    std::string templatePath;
    if (int code = FindTemplate(location, templateNode, templatePath); code != 0)
        return code;
    // The handler removes nothing itself; it just answers whether the deletion may go ahead.
    return IsVariableReferenced(templateNode, id) ? qx::xmlcode::kInUse : 0;
}

int CXmlCommandProcessor::HandleVariableField(const char* action, const char* location, xmlNodePtr)
{
    if (!IsModifyAction(action))
        return qx::xmlcode::kActionRefused;
    int code = 0;
    xmlNodePtr node = FindNode(location, code);
    if (!node)
        return code;
    // The location may point to something inside the variable, so the walk goes upward from the
    // node to the nearest Variable, which may be the node itself.
    xmlNodePtr variable = node;
    while (variable && !NameIs(variable, "Variable"))
        variable = ParentElement(variable);
    if (!variable)
        return qx::xmlcode::kNotFound;
    const std::string id = Attribute(variable, "ID").value_or(std::string());
    xmlNodePtr templateNode = nullptr;
    std::string templatePath;
    if (code = FindTemplate(location, templateNode, templatePath); code != 0)
        return code;
    // A template whose graph objects do not use the variable needs no update, and the change is
    // then accepted as it is.
    return IsVariableReferenced(templateNode, id) ? UpdateTemplate(templatePath) : 0;
}

int CXmlCommandProcessor::FindTemplate(const char* location, xmlNodePtr& templateNode, std::string& path) const
{
    int code = 0;
    xmlNodePtr node = FindNode(location, code);
    templateNode = node ? CXmlLibWrapper::FindNamedNode(node, "Template") : nullptr;
    std::unique_ptr<char[]> text = templateNode ? CXmlLibWrapper::GetNodePath(templateNode, false) : nullptr;
    // A bad location, a missing Template and a missing path all end here with one code; both
    // outputs are valid only when 0 is returned.
    if (!text)
        return qx::xmlcode::kNotFound;
    path = text.get();
    return 0;
}

bool CXmlCommandProcessor::IsVariableReferenced(xmlNodePtr templateNode, const std::string& variableId)
{
    // The test the controller makes with "<template>/GraphObjectPool//*[starts-with(.,"<id>")]",
    // walked directly instead of evaluated for every element.
    if (!qx::FitsDoubleQuotes(variableId))
        return false;
    // Looks at the template's direct children only, as the single slash before GraphObjectPool
    // demands, and stops at the first pool with a match.
    for (xmlNodePtr pool = FirstElement(templateNode); pool; pool = NextElement(pool)) {
        if (NameIs(pool, "GraphObjectPool") && HasDescendantStartingWith(pool, variableId))
            return true;
    }
    return false;
}
