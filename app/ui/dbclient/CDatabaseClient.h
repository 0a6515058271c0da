#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/dbclient/ServerDrivers.h"
#include "core/persist/CXmlLibWrapper.h"

class CCFont;
class CParameterSet;
class CPerDatabase;
class CProductConf;
class CUniComboBox;
class CWinVarList;
class POrder;
class PPersistent;

namespace qx {
class IFileManager;
class IMessagesPanel;
struct UiHooks;
}  // namespace qx

// The one way of the windowed program's parts into the selected database. The database
// itself is the automation server's: the controller's (the online side) or a database
// file opened on the PC; the file manager tells the client which side is selected by
// binding that side's hosted database and connection controls and its local database,
// the program's own mirror of the same objects. Every change through the client is made
// on the local object and, with the database control's InsertDbObjectW, on the server;
// reads of job, template and parameter-set properties go to the server.
//
// The server is called only by dispatch identifier (ServerDrivers.h): the hosted controls
// of the selected side, and objects the client creates by ProgID ("Zentrivo.ActiveDbObject.1",
// "Zentrivo.ActiveList.1", "Zentrivo.ActiveVariableControl.1"). Four database-object
// drivers (job, parameter set, product, rename) are made once and reused; an operation that
// needs an object for one call makes a fresh driver. A driver whose object could not be made
// stays empty: every call through it fails, so the operation reports its failure result. A
// call that the server refuses (not a false answer but a failed call) throws
// qx::DispatchException to the caller.
//
// Names and values are UTF-8. Results report failure (false, an empty text, null, 0); the
// client shows no messages. One instance, used on the user-interface thread only; the
// client holds no lock.
class CDatabaseClient {
public:
    // The variable lists, by side.
    static constexpr int kFileVarList = 0;        // a database file of the PC
    static constexpr int kControllerVarList = 1;  // the controller's database

    // --- the instance ---------------------------------------------------------------------
    // Made on first use; null when it cannot be made (the next call tries again).
    static CDatabaseClient* GetInstance();
    // Destroys the instance (the program's exit step); the next GetInstance makes a new one.
    static void DestroyInstance();

    // A client of its own, bound to nothing (a test's, or the services of a panel run alone),
    // reaching the editor's model, the change flags and the laser preview through the given
    // hooks (its services' own), which outlive it. The instance uses the process's hooks.
    explicit CDatabaseClient(qx::UiHooks& hooks);
    ~CDatabaseClient();

    CDatabaseClient(const CDatabaseClient&) = delete;
    CDatabaseClient& operator=(const CDatabaseClient&) = delete;

    // --- bindings of the selected side ------------------------------------------------------
    // The client keeps a counted reference to each control until another is set.
    // Setting the database control empties the cached job names; the other lists stay.
    // Another control (or none) first lets go of every entry the drivers fetched through
    // the old one: those entries refer into the old control's database, which may go as
    // soon as the control is no longer bound here (a closed file manager, the program's end).
    void SetDatabaseControl(qx::DispatchPtr control);
    qx::DispatchPtr GetDatabaseControl() const { return m_databaseControl.GetDispatch(); }
    void SetConnectionControl(qx::DispatchPtr control);
    qx::DispatchPtr GetConnectionControl() const { return m_connectionControl.GetDispatch(); }
    // Not owned. A database is handed to the layout editor's model when there is one; every
    // call marks change flag 1.
    void SetDatabase(CPerDatabase* database);
    CPerDatabase* GetDatabase() const { return m_pDatabase; }
    void SetOnline(bool online) { m_bOnline = online; }
    bool IsOnline() const { return m_bOnline; }
    void SetDatabaseName(std::string name) { m_strDatabaseName = std::move(name); }
    const std::string& GetDatabaseName() const { return m_strDatabaseName; }
    void SetActualJobName(std::string name) { m_strActualJobName = std::move(name); }
    const std::string& GetActualJobName() const { return m_strActualJobName; }
    // Not owned.
    void SetFileManager(qx::IFileManager* fileManager) { m_pFileManager = fileManager; }
    qx::IFileManager* GetFileManager() const { return m_pFileManager; }
    // The production messages panel while it is open (it registers itself and goes again
    // with its window); not owned.
    void SetMessagesDialog(qx::IMessagesPanel* panel) { m_pMessagesPanel = panel; }
    void SetLaserControl(qx::IMessagesPanel* panel) { SetMessagesDialog(panel); }
    qx::IMessagesPanel* GetMessagesDialog() const { return m_pMessagesPanel; }

