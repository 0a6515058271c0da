#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/persist/CXmlLibWrapper.h"

class CCFont;
class CDate;
class COrderMap;
class CParameterSet;
class CPerDatabase;
class CProductConf;
class CPrompt;
class CSequentialOrder;
class CSerial;
class CShift;
class CTemplate;
class CTextString;
class CXmlDomTreeCtrl;
class PDynamic;
class PLogo;
class POrder;
class PParameter;
class PPersistent;

// The elements of the data tree mirror that describe stored objects: templates with
// their content and variables, jobs lists, batches and sequences, parameter sets,
// product configurations, logos, fonts, the defaults, and the parts they are made of.
// The tree owns one. Detached elements are returned to the caller, who inserts or frees
// them; the builders take no tree lock. Codes: 40000 missing argument or child, 40012 no
// connection list, 40101 no database, 40116 unknown category.
class CObjectNodeBuilder {
public:
    explicit CObjectNodeBuilder(CXmlDomTreeCtrl& tree) : m_tree(tree) {}
    CObjectNodeBuilder(const CObjectNodeBuilder&) = delete;
    CObjectNodeBuilder& operator=(const CObjectNodeBuilder&) = delete;

    // The template's graphic content from its text, written under `element` (its
    // "TemplateProperties" and "GraphObjectPool" children, its "Name" attribute the
    // template's name). False for a missing argument, an element without
    // "TemplateProperties", or a parse error (what was written until then stays).
    bool AddTemplateTextNodes(const char* templateText, xmlNodePtr element, CPerDatabase* database);

    // --- element builders ---------------------------------------------------------
    // "Name", "ID" (the UUID, at most 38 characters; no value without one) and
    // "ModificationDateTime" ("%Y-%m-%dT%H:%M:%S"), in that order; false at the first
    // attribute not set.
    bool SetObjectAttributes(xmlNodePtr element, PPersistent* object, const char* name);
    // The eighteen values of one parameter index as children of `element`; the
    // element, or null when a child cannot be made (those made stay).
    xmlNodePtr AddParameterValues(xmlNodePtr element, PParameter* parameter);
    // Detached field elements; null (nothing left over) when a child cannot be made.
    xmlNodePtr CreateSerialNode(CSerial* field);
    xmlNodePtr CreatePromptNode(CPrompt* field);
    // Null also for a field without shift codes.
    xmlNodePtr CreateShiftCodesNode(CShift* field);
    xmlNodePtr CreateTimeNode(CDate* field);
    // "DateFormat" / "TimeFormat" with six format words under `element`.
    bool AddDateFormat(xmlNodePtr element, CDate* field);
    bool AddTimeFormat(xmlNodePtr element, CDate* field);
    // The job's marking information as children of `element`. With
    // fromPreparedCopy the job must be a COrder: a prepared copy is measured and
    // the five counters are "0". 0, or 40000.
    int AddMarkingInfo(xmlNodePtr element, POrder* job, CPerDatabase* database, bool fromPreparedCopy);
    // Rewrites the eleven existing children (a remainder of the marking time counts
    // as one more second). 0, or 40000 when a child is missing.
    int UpdateMarkingInfo(xmlNodePtr element, POrder* job, CPerDatabase* database);
    // The first five children of a "TemplateAdjust" element; sends a "modify"
    // document when something changed. 0 unchanged, the send result, or 40012.
    int WriteTemplateAdjust(xmlNodePtr element, int offsetX, int offsetY, float rotation,
                            float scaleX, float scaleY);
    // "TemplateSequence" or (sequence mode on) "TemplateBatch"; null without jobs.
    xmlNodePtr CreateSequenceNode(const char* name, CSequentialOrder* sequence, CPerDatabase* database);
    // "TemplateList" with one "TemplateListElement" per key; null for an empty list.
    xmlNodePtr CreateTemplateListNode(const char* name, COrderMap* list, CPerDatabase* database);
    // "Configuration" of a product configuration; with updateLineSetup its line setup
    // is written into the holder's current tree. Null without a name (message on
    // standard output) or when a part cannot be made.
    xmlNodePtr CreateNode(const char* name, CProductConf* configuration, CPerDatabase* database,
                          bool updateLineSetup);
    // The trigger source text of the three attributes; empty when one is missing.
    std::string GetTriggerSource(CProductConf* configuration, const char* modeName,
                                 const char* channelName, const char* slopeName);
    // "auto", "trigger2raise", ... ; null where the trigger has no source name.
    static const char* GetTriggerSourceName(int mode, int inputChannel, int slope);
    // A detached "Default_..." element naming the category's default object, or null
    // when nothing is to change or something is missing.
    xmlNodePtr CreateDefaultNode(const char* category, CTextString* defaultEntry, CPerDatabase* database);
    // Writes the UUIDs of the default parameter set, configuration and font under
    // "Defaults", making the first object the default where none is found.
    int UpdateDefaults(CPerDatabase* database);
    // 0 for "Template", "PSet", "Product", "Logo", "Font", else 40116. A product's
    // line setup goes with it when asked.
    int ObjectDeleted(const char* category, const char* name, const char* id, bool updateLineSetup);

    // --- elements of stored objects -------------------------------------------------
    // The element of one stored object, chosen by its class: a job ("Template", from
    // the job's template of the same name), a template with a job of its name, a
    // sequence or batch, a job list, a parameter set, a product configuration, a logo
    // or a font. Null for any other object, and when an object it needs is missing.
    // `modified` becomes the template element's "ModifiedByQX".
    xmlNodePtr CreateObjectNode(const char* name, PPersistent* object, CPerDatabase* database, bool modified);
    // "Template" of the job `jobName` whose template is `templateObject`.
    xmlNodePtr CreateTemplateNode(const char* jobName, CTemplate* templateObject, CPerDatabase* database,
                                  bool modified);
    // Fills (or fills again) the template content of a "Template" element. The eight
    // content children are made anew; a "ContainerID" text already there is kept,
    // since only the controller knows it. The job's lock is held only while its
    // dynamic fields are read.
    bool FillTemplateNode(xmlNodePtr templateElement, const char* jobName, CTemplate* templateObject,
                          CPerDatabase* database);
    // One "Variable" under the element's "Variables" per field with a stored value
    // (one per UUID). 0, 40000 without list or "Variables", 40004 when an element
    // cannot be made.
    int AddVariableNodes(std::vector<std::unique_ptr<PDynamic>>* dynamicFields, xmlNodePtr templateElement);
    // "Date" of a date field ("Time" for a time field).
    xmlNodePtr CreateDateNode(CDate* dateField);
    bool AddDateFormats(xmlNodePtr dateElement, CDate* dateField);
    // Each text followed by the separator; empty for no list.
    static std::string JoinTexts(const std::vector<std::string>* textList, const char* separator);
    xmlNodePtr CreateParameterSetNode(const char* name, CParameterSet* parameterSet, CPerDatabase* database);
    xmlNodePtr CreateLogoNode(const char* name, PLogo* logo, CPerDatabase* database);
    xmlNodePtr CreateFontNode(const char* name, CCFont* font, CPerDatabase* database);

private:
    CXmlDomTreeCtrl& m_tree;
};
