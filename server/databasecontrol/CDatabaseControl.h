#pragma once
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/automation/AutomationTypes.h"
#include "platform/automation/Dispatch.h"
#include "server/connection/PControl.h"

class CActiveDatabaseControl;
class CDbObjectHolder;
class CPerDatabase;
class CPropertyMapList;
class PPersistent;

// The database control's work on its connection: the entries of the connection's local
// database, and the same change on the controller while it is online; saving, writing and
// importing the whole database; synchronising the local copy with the controller.
//
// Save, import, export, insert and get-entry may run on a worker of their own: the busy
// semaphore is held from the call until that worker ends, and every other database method
// refuses at once meanwhile. The destructor joins the worker. Texts are UTF-8; callers name
// the order category "Job", the database "Order".
class CDatabaseControl : public PControl {
public:
    // Where the bound connection's operations go, tested in this order.
    enum class Situation {
        None,       // no connection or no local database
        Online,     // a controller answers: the local copy and the controller
        LocalFile,  // a database file: its database only
        Offline,    // a controller connection that is not up
    };

    // owner may be null: then no event is fired.
    explicit CDatabaseControl(CActiveDatabaseControl* owner = nullptr);
    // Joins a running worker, then leaves the connection's list.
    ~CDatabaseControl() override;

    // "Job" becomes "Order"; every other category stays.
    static std::string MapCategory(std::string_view category);
    // "Order" becomes "Job" for texts handed back.
    static std::string UnmapCategory(std::string_view category);
    Situation GetSituation() const;
    // The bound connection's local database; null without one.
    CPerDatabase* GetDatabase() const;

    // True while a non-blocking call runs (the semaphore tried without waiting).
    bool IsBusy();

    // --- entries ---------------------------------------------------------------------
    bool EraseEntry(const std::string& category, const std::string& name);
    // holderOwner (the ActiveDbObject of the holder, if any) is kept alive by a worker.
    bool InsertDbObject(CDbObjectHolder& holder, const std::string& category, const std::string& name,
                        bool overwrite, bool localOnly, bool blocking, qx::DispatchPtr holderOwner = {});
    bool GetEntry(const std::string& category, const std::string& name, bool blocking, CDbObjectHolder& holder,
                  qx::DispatchPtr holderOwner = {});
    bool GetEntries(const std::string& category, CPropertyMapList& list, bool sorting);
    bool GetNeededObjects(const std::string& category, const std::string& name, CPropertyMapList& list);
    bool GetObjectsDependOn(const std::string& category, const std::string& name, CPropertyMapList& list);
    bool Rename(const std::string& category, const std::string& oldName, const std::string& newName);
    // The entry's time stamp as "dd.mm.yyyy hh:mm"; value untouched on false.
    bool GetItemModificationTime(const std::string& category, const std::string& name, std::string& value);
    void ResetTemplateVariables(const std::string& order);
    // The bound database holds a template of that name with exactly this text, built (by a
    // job that uses it) and built the same whoever builds it (CTemplate::IsPlainBuild: no
    // code, every font from the database). A copy of this database then builds the text
    // without error too, so a reader of the copy need not build it again to know that.
    bool IsTemplateBuiltAs(const std::string& name, std::string_view text);
    bool HasChanged() const;
    void SetChanged(bool changed);
    // "DatabaseVersion" and "DatabaseSize"; value emptied first.
    bool GetProperty(const std::string& name, std::string& value);

    // --- synchronisation with the controller --------------------------------------------
    bool GetChanges(CPropertyMapList& list);
    // date is written only on true.
    bool GetModificationTime(qx::DATE& date);
    bool SetModificationTime(qx::DATE date);

    // --- the whole database, blocking or on a worker ------------------------------------
    bool SaveDatabase(bool blocking);
    bool ExportDatabase(const std::string& fileName, bool blocking);
    // Blocking: the import's flags are written back; non-blocking: both allowed, untouched.
    bool ImportDatabase(const std::string& fileName, bool blocking, bool& allowFilling, bool& allowIDMatrix);

    // --- the whole-database operations themselves, on the calling thread ----------------
    // The controller stores its database ("S:"), or a local file is rewritten where the
    // connection opened it.
    bool Save();
    // Writes the local database to a file; the form follows the name's end.
    bool WriteDatabaseFile(const std::string& fileName);
    // Reads a database file and puts its six categories in place (on the controller too
    // while online). A flag not set refuses a database using that feature; both come
    // back as what the file uses.
    bool Import(const std::string& fileName, bool& allowFilling, bool& allowIDMatrix);
    // Deletes the files of folder matching pattern; true when every one went.
    static bool DeleteFiles(const std::string& folder, const std::string& pattern);

    // --- readers of controller replies (outside input) ----------------------------------
    // The pre-order record list of "GetUseingObj:" (and of WriteSubjectRef) into maps of
    // "category" and "name".
    static bool ReadDependents(std::string_view text, CPropertyMapList& list);
    // "GetModificationTime:" echo and six "%d:" numbers into a struct tm.
    static bool ReadModificationTime(std::string_view reply, std::tm& time);

    // --- notifications from the connection ----------------------------------------------
    void OnProgressStep(int step, int count) override;
    void OnExternalDbModification() override;

    // Runs on each worker before its operation (tests hold a worker with it).
    void SetWorkerHook(std::function<void()> hook);

private:
    enum class Operation { Save, Import, Export, Insert, GetEntry };
    struct Job;

    // Takes the semaphore (false at once when a call runs), sets the progress flag (not for
    // an import) and starts the worker.
    bool StartWorker(const Job& job);
    void RunWorker(Job& job);
    bool RunOperation(Job& job);
    bool InsertNow(CDbObjectHolder& holder, const std::string& category, const std::string& name, bool overwrite,
                   bool localOnly);
    bool GetEntryNow(const std::string& category, const std::string& name, CDbObjectHolder& holder);
    bool GetComponentEntry(const std::string& category, const std::string& name, CDbObjectHolder& holder);
    // Holds the entry in the holder, borrowed ("DbPointer") or as a copy named as asked.
    static bool HandOut(PPersistent* entry, CPerDatabase& database, const std::string& category,
                        const std::string& name, CDbObjectHolder& holder);
    bool ApplyChanges(CPropertyMapList& list, CPerDatabase& database);
    // Fires ProgressStep whatever the progress flag (import).
    void FireProgress(int step, int count);
    // Waits for every worker thread that is not the calling one.
    void JoinWorkers();

    CActiveDatabaseControl* m_pOwner;
    std::counting_semaphore<1> m_busy{1};
    std::atomic<bool> m_bProgressEvents{false};
    std::mutex m_workerLock;
    std::thread m_worker;
    // Workers that started the next call from their own Complete event: joined later.
    std::vector<std::thread> m_ended;
    std::function<void()> m_workerHook;
};