    // --- name lists -------------------------------------------------------------------------
    // Reads the names of "Job", "Font", "Product", "Logo" or "PSet" (any case; the server
    // is asked in that spelling) from the database control into the cache; their number.
    // 0, with nothing changed, for another category, without a database control, or when
    // the control cannot list the category.
    int RefreshEntryNames(std::string_view category);
    // The name at the index, after refreshing the whole list (one list transfer per call);
    // empty without a database control, for a negative index, past the end, or for
    // another category.
    std::string GetEntryName(std::string_view category, int index);
    // The cached names of one of the five categories (any case); empty for others.
    const std::vector<std::string>& GetCachedNames(std::string_view category) const;

    // --- local lookups ----------------------------------------------------------------------------
    // The "Font" entry of exactly that name when it is a stroke font; null otherwise.
    CCFont* FindFont(std::string_view name) const;
    // The "Logo" entry of exactly that name; null when missing.
    PPersistent* FindLogo(std::string_view name) const;
    // The text of the local entry when it is a text value; empty otherwise.
    std::string GetText(std::string_view category, std::string_view name) const;
    // The local "Order" entry's kind: 0 missing (or no local database), 7 a job list
    // (COrderMap), 6 a sequence in single-step mode, 8 one in the other mode, 1 any other.
    int GetOrderKind(std::string_view job) const;
    // The local order of the actual job: a job list's first job of its indices 0 to 255, a
    // sequence's first element, or the entry itself; null when there is none.
    POrder* GetActualOrder() const;
    // False only when the local template named like the actual job carries its edit lock.
    bool IsActualTemplateEditable() const;
    // True when the actual order is a COrder that combines several parameter sets.
    bool ActualJobCombinesParameterSets() const;

    // --- text entries -----------------------------------------------------------------------------
    // Puts a text value under (category, name) locally (replacing one there), then stores a
    // "CTextString" object with that "Text" on the server; whether the server took it.
    // False, with nothing done, without a local database.
    bool CreateTextEntry(std::string_view category, const std::string& name, const std::string& text);
    // The "Text" of the entry, read from the controller's database through the file
    // manager, whichever side is selected; empty without a file manager or entry.
    std::string GetTextEntry(std::string_view category, const std::string& name);

    // --- job variables -----------------------------------------------------------------------------
    // Replaces the variable list of the side (0 or 1) by a new one bound to the database.
    void CreateVarList(int index, CPerDatabase* database);
    // The side's list goes (as before any was made): its database is about to go.
    void ReleaseVarList(int index);
    // The list of the side; null when none was made.
    CWinVarList* GetVarList(int index) const;
    // The list re-applies its stored values, then stores them with the editor's font pool;
    // the store's result. False when the list was not made.
    bool SyncVarList(int index);
    // Has the hosted variable control list the job's variables and sets each value in the
    // list of the side (offsets "<n> <unit>" in their stored form, ConvertOffsetText).
    // False when the side has no list or no list object can be made.
    bool LoadVariableList(const std::string& job, const qx::DispatchPtr& variableControl, int index);
    // LoadVariableList into the controller side's list when online, else the file side's.
    bool SyncJobVariables(const std::string& job, const qx::DispatchPtr& variableControl, bool online);
    // "<n> <unit>" (sec, min, hours, days, months, years, any case; n of at most 3
    // characters) as six "%4d" fields in the order seconds to years; any other text
    // unchanged.
    static std::string ConvertOffsetText(const std::string& text);
    // Sets the variable of the actual job through a new variable control bound to the
    // selected side's connection; nothing without a connection control.
    void SetVariableValue(const std::string& name, const std::string& value);
    // The same for a dynamic field's dialog: the field's variable (a date or time offset
    // text, or empty) in the actual job.
    void SetJobVariable(const std::string& name, const std::string& value) { SetVariableValue(name, value); }

