// The database control's state: situations, the busy rule and its workers, simple queries.
#include "server/databasecontrol/CDatabaseControl.h"

#include "core/persist/CCountDevice.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "server/connection/CActiveConnection.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CDbObjectHolder.h"

#include <charconv>
#include <cstdio>
#include <system_error>

// All that a worker needs from the call that started it, copied because that call has returned by
// the time the worker runs. Save uses only the operation, import and export also first; insert and
// get-entry need a holder that is not null, since RunOperation dereferences it unchecked.
struct CDatabaseControl::Job {
    Operation operation = Operation::Save;
    std::string first;   // category, or the file name
    std::string second;  // name
    CDbObjectHolder* holder = nullptr;
    qx::DispatchPtr holderOwner;  // keeps the holder alive while the worker uses it
    bool localOnly = false;
    bool overwrite = false;
};

CDatabaseControl::CDatabaseControl(CActiveDatabaseControl* owner) : m_pOwner(owner) {}

// The worker may still fire Complete after its release of the semaphore, so it is joined,
// not merely waited for through the semaphore.
CDatabaseControl::~CDatabaseControl()
{
    // The worker asks for the connection during and after its operation, so it must have ended
    // before Unbind.
    JoinWorkers();
    Unbind();
}

void CDatabaseControl::JoinWorkers()
{
    // The threads are moved out under the lock but joined without it. A worker takes m_workerLock
    // at its start, so joining while holding the lock could wait forever.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_workerLock);
        threads = std::move(m_ended);
        m_ended.clear();
        if (m_worker.joinable())
            threads.push_back(std::move(m_worker));
    }
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // a sink ends the control from the worker's own Complete: it touches nothing after
        else
            thread.join();
    }
}

std::string CDatabaseControl::MapCategory(std::string_view category)
{
    // Only the exact text Job changes. Job and Order both end up as Order here, and UnmapCategory
    // turns Order into Job, so a round trip starting from Order comes back as Job.
    return category == "Job" ? std::string("Order") : std::string(category);
}

std::string CDatabaseControl::UnmapCategory(std::string_view category)
{
    return category == "Order" ? std::string("Job") : std::string(category);
}

CPerDatabase* CDatabaseControl::GetDatabase() const
{
    CActiveConnection* connection = GetConnection();
    return connection ? connection->GetDatabase() : nullptr;
}

CDatabaseControl::Situation CDatabaseControl::GetSituation() const
{
    // The order decides: a connection without a database counts as None even when connected, and
    // Online wins over LocalFile when both hold.
    CActiveConnection* connection = GetConnection();
    if (!connection || !connection->GetDatabase())
        return Situation::None;
    if (connection->IsConnected())
        return Situation::Online;
    if (connection->IsDatabaseConnection())
        return Situation::LocalFile;
    return Situation::Offline;
}

bool CDatabaseControl::IsBusy()
{
    // Tried and given back at once, so the answer holds only for this moment.
    if (!m_busy.try_acquire())
        return true;
    m_busy.release();
    return false;
}

void CDatabaseControl::SetWorkerHook(std::function<void()> hook)
{
    std::lock_guard lock(m_workerLock);
    m_workerHook = std::move(hook);
}

// --- blocking and non-blocking calls ------------------------------------------------------

bool CDatabaseControl::StartWorker(const Job& job)
{
    // Taken on the caller's thread and released by RunWorker on the worker's, which a mutex would
    // not allow.
    if (!m_busy.try_acquire())
        return false;
    // With the flag off during an import, OnProgressStep stays silent and RunWorker adds no
    // closing step; FireProgress does not look at the flag.
    if (job.operation != Operation::Import)
        m_bProgressEvents = true;
    std::lock_guard lock(m_workerLock);
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the process. When a Complete sink starts the next call, this runs on the old worker
    // itself, which cannot join itself; it is parked in m_ended for JoinWorkers.
    if (m_worker.joinable()) {
        // The last worker has released the semaphore; it only fires Complete now.
        if (m_worker.get_id() == std::this_thread::get_id())
            m_ended.push_back(std::move(m_worker));
        else
            m_worker.join();
    }
    try {
        m_worker = std::thread([this, copy = job]() mutable { RunWorker(copy); });
    } catch (const std::system_error&) {
        // No worker will run to undo these two steps, and without the release the control would
        // stay busy for good.
        m_bProgressEvents = false;
        m_busy.release();
        return false;
    }
    return true;
}

