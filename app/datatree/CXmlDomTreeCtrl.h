#pragma once
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/datatree/CXmlDBMutex.h"
#include "app/datatree/XPathResult.h"
#include "core/persist/CDeadLockFreeMutex.h"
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
class PDynamic;
class PLogo;
class POrder;
class PParameter;
class CXmlConnectionList;
class CXmlTreeCommand;
class PPersistent;
namespace qx {
struct OneValueDocument;
}

// A local mirror of the marking controller's data tree: one libxml2 document with
// the root "Root", addressed by XPath 1.0 locations. Results are the codes of
// DataTreeCodes.h.
//
// Locks. The tree lock (Lock/Unlock) is recursive per thread; Unlock from another
// thread does nothing. The notification lock (GetDBMutex) guards a removal together
// with its delete document. The one order is: tree lock first, then notification
// lock, then the XML library's own lock inside a single call. Code that needs both
// takes the tree lock first (NodeChanged does); never the other way round.
//
// The connection list receives the command documents and must outlive the tree.
class CXmlDomTreeCtrl {
public:
    // Attaches the process-wide connection list (CXmlQxConnectionList).
    CXmlDomTreeCtrl();
    // Attaches the given list; null attaches none (sending then gives 40012).
    explicit CXmlDomTreeCtrl(CXmlConnectionList* connectionList);
    CXmlDomTreeCtrl(const CXmlDomTreeCtrl&) = delete;
    CXmlDomTreeCtrl& operator=(const CXmlDomTreeCtrl&) = delete;
    virtual ~CXmlDomTreeCtrl();

    // --- document -----------------------------------------------------------
    void FreeDocument();
    // A new document "1.0"/"UTF-8" holding Root with Databases, Lasers, TestNode.
    // 0, or 40004 as soon as a part cannot be made (what was made stays).
    int CreateDocument();
    xmlDocPtr GetDocument() const { return m_pDocument; }

    CXmlConnectionList* GetConnectionList() const { return m_pConnectionList; }
    void SetConnectionList(CXmlConnectionList* connectionList) { m_pConnectionList = connectionList; }

    // --- locations ----------------------------------------------------------
    // First node (document order) that the location selects, relative locations
    // starting at the context node. Null with 45023 when the location does not
    // evaluate, is no node set or selects nothing; 1207 without a node table.
    xmlNodePtr FindNode(const char* location, int& code, xmlNodePtr contextNode = nullptr) const;
    xmlNodePtr FindNodeAt(const char* location) const;
    // The whole node set when it holds a node; codes as FindNode.
    qx::XPathResult EvalNodeSet(const char* location, int& code) const;
    // The result of any type, also an empty one; null with 45023 only on failure.
    qx::XPathResult EvalExpression(const char* location, int& code) const;
    static qx::XPathResult EvalNodeSetIn(xmlDocPtr document, const char* location, int& code);
    static xmlNodePtr SelectNodeIn(xmlDocPtr document, const char* location, int& code,
                                   xmlNodePtr contextNode = nullptr);

    // --- locks and sending --------------------------------------------------
    void Lock();
    void Unlock();
    CXmlDBMutex* GetDBMutex() const { return m_pDBMutex.get(); }
    CDeadLockFreeMutex* GetTreeLock() const { return m_pTreeLock.get(); }
    // Send's result, or 40012 without a list.
    int SendCommand(const char* text);

    // --- value writers (they do not notify) -----------------------------------
    // 40000 with a null argument; 0; or the find code.
    int SetNodeContent(const char* location, const char* text);
    void ModifyIntNodeValue(const char* location, int value);
    // 0, or 40005 when the laser part lacks the node.
    int SetPrintCounterValue(const char* text);
    int SetProductCounterValue(const char* text);
    int SetLotCounterValue(const char* text);
    int SetGlobalPrintCounter(const char* text);
    // Writes the text, then sends the "true" document for exactly "true" and the
    // "false" document otherwise. 0, or 40005.
    int SetDST(const char* text);