    // --- notifications ---------------------------------------------------------------------------------
    // The file manager updates that object's item; nothing without a file manager.
    void NotifyTemplateChanged(const std::string& name);
    void NotifyParameterSetChanged(const std::string& name);
    void NotifyProductChanged(const std::string& name);
    // The file manager rebuilds the object tree of the side it shows and its status text;
    // nothing without a file manager.
    void RefreshFileDialog();
    // The same, by the name the parameter-set editor uses.
    void RefreshFileManager() { RefreshFileDialog(); }
    // The laser preview of the side (0 file, 1 controller) draws anew; nothing when no
    // preview is registered.
    void RedrawPreview(int side);
    // The messages panel writes its list to the file; without an open panel nothing is
    // written and the missing panel is reported as a fault.
    void SaveMessageList(const std::string& fileName);
    // Called by the editors after they stored an object; nothing to do.
    bool OnObjectStored(const std::string& name, PPersistent* object) { return true; }

    // --- jobs ----------------------------------------------------------------------------------------------
    // A job is a COrder in the local "Order" and a "CJob" in the server's "Job"; it names its
    // template, which carries the job's name, its parameter set and its product configuration.

    // The product configuration a job made by NewJob names.
    static constexpr const char* kDefaultProductConfig = "DefaultProductConfig";

    // A new job with a new template holding the text, locally and on the server (the
    // results of the two stores are not reported); offline the order gets the editor's
    // font pool. It is prepared and placed at x = y = 0 without rotation. False without a
    // local database, when a server object cannot be made (nothing local then), or for a
    // name that can be no entry.
    bool CreateJob(const std::string& job, const std::string& parameterSet, const std::string& config,
                   const std::string& templateText);
    // An empty job of that name: when the local "Order" holds the name already, asks
    // (16047, OK/Cancel) first; Cancel: false, nothing changed. The empty template and the
    // order (configuration kDefaultProductConfig) replace the local ones, then go to the
    // server; when the server took the job it becomes the actual job. Whether it did; the
    // local template and order stay when it did not.
    bool NewJob(const std::string& job, const std::string& parameterSet);
    // Stores a job with its template text and position: new (update false), the same job
    // again (update with previousName == job: the local COrder and CTemplate and the server
    // objects change in place, the template's identity stays), or under a new name (the
    // job and template of previousName go once the new ones are stored, on the server and
    // locally). A new template gets the identity templateUuid. False when the local objects
    // or the server objects to update are missing, or a server store fails (nothing of
    // the old job is lost then). The file manager's view is rebuilt unless it was an update
    // under the same name.
    bool StoreJob(const std::string& job, const std::string& previousName, bool update, const std::string& config,
                  const std::string& parameterSet, const std::string& templateText, const std::string& position,
                  const std::string& templateUuid);

    // RenameEntry's results.
    static constexpr int kRenameDone = 0;
    static constexpr int kRenameFailed = 30000;   // no local database or list object, the server refused
    static constexpr int kRenameShared = 30001;   // more than one object depends on the entry
    static constexpr int kRenameBadName = 30002;  // missing locally, or the new name is taken locally
    // Renames an entry on the server and locally. More than one dependant on the server
    // (the entry itself counts) refuses it; a local job ("Order", a COrder) goes through
    // RenameJob. Where the server cannot rename, the entry is stored under the new name and
    // only then erased under the old one.
    int RenameEntry(std::string_view category, const std::string& oldName, const std::string& newName);
    // Renames a job and its template: stored under the new name (the job naming its
    // template so), then erased under the old, then renamed locally and prepared again.
    // False at the first step that fails; the old job and template are kept then.
    bool RenameJob(std::string_view category, const std::string& oldName, const std::string& newName);