void CDatabaseControl::RunWorker(Job& job)
{
    std::function<void()> hook;
    {
        // StartWorker holds this lock until m_worker is assigned, so the worker cannot reach
        // Complete before that. The hook is copied so that it runs without the lock.
        std::lock_guard lock(m_workerLock);
        hook = m_workerHook;
    }
    if (hook)
        hook();
    try {
        // The result is dropped: Complete follows success and failure alike.
        RunOperation(job);  // the host learns of the end through Complete and reads the database again
    } catch (...) {
        // Nothing leaves a worker; the database stays as the operation left it.
    }
    CActiveConnection* connection = GetConnection();
    const bool localFile = connection && connection->IsDatabaseConnection();
    if ((localFile || (job.operation == Operation::Insert && job.localOnly)) && m_bProgressEvents && m_pOwner)
        m_pOwner->FireProgressStep(1, 1);
    // Given up before the release, so that an idle control no longer holds the host's object
    // through this job.
    job.holderOwner = nullptr;
    // The flag goes before the release: a call started right after must find it its own.
    m_bProgressEvents = false;
    // Read before the release, because afterwards the worker touches no member of this control; a
    // sink may even destroy it during Complete. Releasing first lets that sink start another call.
    CActiveDatabaseControl* owner = m_pOwner;
    m_busy.release();
    if (owner)
        owner->FireComplete();
}

bool CDatabaseControl::RunOperation(Job& job)
{
    switch (job.operation) {
    case Operation::Save:
        return Save();
    case Operation::Export:
        return WriteDatabaseFile(job.first);
    case Operation::Import: {
        // The references given to ImportDatabase belong to a call that has returned, so the worker
        // uses its own variables.
        bool filling = true, matrix = true;
        return Import(job.first, filling, matrix);
    }
    case Operation::Insert:
        return InsertNow(*job.holder, job.first, job.second, job.overwrite, job.localOnly);
    case Operation::GetEntry:
        return GetEntryNow(job.first, job.second, *job.holder);
    }
    return false;
}

namespace {

// Save, import and export need a controller that answers or a database file.
bool WholeDatabaseReachable(CDatabaseControl::Situation situation)
{
    return situation == CDatabaseControl::Situation::Online || situation == CDatabaseControl::Situation::LocalFile;
}

}  // namespace

// A blocking call returns the outcome of the work and fires no Complete; a non-blocking one
// returns whether the worker started. Export, import, insert and get-entry follow the same
// pattern.
bool CDatabaseControl::SaveDatabase(bool blocking)
{
    if (!WholeDatabaseReachable(GetSituation()))
        return false;
    if (blocking)
        return Save();
    Job job;
    job.operation = Operation::Save;
    return StartWorker(job);
}

bool CDatabaseControl::ExportDatabase(const std::string& fileName, bool blocking)
{
    if (!WholeDatabaseReachable(GetSituation()))
        return false;
    if (blocking)
        return WriteDatabaseFile(fileName);
    Job job;
    job.operation = Operation::Export;
    job.first = fileName;
    return StartWorker(job);
}

bool CDatabaseControl::ImportDatabase(const std::string& fileName, bool blocking, bool& allowFilling,
                                      bool& allowIDMatrix)
{
    // When refused or handed to a worker, the import leaves both of the caller's flags as they
    // were.
    if (!WholeDatabaseReachable(GetSituation()))
        return false;
    if (blocking)
        return Import(fileName, allowFilling, allowIDMatrix);
    Job job;
    job.operation = Operation::Import;
    job.first = fileName;
    return StartWorker(job);
}