    // --- axes, machine, controller values ------------------------------------
    // The attribute of the nearest "Axis" / "Constr" ancestor of the node found.
    bool GetAxisNumber(const char* location, int& number, int& code) const;
    bool GetAxisRef(const char* location, std::string& text, int& code) const;
    bool GetAxisID(const char* location, std::string& text, int& code) const;
    bool GetConstraintName(const char* location, std::string& text, int& code) const;
    bool IsTurntableOrLiftingDoor() const;
    // No source of system values exists yet: an empty text and false.
    bool GetSystemValue(int identifier, char* buffer, std::size_t size) const;
    // The third blank-separated word of the controller's "/Vornalis/version.txt" into
    // a zero-filled buffer of kMemoryCardBufferSize bytes; "Undefined" without file.
    static constexpr std::size_t kMemoryCardBufferSize = 200;
    void ReadMemoryCardVersion(char* buffer) const;

    // --- controller skeleton ----------------------------------------------------
    // Values of the controller come from GetSystemValue; elements that exist only
    // when a value is available are left out. Codes: 40004 element or attribute not
    // made, 40005 skeleton parent missing, 40015 marking head missing, find codes.
    //
    // Replaces the "Database" under "Databases" (Name: the Latin-1 name as UTF-8,
    // ID "1", Type "online"/"offline") with its twelve category children, and the
    // "Laser" under "Lasers" with its parts and the "Operation" states; both parents
    // are found by name. With a turntable or lifting door, "System" with
    // "OperationRequest" "None" goes at the end of "Root" (an earlier one replaced).
    int BuildTree(const char* databaseName, bool online);
    // Components, configuration and remote service of the laser; the first non-zero
    // code of the three, in that order.
    int AddLaserChilds(CPerDatabase* database);
    // The children of ".../Laser/Components"; the first code recorded. Never 0 in
    // this system: the two reserved extension steps add nothing and report 40000.
    int AddLaserComponentChilds(CPerDatabase* database);
    // Sub-steps of the components. Those with a code output write the recorded code
    // back, print "XML error <code>..." when one is recorded and return true when
    // none is. The tube step starts with the code the variable holds.
    bool AddLaserComponentTypeChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentFocusShifterChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentScannerChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentLensChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentTubeChilds(xmlNodePtr element, int& code);
    // 0, or 40004 at the first child not made (the rest not made).
    int AddLaserComponentPilotLaserChilds(xmlNodePtr element);
    // True when every child was made.
    bool AddLaserComponentPowerMeterChilds(xmlNodePtr element);
    // Module versions (see ControllerTreeSoftware.cpp for the module names); the
    // memory-card version also goes to the database as "Config"/"MemoryCardVersion".
    bool AddLaserComponentSoftwareVersionChilds(xmlNodePtr element, int& code, CPerDatabase* database);
    int AddLaserConfigurationChilds();
    int AddNetworksChilds(xmlNodePtr networks);
    // True with `code` untouched when the laser has no "RemoteService".
    bool AddRemoteServiceChilds(int& code);
    // Marking field of the head "Heads"/"Ostvalen" in mm; 40015 without the head.
    bool AddMarkingFieldChilds(xmlNodePtr element, int& code, CPerDatabase* database);
    // Machine-control parts: false at the first element or attribute not made.
    bool AddPartPresenceSettings(xmlNodePtr element);
    bool AddMachineStatesChilds(xmlNodePtr element);
    bool AddMachineOperationChilds(xmlNodePtr element);
    bool AddIOChilds(xmlNodePtr element);

    // --- database objects -----------------------------------------------------
    // The template's graphic content from its text, written under `element` (its
    // "TemplateProperties" and "GraphObjectPool" children, its "Name" attribute the
    // template's name). False for a missing argument, an element without
    // "TemplateProperties", or a parse error (what was written until then stays).
    bool AddTemplateTextNodes(const char* templateText, xmlNodePtr element, CPerDatabase* database);

