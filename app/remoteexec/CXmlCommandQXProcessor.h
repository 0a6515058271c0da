#pragma once
#include <memory>
#include <string>

#include "app/remoteexec/CXmlCommandProcessor.h"

class CParameterSet;
class CQuorvantixCommands;
class CPerDatabase;
class CProductConf;
class CSysFontPool;
class CXmlDomTreeCtrl;
class POrder;
namespace qx {
class IProcessorDatabase;
class ITemplateTree;
}  // namespace qx

// The main program's processor: fills the table and carries parameter sets, product
// configurations, job references and database deletions into the object database,
// variable values, the actual template and the laser state to the command executor,
// and reports every change of template content as a changed template. Still
// abstract: the handlers whose meaning only a concrete processor can give, the two
// action targets and the rebuilding of a changed template are left to a derived class.
class CXmlCommandQXProcessor : public CXmlCommandProcessor {
public:
    // Update changes the stored object with the element's ID; create makes a new one.
    enum class StoreMode { Update, Create };

    // The database's operations, the executor and the tree the commands were applied to
    // (none owned) are handed in: the client's operations (qx::ClientProcessorDatabase),
    // the program's executor and the current tree of the program's data trees in the
    // program, a test's doubles and tree in a test.
    CXmlCommandQXProcessor(qx::IProcessorDatabase& database, CQuorvantixCommands& executor,
                           const CXmlDomTreeCtrl& tree);
    ~CXmlCommandQXProcessor() override;

    // --- for the owner ---------------------------------------------------------------------
    // "LaserStatusMarking" starts the laser, "LaserStatusReady" stops it; 41001 for any
    // other text. The executor's 3 gives 40002, its 55 (network start refused) 40003.
    virtual int SetLaserStatus(const char* status, const char* unused);
    // The stored order as SVG text (zero-terminated), fitted into the rectangle unless
    // all four values are 0; null with the code set (40101 no database, 40102 no such
    // order).
    virtual std::unique_ptr<char[]> RenderOrderSvg(const char* name, int& code, int r1, int r2, int r3, int r4);

