#include "core/persist/CSubject.h"

#include "core/persist/CDeadLockFreeMutex.h"

#include <algorithm>

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

CSubject::CSubject(CPerDatabase* database) : PPersistent(database), m_pLock(std::make_unique<CDeadLockFreeMutex>())
{
}

CSubject::~CSubject()
{
    std::vector<PObserver*> observers;
    {
        std::lock_guard<CDeadLockFreeMutex> guard(*m_pLock);
        observers.swap(m_observers);
    }
    for (PObserver* observer : observers) {
        observer->SubjectDropped(this);
        observer->SubjectRemoved(this);
    }
}

void CSubject::Attach(PObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard<CDeadLockFreeMutex> guard(*m_pLock);
    if (Contains(m_observers, observer))
        return;
    m_observers.push_back(observer);
    observer->SubjectAdded(this);
}

void CSubject::Detach(PObserver* observer)
{
    {
        std::lock_guard<CDeadLockFreeMutex> guard(*m_pLock);
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it == m_observers.end())
            return;
        m_observers.erase(it);
    }
    // Told outside the lock: the observer may turn to other subjects.
    observer->SubjectDropped(this);
    observer->SubjectRemoved(this);
}

void CSubject::Notify()
{
    std::lock_guard<CDeadLockFreeMutex> guard(*m_pLock);
    const std::vector<PObserver*> observers = m_observers;
    for (PObserver* observer : observers) {
        // An earlier Update may have detached (and deleted) a later observer.
        if (Contains(m_observers, observer))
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
    for (PObserver* observer : GetObservers()) {
        target.Attach(observer);
        Detach(observer);
    }
}

std::vector<PObserver*> CSubject::GetObservers() const
{
    std::lock_guard<CDeadLockFreeMutex> guard(*m_pLock);
    return m_observers;
}

std::size_t CSubject::GetObserverCount() const
{
    std::lock_guard<CDeadLockFreeMutex> guard(*m_pLock);
    return m_observers.size();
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