bool CDatabaseControl::InsertDbObject(CDbObjectHolder& holder, const std::string& category, const std::string& name,
                                      bool overwrite, bool localOnly, bool blocking, qx::DispatchPtr holderOwner)
{
    // A connection is enough here, whatever the situation; InsertNow settles the rest.
    if (!GetConnection())
        return false;
    if (blocking)
        return InsertNow(holder, category, name, overwrite, localOnly);
    Job job;
    job.operation = Operation::Insert;
    job.first = category;
    job.second = name;
    job.holder = &holder;
    // With an empty owner nothing keeps the holder alive, and the caller must preserve it until
    // the worker ends.
    job.holderOwner = std::move(holderOwner);
    job.localOnly = localOnly;
    job.overwrite = overwrite;
    return StartWorker(job);
}

bool CDatabaseControl::GetEntry(const std::string& category, const std::string& name, bool blocking,
                                CDbObjectHolder& holder, qx::DispatchPtr holderOwner)
{
    if (!GetConnection())
        return false;
    if (blocking)
        return GetEntryNow(category, name, holder);
    Job job;
    job.operation = Operation::GetEntry;
    job.first = category;
    job.second = name;
    job.holder = &holder;
    job.holderOwner = std::move(holderOwner);
    return StartWorker(job);
}

// --- notifications ---------------------------------------------------------------------------

void CDatabaseControl::OnProgressStep(int step, int count)
{
    // Steps pass only while a worker other than an import runs, so blocking calls do not raise
    // them this way.
    if (m_bProgressEvents && m_pOwner)
        m_pOwner->FireProgressStep(step, count);
}

void CDatabaseControl::OnExternalDbModification()
{
    if (m_pOwner)
        m_pOwner->FireExternalDbModification();
}

void CDatabaseControl::FireProgress(int step, int count)
{
    if (m_pOwner)
        m_pOwner->FireProgressStep(step, count);
}

// --- simple queries ------------------------------------------------------------------------------

bool CDatabaseControl::HasChanged() const
{
    const CPerDatabase* database = GetDatabase();
    return database && database->IsChanged();
}

void CDatabaseControl::SetChanged(bool changed)
{
    if (CPerDatabase* database = GetDatabase())
        database->SetChanged(changed);
}

bool CDatabaseControl::GetEntries(const std::string& category, CPropertyMapList& list, bool sorting)
{
    CActiveConnection* connection = GetConnection();
    return connection && connection->GetEntries(category, list, sorting);
}

bool CDatabaseControl::GetNeededObjects(const std::string& category, const std::string& name, CPropertyMapList& list)
{
    CActiveConnection* connection = GetConnection();
    return connection && connection->GetNeeded(category, name, list);
}

bool CDatabaseControl::Rename(const std::string& category, const std::string& oldName, const std::string& newName)
{
    // LocalFile implies a database, hence no null test below. Only a result of 1 counts as
    // renamed.
    if (GetSituation() != Situation::LocalFile)
        return false;
    return GetDatabase()->RenameEntry(category.c_str(), oldName.c_str(), newName.c_str()) == 1;
}

bool CDatabaseControl::GetProperty(const std::string& name, std::string& value)
{
    // Cleared first, so each failure leaves an empty value.
    value.clear();
    CPerDatabase* database = GetDatabase();
    if (!database)
        return false;
    if (name == "DatabaseVersion") {
        const char* version = database->GetVersionText();
        if (!version)
            return false;
        value = version;
        return true;
    }
    if (name == "DatabaseSize") {
        // The size is found by storing the whole database into a device that counts, so asking
        // costs as much as a full store.
        CCountDevice counter;
        COStream os(counter);
        if (!database->Store(os, true))
            return false;
        // Bytes still held in the stream would be missing from the count.
        os.Flush();
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, counter.GetCount());
        value.assign(digits, end);
        return true;
    }
    return false;
}