    // --- handlers ------------------------------------------------------------------------------
    int HandleActualTemplate(const char* action, const char* location, xmlNodePtr element) override;
    int HandleRoot(const char* action, const char* location, xmlNodePtr element) override;
    int HandleRefusedAction(const char* action, const char* location, xmlNodePtr element) override;
    // A prompt's or serial's value, set on the job the location's template names.
    int HandleValue(const char* action, const char* location, xmlNodePtr element) override;
    // One entry of a variable list as the executor's SetVarList reads it.
    static std::string VariableListEntry(bool prompt, const std::string& name, const std::string& value);
    int HandleJobReference(const char* action, const char* location, xmlNodePtr element) override;
    int HandleParameterValue(const char* action, const char* location, xmlNodePtr element) override;
    int HandleIndex(const char* action, const char* location, xmlNodePtr element) override;
    int HandleManualMode(const char* action, const char* location, xmlNodePtr element) override;
    int HandleIndices(const char* action, const char* location, xmlNodePtr element) override;
    int HandleParameterSet(const char* action, const char* location, xmlNodePtr element) override;
    int HandleParameterSets(const char* action, const char* location, xmlNodePtr element) override;
    int HandleConfigurationValue(const char* action, const char* location, xmlNodePtr element) override;
    int HandleConfigurationPart(const char* action, const char* location, xmlNodePtr element) override;
    int HandleConfiguration(const char* action, const char* location, xmlNodePtr element) override;
    int HandleConfigurations(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTemplate(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTemplates(const char* action, const char* location, xmlNodePtr element) override;
    int HandleGraphObject(const char* action, const char* location, xmlNodePtr element) override;
    int HandleGraphObjects(const char* action, const char* location, xmlNodePtr element) override;
    int HandleLayer(const char* action, const char* location, xmlNodePtr element) override;
    int HandleLayers(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTemplateContent(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTextLine(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTextFragment(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTextFieldText(const char* action, const char* location, xmlNodePtr element) override;
    int HandleGraphProperty(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTemplateAdjust(const char* action, const char* location, xmlNodePtr element) override;
    int HandleUnchanged(const char* action, const char* location, xmlNodePtr element) override;
    // 40000: this processor does not rebuild templates.
    int UpdateTemplate(const std::string& templatePath) override;

    // --- parameter sets and product configurations ----------------------------------------
    int UpdateParameterSet(xmlNodePtr node, StoreMode mode);
    int UpdateProductConfiguration(xmlNodePtr node, StoreMode mode);
    // The indices and manual mode of a "ParameterSet" element into the set: 0, 40000, 40007.
    int TranslateParameterSetNode(xmlNodePtr node, CParameterSet* set, StoreMode mode);
    // A "Configuration" element into the configuration's keys; 0 or a code.
    int TranslateNodeToDBObject(xmlNodePtr node, CProductConf* configuration, StoreMode mode);
    // One trigger element into its four keys; the consecutive mode is read (stop) or
    // written (consecutive).
    bool InsertTriggerNode(CProductConf* configuration, xmlNodePtr trigger, const char* modeKey,
                           const char* channelKey, const char* slopeKey, const char* valueKey, int channels,
                           int& consecutiveMode);
    // A trigger source word into (mode, channel, slope); false for a word the trigger
    // does not take.
    static bool TransformTriggerSourceStart(int& mode, int& channel, int& slope, const char* text, int channels);
    static bool TransformTriggerSourceConsecutive(int& mode, int& channel, int& slope, const char* text,
                                                  int channels);
    static bool TransformTriggerSourceStop(int& mode, int& channel, int& slope, const char* text, int channels,
                                           int consecutiveMode);
    // Deleting an index of the set: only the last one, and never the only one.
    int DeleteLastIndex(xmlNodePtr element, const char* location);
    // Erases the element's "Name" from the category (a template with its order first).
    int DeleteDatabaseObject(xmlNodePtr element, const char* location, const char* category);

    // --- templates, lists and jobs ------------------------------------------------------------
    // 40000: this processor does not build templates from the tree.
    int UpdateTemplateFromNode(xmlNodePtr node, StoreMode mode);
    // The adjustment at (or one above) the location: its values and the template's name.
    struct AdjustValues {
        int x = 0;
        int y = 0;
        float rotation = 0;
        float scaleX = 1;
        float scaleY = 1;
    };
    int ReadTemplateAdjust(const char* location, AdjustValues& values, std::string& templateName);
    int ReadAdjustValues(xmlNodePtr node, AdjustValues& values);
    // "x=%d,y=%d,r=%f,sx=%f,sy=%f" in the C locale.
    static std::string FormatJobPosition(const AdjustValues& values);
    // A "TemplateList" element as a job list; out is null on any code.
    int BuildTemplateList(xmlNodePtr element, std::unique_ptr<POrder>& out, CPerDatabase* database);
    // A "TemplateBatch" (batch) or "TemplateSequence" element as a sequence.
    int BuildTemplateSequence(xmlNodePtr element, std::unique_ptr<POrder>& out, CPerDatabase* database, bool batch);
    // A job element: its parameter-set and configuration names, template text and
    // position text.
    int ReadJobElement(xmlNodePtr element, std::string& configName, std::string& parameterSetName,
                       std::string& templateText, std::string& position, const qx::ITemplateTree* context);

protected:
    qx::IProcessorDatabase& Database() const { return *m_pDatabase; }

private:
    // The name of the template with that ID in the tree; 41003 when missing.
    int TemplateNameById(const std::string& id, std::string& name) const;
    // location + "/ancestor::Template".
    static std::string TemplateOf(const char* location);

    qx::IProcessorDatabase* m_pDatabase = nullptr;
    CQuorvantixCommands& m_Executor;
    CSysFontPool* m_pFontPool = nullptr;
};
