#pragma once
#include <cstring>
#include <map>
#include <string>

#include "core/persist/CXmlLibWrapper.h"

class CXmlDomTreeCtrl;

// Brings the object database and the running state into line with one command of an
// XML command document ("Commands" of "Command" elements with "Action" and
// "Location"), after the command has been applied to the controller data tree. The
// handler is chosen by the plain path of the location (with "/" and the deleted
// element's name for a deletion), else by an element name; handlers read the tree and
// never change it.
//
// One command at a time, on the user-interface thread (the handlers call the command
// executor and the database client). Failures are result codes (0 success, 40000 to
// 41003, or the tree look-up's 45023 and 1207); a table miss also writes a line
// "*** Error at ExecuteHandler Loc(nn)" to standard output, where the controller's
// other command diagnostics go.
class CXmlCommandProcessor {
public:
    // Every handler: (action, location, command element) -> result code.
    using Handler = int (CXmlCommandProcessor::*)(const char* action, const char* location, xmlNodePtr element);
    // Keys compare byte by byte as unsigned characters, as strcmp does.
    struct KeyLess {
        bool operator()(const char* left, const char* right) const { return std::strcmp(left, right) < 0; }
    };
    // The keys are borrowed: program constants and the tree's path constants.
    using HandlerTable = std::map<const char*, Handler, KeyLess>;

    // The tree the commands are applied to (not owned): the handlers read it and never
    // change it.
    explicit CXmlCommandProcessor(const CXmlDomTreeCtrl& tree) : m_tree(tree) {}
    CXmlCommandProcessor(const CXmlCommandProcessor&) = delete;
    CXmlCommandProcessor& operator=(const CXmlCommandProcessor&) = delete;
    virtual ~CXmlCommandProcessor();

    // The entry: one command, after it was applied to the tree. `location` names the
    // changed element for "modify", the receiving element for "appendchild" and the
    // former parent for "delete".
    virtual int ExecuteHandler(xmlNodePtr element, const char* action, const char* location);

    // --- handlers; those without a body here belong to the derived classes -----------------
    virtual int HandleActualTemplate(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleRoot(const char* action, const char* location, xmlNodePtr element) = 0;
    // Keys whose changes the processor refuses for every action.
    virtual int HandleRefusedAction(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleValue(const char* action, const char* location, xmlNodePtr element) = 0;
    // The 43 fields of a variable: "modify" only; 0, or UpdateTemplate's code when a
    // graphic object of the template uses the variable.
    virtual int HandleVariableField(const char* action, const char* location, xmlNodePtr element);
    virtual int HandlePrompt(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleDeleteAction(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleAppendChildAction(const char* action, const char* location, xmlNodePtr element) = 0;
    // "appendchild" -> HandleAppendChildAction, "delete" -> HandleDeleteAction, else 41001.
    virtual int DispatchAction(const char* action, const char* location, xmlNodePtr element);
    virtual int HandleValueQueue(const char* action, const char* location, xmlNodePtr element) = 0;

    virtual int HandleJobReference(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleParameterValue(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleIndex(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleManualMode(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleIndices(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleParameterSet(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleParameterSets(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleConfigurationValue(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleConfigurationPart(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleConfiguration(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleConfigurations(const char* action, const char* location, xmlNodePtr element) = 0;

    virtual int HandleTemplate(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTemplates(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleGraphObject(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleGraphObjects(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleLayer(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleLayers(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTemplateContent(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTextLine(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTextFragment(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTextFieldText(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleGraphProperty(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTemplateAdjust(const char* action, const char* location, xmlNodePtr element) = 0;

    // Keys the processor accepts without anything to bring into line: every action, 0.
    virtual int HandleUnchanged(const char* action, const char* location, xmlNodePtr element) = 0;

    // Keys whose meaning only a concrete processor can give (no body in this family):
    // the template type name, tuning, focus shifter, US compliance and operation, scan
    // head moves, controller outputs and template select codes, partition lists, the
    // z offset, the change mark, and the machine-control, infield-calibration and
    // external-interface keys.
    virtual int HandleTypeName(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleTuning(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleFocusShifter(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleLaserOperation(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleScanHeadMove(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleControllerOutput(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandlePartitionIds(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleZOffset(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleModifiedByQX(const char* action, const char* location, xmlNodePtr element) = 0;
    virtual int HandleMachineControl(const char* action, const char* location, xmlNodePtr element) = 0;

    // "appendchild" of a "Variable": 0; anything else 41001.
    virtual int HandleVariables(const char* action, const char* location, xmlNodePtr element);
    // A "Variable": "modify" as a field, "delete" 40112 while a graphic object uses it.
    virtual int HandleVariable(const char* action, const char* location, xmlNodePtr element);

    // Fills the table (the derived constructor calls it, after the tree's path
    // constants exist). A key already present keeps its handler.
    virtual void BuildHandlerTable();
    // The template at the location path changed; its code.
    virtual int UpdateTemplate(const std::string& templatePath) = 0;
    // A template adjustment without scales was read for the template with that ID.
    virtual void OnAdjustScaleMissing(std::string templateId) {}

    // True for exactly "modify".
    static bool IsModifyAction(const char* action);

    const HandlerTable& GetHandlerTable() const { return m_handlers; }

protected:
    const CXmlDomTreeCtrl& Tree() const { return m_tree; }
    // The node the location selects in the tree, and the ID look-up there
    // (qx::processor::FindNode, FindByAttribute).
    xmlNodePtr FindNode(const char* location, int& code) const;
    xmlNodePtr FindByAttribute(const char* prefix, const std::string& value, int& code) const;
    // Whether a graphic object of the template shows the variable: an element below one
    // of its "GraphObjectPool" children has a text that begins with the ID. An ID
    // holding a double quote, which no location could quote, counts as unused.
    static bool IsVariableReferenced(xmlNodePtr templateNode, const std::string& variableId);
    // The nearest "Template" above the location's node and its predicate path; 40000
    // when there is none.
    int FindTemplate(const char* location, xmlNodePtr& templateNode, std::string& path) const;
    static void WriteDiagnostic(const char* point);

private:
    const CXmlDomTreeCtrl& m_tree;
    HandlerTable m_handlers;
};
