#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/dbclient/ServerDrivers.h"

class CCFont;
class CPerDatabase;
class CWinVarList;
class POrder;
class PPersistent;

namespace qx {
class IFileManager;
class IMessagesPanel;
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

    CDatabaseClient(const CDatabaseClient&) = delete;
    CDatabaseClient& operator=(const CDatabaseClient&) = delete;

    // --- bindings of the selected side ------------------------------------------------------
    // The client keeps a counted reference to each control until another is set.
    // Setting the database control empties the cached job names; the other lists stay.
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
    // The production messages panel; not owned.
    void SetMessagesDialog(qx::IMessagesPanel* panel) { m_pMessagesPanel = panel; }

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

    // --- notifications ---------------------------------------------------------------------------------
    // The file manager updates that object's item; nothing without a file manager.
    void NotifyTemplateChanged(const std::string& name);
    void NotifyParameterSetChanged(const std::string& name);
    void NotifyProductChanged(const std::string& name);
    // The messages panel writes its list to the file; nothing without a panel.
    void SaveMessageList(const std::string& fileName);
    // Called by the editors after they stored an object; nothing to do.
    bool OnObjectStored(const std::string& name, PPersistent* object) { return true; }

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
    // changed, without the client or its local database, for another category, or when
    // the category holds no entry.
    static bool SetDefault(std::string_view category, const std::string& name, bool store);
    // Stores the four defaults as the "Defaults" text entries "Font", "PSet", "Product" and
    // "Head" (CreateTextEntry); false without the client.
    static bool StoreDefaults();
    // Takes each default from the local "Defaults" entries (SetDefault); false without the
    // client.
    static bool ApplyDefaultsFromDatabase(bool store);
    static std::string GetDefaultConfigName();
    static std::string GetDefaultHeadName();
    static std::string GetDefaultParameterSetName();
    static std::string GetDefaultFontName();

private:
    enum NameList { kJobs, kFonts, kLogos, kProducts, kParameterSets, kNameLists };

    CDatabaseClient();
    ~CDatabaseClient();

    static CDatabaseClient* s_pInstance;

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