    // Builders of database-object elements
    // Detached elements are returned to the caller, who inserts or frees them;
    // builders take no tree lock. Codes: 40000 missing argument or child, 40012 no
    // connection list, 40101 no database, 40116 unknown category.
    //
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
    // End of the builders of database-object elements

    // Database-object elements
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
    // End of the database-object elements

    // Database part of the mirror
    // The element of one stored object put into its list, replacing the element of
    // the same kind and ID in place; "Defaults" with a CTextString replaces the
    // Default_... child that names the category's default. Mirror only, nothing
    // sent. 0; 40005 no element, no list or append failed; 1 another kind.
    int PutObjectNode(const char* category, const char* name, PPersistent* object, CPerDatabase* database);
    // Appends the elements of every object of the category (in the category's name
    // order) to the list; jobs lists, batches and sequences of "Order" to their own
    // lists. 0 also without the category; 40005 at the first failure (earlier
    // elements stay).
    int AddCategoryNodes(CPerDatabase* database, const char* category, const char* listLocation);
    int AddTemplateNodes(CPerDatabase* database);
    int AddParameterSetNodes(CPerDatabase* database);
    int AddConfigurationNodes(CPerDatabase* database);
    int AddLogoNodes(CPerDatabase* database);
    int AddFontNodes(CPerDatabase* database);
    // Skeleton, every category, the defaults and the stored tree's values; every
    // step runs, the first failure in the fixed precedence is reported. 40101
    // without database.
    int BuildFromDatabase(CPerDatabase* database, const char* databaseName, bool online);

    // Values only the controller keeps, from its stored tree file
    // ("/Vornalis/Database/db.xml" below the controller root). 40101 when the file
    // is missing or does not parse (the mirror unchanged).
    int MergeStoredTree(CPerDatabase* database);
    // Merge steps on the parsed stored document.
    int CopyContainers(xmlDocPtr storedDocument);
    bool StampContainers();
    int CopyLineSetups(xmlDocPtr storedDocument, CPerDatabase* database);
    int AddActualLineSetup();
    int CopyContainerIds(xmlDocPtr storedDocument);
    int CopyFillingsPool(xmlDocPtr storedDocument);
    // Each mirror GraphObject gets deep copies of the "PartitionIDS" elements that
    // the stored GraphObject of the same ID holds (those it had are replaced).
    int CopyPartitionIds(xmlDocPtr storedDocument);
    // Appends to each template's Variables the stored Variable elements it lacks.
    // 0 without file; 40027 (nothing copied) when a stored template has no
    // Variables, an ID that cannot be addressed, or the mirror lacks its Variables.
    int MergeStoredVariables();
    // End of the database part of the mirror

    // Operation state and laser properties
    // State names and documents: CommandTexts.h. 40005 when the element is missing
    // (nothing sent); 40012 without connection list where the send's result counts.
    int SetGalvoMove(int state);
    int SetSystemState(int state, bool send);
    int SetClock(const char* text);
    int SetAbsoluteOperatingHours(const char* text);
    int SetMarkingTimeLaser(const char* text);
    int ResetMarkingTimeLaser();
    int SetVectorChannelStatus(bool ready);
    int SetVectorChannelPilotStatus(bool ready);
    // Works on the IOStatus element set by SetIOStatusNode while that element is
    // still the mirror's IOStatus; otherwise nothing happens.
    void SetSafetyCircuitState(int state);
    void SetIOStatusNode(xmlNodePtr node) { m_pIOStatusNode = node; }
    xmlNodePtr GetIOStatusNode() const { return m_pIOStatusNode; }
    bool AddFassOutput();
    int SetBootDevice(const char* value, int propertyNumber);
    // The property by its number (see CXmlDomTreeCtrlLaserProperty.cpp); failures
    // are reported on the standard output.
    int SetLaserProperty(int propertyNumber, const char* value);
    bool BuildMachineControl(bool build);
    int SetActualTemplate(const char* templateId, const void* context);
    // End of the operation state and laser properties

