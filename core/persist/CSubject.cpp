#include "core/persist/CSubject.h"

#include "core/persist/CDeadLockFreeMutex.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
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
    }

    CDeadLockFreeMutex lock;
    std::vector<PObserver*> observers;
    std::unordered_set<PObserver*> index;  // empty below kIndexFrom observers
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
        // From the back: observers mostly go last first (an editor's components dropping
        // their templates, each watching the font), so the search ends at once.
        auto it = std::find(w->observers.rbegin(), w->observers.rend(), observer);
        if (it == w->observers.rend())
            return;
        w->Remove(std::next(it).base());
    }
    // Told outside the lock: the observer may turn to other subjects.
    observer->SubjectDropped(this);
    observer->SubjectRemoved(this);
}

void CSubject::Notify()
{
    // Never watched: nobody to tell. Whoever attaches later came after this.
    Watchers* w = WatchingIfMade();
    if (w == nullptr)
        return;
    std::lock_guard<CDeadLockFreeMutex> guard(w->lock);
    const std::vector<PObserver*> observers = w->observers;
    for (PObserver* observer : observers) {
        // An earlier Update may have detached (and deleted) a later observer.
        if (w->Has(observer))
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
    // Detach waits for a running Notify (it holds the subject's lock).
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
