#include "core/persist/CSubject.h"

#include "core/persist/CDeadLockFreeMutex.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <unordered_set>

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Held while observers are told (Notify) and while one leaves (Detach), one lock for every
// subject. A notification reaches other subjects on its way (a font tells its
// templates, each tells its jobs, and a job's template, made again, leaves the font): with a
// lock per subject held through its Updates, two threads notifying two of them could each
// wait for the other's. A subject's own lock guards its list only and is never held while an
// observer is called. An observer that leaves on another thread waits until no Update of it
// runs; the notifying thread itself may leave and notify again (the lock is recursive).
CDeadLockFreeMutex& NotificationLock()
{
    static CDeadLockFreeMutex lock;
    return lock;
}

}  // namespace

// The list keeps the order observers came in. A long list gets a set of its members beside
// it, so that Attach and Notify ask "still there?" at once (a font watched by every template
// of a large job); a short one is searched, and costs a watched logo no set.
struct CSubject::Watchers {
    static constexpr std::size_t kIndexFrom = 32;

    bool Has(PObserver* observer) const
    {
        return index.empty() ? Contains(observers, observer) : index.count(observer) != 0;
    }
    void Add(PObserver* observer)
    {
        observers.push_back(observer);
        if (!index.empty())
            index.insert(observer);
        else if (observers.size() >= kIndexFrom)
            index.insert(observers.begin(), observers.end());
    }
    void Remove(std::vector<PObserver*>::iterator at)
    {
        index.erase(*at);
        observers.erase(at);
        ++removals;
    }

    CDeadLockFreeMutex lock;
    std::vector<PObserver*> observers;
    std::unordered_set<PObserver*> index;  // empty below kIndexFrom observers
    // Counts observers taken off the list: a notification asks the list again only after one.
    std::atomic<std::uint64_t> removals{0};
};

// The base of every geometry object (with its observer slot).
static_assert(sizeof(void*) != 8 || sizeof(CSubject) == 56);

CSubject::CSubject(CPerDatabase* database) : PPersistent(database) {}

CSubject::~CSubject()
{
    const std::unique_ptr<Watchers> watchers = m_Watchers.Take();
    if (!watchers)
        return;
    std::vector<PObserver*> observers;
    {
        std::lock_guard<CDeadLockFreeMutex> guard(watchers->lock);
        observers.swap(watchers->observers);
    }
    for (PObserver* observer : observers) {
        observer->SubjectDropped(this);
        observer->SubjectRemoved(this);
    }
}

CSubject::Watchers& CSubject::Watching() const
{
    return m_Watchers.Get();
}

CDeadLockFreeMutex& CSubject::GetLock() const
{
    return Watching().lock;
}

CDeadLockFreeMutex& CSubject::GetNotificationLock()
{
    return NotificationLock();
}

void CSubject::Attach(PObserver* observer)
{
    if (!observer)
        return;
    Watchers& w = Watching();
    std::lock_guard<CDeadLockFreeMutex> guard(w.lock);
    if (w.Has(observer))
        return;
    w.Add(observer);
    observer->SubjectAdded(this);
}

void CSubject::Detach(PObserver* observer)
{
    // Never watched: nobody to detach, and no lock that a Notify could hold.
    Watchers* w = WatchingIfMade();
    if (w == nullptr)
        return;
    {
        std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
        if (!w->Has(observer))
            return;
    }
    {
        // Waits for another thread's notification, which may be in this observer's Update;
        // once it is off the list no other thread's notification reaches it.
        std::lock_guard<CDeadLockFreeMutex> told(NotificationLock());
        std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
        if (!w->Has(observer))
            return;
        // From the back: observers mostly go last first (an editor's components dropping
        // their templates, each watching the font), so the search ends at once.
        auto it = std::find(w->observers.rbegin(), w->observers.rend(), observer);
        if (it == w->observers.rend())
            return;
        w->Remove(std::next(it).base());
    }
    // Told outside the locks: the observer may turn to other subjects, or to its own lock (a
    // job whose parameter set goes), which a job going takes before it leaves its subjects.
    observer->SubjectDropped(this);
    observer->SubjectRemoved(this);
}

void CSubject::Notify()
{
    // Never watched: nobody to tell. Whoever attaches later came after this.
    Watchers* w = WatchingIfMade();
    if (w == nullptr)
        return;
    std::lock_guard<CDeadLockFreeMutex> told(NotificationLock());
    std::vector<PObserver*> observers;
    std::uint64_t removals = 0;
    {
        std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
        observers = w->observers;
        removals = w->removals.load();
    }
    bool removed = false;
    for (PObserver* observer : observers) {
        // An earlier Update may have detached (and deleted) a later observer; another thread
        // cannot meanwhile (Detach waits for the notification lock).
        removed = removed || w->removals.load() != removals;
        if (removed) {
            std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
            if (!w->Has(observer))
                continue;
        }
        observer->Update(this);
    }
}

void CSubject::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    if (const auto* subject = dynamic_cast<const CSubject*>(&other)) {
        for (PObserver* observer : subject->GetObservers())
            Attach(observer);
    }
}

void CSubject::MoveObserversTo(CSubject& target)
{
    if (&target == this)
        return;
    Watchers* w = WatchingIfMade();
    if (w == nullptr)
        return;
    // Taken off at once: detaching one by one from the front searched the list from the
    // back each time (a font watched by every template of a large job).
    std::vector<PObserver*> observers;
    {
        std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
        observers.swap(w->observers);
        w->index.clear();
        ++w->removals;
    }
    // Told outside the lock, each as Detach tells it, in the order they came.
    for (PObserver* observer : observers) {
        target.Attach(observer);
        observer->SubjectDropped(this);
        observer->SubjectRemoved(this);
    }
}

std::vector<PObserver*> CSubject::GetObservers() const
{
    Watchers* w = WatchingIfMade();
    if (w == nullptr)
        return {};
    std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
    return w->observers;
}

std::size_t CSubject::GetObserverCount() const
{
    Watchers* w = WatchingIfMade();
    if (w == nullptr)
        return 0;
    std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
    return w->observers.size();
}

PObserver::PObserver() = default;

PObserver::~PObserver()
{
    DetachFromAll();
}

void PObserver::DetachFromAll()
{
    // Detach waits for a running Notify (it holds the notification lock).
    for (CSubject* subject : GetSubjects())
        subject->Detach(this);
}

void PObserver::SubjectRemoved(CSubject* subject)
{
    SubjectDropped(subject);
}

std::vector<CSubject*> PObserver::GetSubjects() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_subjects;
}

void PObserver::SubjectAdded(CSubject* subject)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!Contains(m_subjects, subject))
        m_subjects.push_back(subject);
}

void PObserver::SubjectDropped(CSubject* subject)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = std::find(m_subjects.begin(), m_subjects.end(), subject);
    if (it != m_subjects.end())
        m_subjects.erase(it);
}