    // Job updates
    int UpdateJobVariables(const char* jobName, CPerDatabase* database);
    bool UpdateVariableValue(const char* templateUuid, PDynamic* field, xmlDocPtr document);
    int SetTemplateAdjust(const char* templateId, int offsetX, int offsetY, float rotation, float scaleX,
                          float scaleY);
    void UpdateJobInformation(const char* location, CPerDatabase* database, bool fromPreparedCopy);
    void AddTemplateAdjustScale(const char* templateId, CPerDatabase* database);
    int RefreshTemplateNode(const char* jobName, CPerDatabase* database);
    // End of the job updates

    // --- tree commands ------------------------------------------------------
    // Runs the command; on success keeps a copy of it as the one-step history.
    int ExecuteTreeCommand(CXmlTreeCommand* command);
    // Undoes the kept command and forgets it; 0 when none is kept.
    int UndoTreeCommand();
    const char* GetLastCommandLocation() const;

    // --- change documents ---------------------------------------------------
    int SendNodeCommand(xmlNodePtr node, bool modify, const char* location);
    void SendModifyCommand(const char* location);
    // action "modify", "appendchild" or "delete".
    void NodeChanged(const char* location, const char* action);
    // Appends an entry to the error list (at most 30 kept).
    int AddErrorMessage(bool acknowledged, const char* classText, const char* errorCode,
                        const struct tm& time, const char* messageText, bool notify);
    int DeleteErrorMessages();
    int ClearErrorMessages();
    static constexpr int kMaxErrorMessages = 30;

    // --- look-ups and text --------------------------------------------------
    // prefix + "\"" + value + "\"]". A value holding a double quote selects nothing
    // (null, 45023) without being evaluated.
    xmlNodePtr FindNodeByAttribute(const char* prefix, const char* value, int& error) const;
    PPersistent* FindPersistent(CPerDatabase* database, const char* category, const char* prefix,
                                const char* id) const;
    CParameterSet* FindParameterSet(CPerDatabase* database, const char* id) const;
    // One line per node; null for no nodes. Releases the notification lock at the
    // end in every case (takes it first unless lockHeld).
    std::unique_ptr<char[]> NodesToText(const xmlXPathObject* nodeSet, int& error, bool lockHeld) const;
    std::unique_ptr<char[]> GetNodesText(const char* location, int& error) const;
    bool GetParentName(const char* location, std::string& name) const;
    // The whole document, unformatted, and one line end. 0, or 40004 when the file
    // cannot be written (an existing file then stays as it was).
    int SaveDocument(const char* fileName) const;

    // Last galvo move state written (0..3), kNoGalvoMoveState before the first.
    static constexpr int kNoGalvoMoveState = -1;
    int GetGalvoMoveState() const { return m_iGalvoMoveState; }
    void SetGalvoMoveState(int state) { m_iGalvoMoveState = state; }

private:
    bool FindAncestorAttribute(const char* location, const char* ancestor, const char* attribute,
                               std::string& text, int& code) const;
    int SetFixedNodeText(const char* location, const char* text);
    // Writes the text at the location and sends the document with it.
    int SetValueAndSend(const char* location, const qx::OneValueDocument& document, const char* text);

    std::unique_ptr<CXmlDBQXMutex> m_pDBMutex;
    CXmlConnectionList* m_pConnectionList = nullptr;
    xmlDocPtr m_pDocument = nullptr;
    std::unique_ptr<CXmlTreeCommand> m_pLastCommand;
    int m_iGalvoMoveState = kNoGalvoMoveState;
    // Not owned: an element of the document, used only while it is still the
    // mirror's IOStatus.
    xmlNodePtr m_pIOStatusNode = nullptr;
    std::unique_ptr<CDeadLockFreeMutex> m_pTreeLock;
};