    // Sets the job's product configuration locally and on the server; false (no server call)
    // when the local "Order" entry is no COrder, false without a database control or when
    // the server's job cannot be changed.
    bool SetJobConfig(const std::string& job, const std::string& config);
    // SetJobConfig of the actual job; false without one.
    bool SetActualJobConfig(const std::string& config);
    // Sets the job's parameter set locally and on the server. A job combining several sets
    // that gets a named set has its references reset to the first index and combines no
    // more. False when the local entry is no COrder, without a database control, or when
    // the server lacks the job (the local order has changed then).
    bool SetJobParameterSet(const std::string& job, const std::string& parameterSet);
    // The job's product configuration on the server. Empty without a database control;
    // while there is no actual job, and for a job that names none, the default.
    std::string GetJobConfig(const std::string& job);
    // The job's parameter set on the server; empty without a database control or job.
    std::string GetJobParameterSet(const std::string& job);
    std::string GetActualJobConfig() { return GetJobConfig(m_strActualJobName); }
    std::string GetActualJobParameterSet() { return GetJobParameterSet(m_strActualJobName); }
    // Online only: asks the controller for its actual job ("ActualJob:") and answers that
    // job's product configuration; empty offline, without the controls or on any failure.
    std::string QueryActualJobConfig();
    // Sets the job's "JobPosition" (x, y, rotation and scales as the order reads them)
    // directly on the server's entry. Whether the entry opened and took the text; false
    // without a local database or database control.
    bool SetJobPosition(const std::string& job, const std::string& position);
    // The same for the job's "MarkableCells" (one '0' or '1' per cell); needs only the
    // database control.
    bool SetJobMarkableCells(const std::string& job, const std::string& cells);
    // The text of the job's template on the server; empty without a database control or
    // when the job or template cannot be read.
    std::string GetJobTemplateText(const std::string& job);
    // Writes the text into the template of the job (the actual job for an empty name) on
    // the server and stores it; the local template stays. Whether it was stored.
    bool SetJobTemplateText(const std::string& text, const std::string& job);
    std::string GetActualJobTemplateText() { return GetJobTemplateText(m_strActualJobName); }
    // Opens the actual job into the job driver (with a database control) and returns it.
    qx::dbclient::DbObjectDriver& OpenActualJob();

    // --- parameter references in template texts ----------------------------------------------------------
    // "Parameter(i)" and "Parameter(i,j)" name indices of the job's parameter set.
    // Sets every reference of the job's template (on the server) to index 1; the editor's
    // model resets its components when it is the actual job. Nothing for a null order.
    void ResetParameterReferences(const std::string& job, const POrder* order);
    // After the indices of a set moved (an index copied from fromIndex to toIndex): in every
    // job of the selected side that combines several sets, the set among them, each index
    // of the set above the indices of the sets before it is moved by toIndex - fromIndex
    // (the editor's model too for the actual job). Nothing without a file manager.
    void ShiftParameterReferences(const std::string& parameterSet, int fromIndex, int toIndex);
    // The decimal number in the slice (blanks before it skipped, read up to the first
    // non-digit, none as 0) replaced by number + shift when it is above the threshold; the
    // text unchanged otherwise.
    static std::string ShiftNumberAbove(std::string text, int threshold, int shift, std::size_t position,
                                        std::size_t length);

    // --- parameter sets ("PSet"; the parameter-set driver) ------------------------------------------------
    // The sets' store codes (StoreParameterSet, StoreProductConfig).
    static constexpr int kStored = 0;
    static constexpr int kStoreNothingGiven = 40005;    // no object, element or name
    static constexpr int kStoreBadIndexNode = 40007;    // an index node holds a child without name or text
    static constexpr int kStoreFailed = 40101;          // the server object cannot be made or stored
    static constexpr int kStoreNoParameterSet = 40107;  // the set to update or rename is not on the server
    static constexpr int kStoreNoProductConfig = 40108; // the configuration to update or rename is not there
    static constexpr int kStoreOldEntryKept = 40112;    // the old entry cannot be erased or moved locally

