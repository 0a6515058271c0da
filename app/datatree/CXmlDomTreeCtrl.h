#pragma once
#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/datatree/CXmlDBMutex.h"
#include "app/datatree/XPathResult.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CXmlLibWrapper.h"

class CCFont;
class CControllerSkeleton;
class CObjectNodeBuilder;
class CStoredTreeMerge;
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
    // A new tree has that document too, made when it is first asked for (on whichever
    // thread asks), so that a start which never looks at its trees never starts the XML
    // library. Freed or replaced before that, it is never made.
    xmlDocPtr GetDocument() const;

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
    // The "Database" and "Laser" skeletons of the controller.
    CControllerSkeleton& Skeleton() { return *m_pSkeleton; }

    // --- database objects -----------------------------------------------------
    // The elements that describe stored objects.
    CObjectNodeBuilder& ObjectNodes() { return *m_pObjectNodes; }
    // The values only the controller keeps, from its stored tree file.
    CStoredTreeMerge& StoredTree() { return *m_pStoredTree; }

    // Database part of the mirror
    // The element of one stored object put into its list, replacing the element of
    // the same kind and ID in place; "Defaults" with a CTextString replaces the
    // Default_... child that names the category's default. Mirror only, nothing
    // sent. 0; 40005 no element, no list or append failed; 1 another kind.
    int PutObjectNode(const char* category, const char* name, PPersistent* object, CPerDatabase* database);
    // Appends the elements of every object of the category (in the category's name
    // order) to the list; jobs lists, batches and sequences of "Order" to their own
    // lists. 0 also without the category; 40005 when an object's element could not be
    // made (that object is left out, the others are listed). The direct marking's
    // helpers are left out.
    int AddCategoryNodes(CPerDatabase* database, const char* category, const char* listLocation);
    // The direct marking's job, parameter set and configuration ("DirectTemplate",
    // "DirectPSet", "DirectConfig"): the host's helpers, never elements of the tree.
    static bool IsDirectMarkingHelper(std::string_view name);
    int AddTemplateNodes(CPerDatabase* database);
    int AddParameterSetNodes(CPerDatabase* database);
    int AddConfigurationNodes(CPerDatabase* database);
    int AddLogoNodes(CPerDatabase* database);
    int AddFontNodes(CPerDatabase* database);
    // Skeleton, every category, the defaults and the stored tree's values; every
    // step runs, the first failure in the fixed precedence is reported. 40101
    // without database.
    int BuildFromDatabase(CPerDatabase* database, const char* databaseName, bool online);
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
    mutable xmlDocPtr m_pDocument = nullptr;
    // Done when the tree is first asked for its document, or frees or replaces it.
    mutable std::once_flag m_firstDocument;
    std::unique_ptr<CXmlTreeCommand> m_pLastCommand;
    int m_iGalvoMoveState = kNoGalvoMoveState;
    // Not owned: an element of the document, used only while it is still the
    // mirror's IOStatus.
    xmlNodePtr m_pIOStatusNode = nullptr;
    std::unique_ptr<CDeadLockFreeMutex> m_pTreeLock;
    std::unique_ptr<CControllerSkeleton> m_pSkeleton;
    std::unique_ptr<CObjectNodeBuilder> m_pObjectNodes;
    std::unique_ptr<CStoredTreeMerge> m_pStoredTree;
};