    // A copy of the source set under the new name with a new identity, on the server and
    // locally (change flags marked with 2). False when the server refuses; false with the
    // server copy made when there is no local database or local source set.
    bool CopyParameterSet(const std::string& newName, const std::string& source);
    // Drops the last index of a set whose highest index is highestIndex (at least 2), on the
    // server and locally; whether the server stored it. False, nothing changed, for 1 or
    // less or without the local set.
    bool SetParameterSetMaxUsedIndex(const std::string& name, int highestIndex);
    // Sets one value of an index, on the server and locally; whether the server stored it.
    // False before any change without the local set.
    bool SetParameterSetValue(const std::string& name, int index, std::string_view property, const std::string& value);
    // Appends a copy of copiedIndex as newIndex (copiedIndex 0: a level of default values),
    // on the server and locally, then moves the parameter references of the jobs
    // (ShiftParameterReferences). False when the set is missing on either side, newIndex
    // is above what the laser takes (before any change), the set refuses the level (no
    // level copiedIndex) or the server refuses.
    bool AddParameterSetIndexCopy(const std::string& name, int newIndex, int copiedIndex);
    // Opens the actual job's parameter set into the parameter-set driver (with a database
    // control) and returns it.
    qx::dbclient::DbObjectDriver& OpenActualParameterSet();
    // Stores a whole set from an XML element: the attribute "ID" the set's identity, the
    // first child element one element per index (attribute "ID" the index's identity), each
    // holding one element per value (name: the key, text: the value). New (update false),
    // the same set again (update, previousName == name: values only, no identities, the
    // local database untouched), or renamed (the set of previousName goes once the new one
    // is stored). A new or renamed set goes into the local database, which takes it over;
    // otherwise it stays the caller's. Codes kStored ... kStoreOldEntryKept.
    int StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                          const std::string& previousName, bool update);
    // Sets each child element of the node as a property (name: its element name, value: its
    // text) on the object; kStoreBadIndexNode at a child without either, else kStored.
    static int SetPropertiesFromChildren(xmlNodePtr node, qx::dbclient::DbObjectDriver& object);

    // --- product configurations ("Product"; the product driver) -------------------------------------------
    // A new configuration with the default marking head and a new identity, locally, then on
    // the server; whether the server stored it. False without a local database or database
    // control.
    bool CreateProductConfig(const std::string& name);
    // Sets one setting on the server and locally; whether the server stored it. False before
    // any change without the local configuration.
    bool SetProductConfigProperty(const std::string& name, std::string_view property, const std::string& value);
    // A trigger ("StartTrigger", "ConsTrigger", "StopTrigger") by its code 0 to 8: its mode,
    // input channel and slope (SetProductConfigProperty each, all three tried); true when
    // all three were stored. False for another trigger name or code.
    bool SetTrigger(const std::string& name, std::string_view trigger, const std::string& code);
    // SetTrigger for the three trigger names, SetProductConfigProperty for any other.
    bool SetProductConfigValue(const std::string& name, std::string_view property, const std::string& value);
    // Opens the actual job's configuration into the product driver (with a database
    // control) and returns it.
    qx::dbclient::DbObjectDriver& OpenActualProductConfig();
    // Opens the listing of the configurations (true at once while open): the actual job's
    // configuration into the product driver, the list of "Product" into the iteration list
    // (empty when no list object can be made). False without a database control, or when
    // the list cannot be made or filled (a failed call); it stays closed then.
    bool BeginProductIteration();
    // Closes the listing and lets the list go.
    void ReleaseDrivers();
    // The names of the configurations on the server, in the server's order, the listing
    // closed afterwards; none when it cannot be opened.
    std::optional<std::vector<std::string>> GetProductConfigNames();
    // Fills the combo box with GetProductConfigNames in that order (replacing its items);
    // nothing for null or when there are no names to be had.
    void FillProductConfigCombo(CUniComboBox* combo);
    // Stores a whole configuration: new (update false; the default marking head and the
    // configuration's identity), the same one again (update, previousName == name: the
    // settings only, the local database untouched), or renamed (the configuration of
    // previousName goes once the new one is stored); the twenty-one settings always, in
    // their order. A new or renamed configuration goes into the local database, which takes
    // it over; otherwise it stays the caller's. Codes kStored ... kStoreOldEntryKept.
    int StoreProductConfig(CProductConf* conf, const std::string& name, const std::string& previousName, bool update);

    // --- default names (no instance needed) --------------------------------------------------------------
    // The defaults file: lines "KEY = value" (a value in double quotes loses them; lines of
    // one character or beginning with '#' skipped; the last line of a key wins).
    static constexpr const char* kDefaultsFileName = "defaults.txt";
    // Reads the four default names, each with its fall-back ("Ostvalen", "Ostvalen",
    // "Paper", "STAND-1L"); true.
    static bool LoadDefaults(const std::string& path);
    // The value of the key's last line in the file; false when the file cannot be read or
    // no line has the key (and a value).
    static bool ReadDefaultsValue(const std::string& path, std::string_view key, std::string& value);
    // Cuts the next word (up to a blank, tab or line end, leading ones skipped) off the
    // front of the text; false when there is none (text untouched then).
    static bool NextToken(std::string& text, std::string& word);
    // Makes the name the default of the category ("Font", "PSet", "Product" or "Parameter"
    // for the product configuration, "Head" or "Heads") when the local database holds it,
    // else the category's first name; an empty name keeps the default when the database
    // holds it. With store the four defaults are then stored. False, with nothing
    // changed, without the client's local database, for another category, or when the
    // category holds no entry. The default names are the process's; the database is this
    // client's.
    bool SetDefault(std::string_view category, const std::string& name, bool store);
    // Stores the four defaults as the "Defaults" text entries "Font", "PSet", "Product" and
    // "Head" (CreateTextEntry) through this client. A default that only stands in
    // for a missing one (SetDefault took the category's first name) is stored as the name it
    // stands in for: the database never names a default nobody chose.
    bool StoreDefaults();
    // Whether the name is the category's default (categories as SetDefault's) as chosen:
    // named by the defaults file, the database or the user, not a stand-in for a missing one.
    static bool IsChosenDefault(std::string_view category, const std::string& name);
    // Re-reads the four defaults from the local "Defaults" entries "Font", "PSet", "Product"
    // and "Head" (SetDefault); with store the four are then stored once, when an entry does
    // not already name its default.
    bool ReadDefaultNames(bool store);
    static std::string GetDefaultConfigName();
    static std::string GetDefaultHeadName();
    // The default parameter-set name ("DEF_PARAM_NAME").
    static std::string GetDefaultParameterSetName();
    // The default font ("DEF_FONT_NAME"), "STAND-1L" until the defaults are read.
    static std::string GetDefaultFontName();

private:
    enum NameList { kJobs, kFonts, kLogos, kProducts, kParameterSets, kNameLists };

    static CDatabaseClient* s_pInstance;

    // The editor's model, the change flags and the laser preview as the client's owner
    // filled them.
    qx::UiHooks& m_hooks;
    bool m_bIterationBusy = false;
    qx::dbclient::ListDriver m_iterationList;
    qx::dbclient::DatabaseControlDriver m_databaseControl;
    qx::dbclient::ConnectionControlDriver m_connectionControl;
    qx::IMessagesPanel* m_pMessagesPanel = nullptr;
    CPerDatabase* m_pDatabase = nullptr;
    std::string m_strActualJobName;
    bool m_bOnline = false;
    std::string m_strDatabaseName;
    std::array<std::vector<std::string>, kNameLists> m_names;
    qx::dbclient::DbObjectDriver m_jobDriver;
    qx::dbclient::DbObjectDriver m_parameterSetDriver;
    qx::dbclient::DbObjectDriver m_productDriver;
    qx::dbclient::DbObjectDriver m_renameDriver;
    qx::IFileManager* m_pFileManager = nullptr;
    std::array<std::unique_ptr<CWinVarList>, 2> m_varLists;
};
