#pragma once
#include "core/persist/LazyOwned.h"
#include "core/persist/PPersistent.h"

#include <memory>
#include <mutex>
#include <vector>

class CDeadLockFreeMutex;
class PObserver;

// A persistent object that observers watch (fonts, logos). The observer list
// is guarded by the subject's own lock, never held while an observer is called;
// Notify calls Update on a copy of the list under the notification lock that all
// subjects share (CSubject.cpp), skipping observers detached meanwhile. Lock and
// list are made together on first use (safe from any thread): a template's every
// geometry object is a subject, and almost none is ever watched.
class CSubject : public PPersistent {
public:
    explicit CSubject(CPerDatabase* database = nullptr);
    ~CSubject() override;  // detaches every observer

    // Adds the observer once and tells it.
    void Attach(PObserver* observer);
    // Removes the observer and tells it (SubjectRemoved); absent: no change.
    void Detach(PObserver* observer);
    virtual void Notify();
    // Persistent slots and, for another subject, its observers (attached here too).
    void Assign(const PPersistent& other) override;
    // Every observer of this subject moves to target (the database replacing an entry).
    void MoveObserversTo(CSubject& target);

    std::vector<PObserver*> GetObservers() const;
    std::size_t GetObserverCount() const;
    bool IsObserved() const { return GetObserverCount() != 0; }
    // The lock of the list (not held during an Update).
    CDeadLockFreeMutex& GetLock() const;
    // The lock held while any subject's observers are told, the same for all.
    static CDeadLockFreeMutex& GetNotificationLock();

private:
    struct Watchers;
    // The lock and list, made by the first caller.
    Watchers& Watching() const;
    Watchers* WatchingIfMade() const { return m_Watchers.IfMade(); }

    qx::LazyOwned<Watchers> m_Watchers;
};

// Watches subjects; detaches from each of them when it goes. An observer that
// another thread may notify while it is destroyed calls DetachFromAll() in its
// own destructor: by the time the base detaches, the derived part is gone.
class PObserver {
public:
    PObserver();
    PObserver(const PObserver&) = delete;
    PObserver& operator=(const PObserver&) = delete;
    virtual ~PObserver();

    // A watched subject changed.
    virtual void Update(CSubject* subject) = 0;
    // The subject no longer reaches this observer; the base drops it from the list.
    virtual void SubjectRemoved(CSubject* subject);

    // Copy of the watched subjects (empty when none).
    std::vector<CSubject*> GetSubjects() const;
    // Detaches from every subject; once it returns no Update is running or comes.
    void DetachFromAll();

private:
    friend class CSubject;
    void SubjectAdded(CSubject* subject);
    // Drops the subject from the list whatever an override of SubjectRemoved does,
    // so no dangling subject stays behind.
    void SubjectDropped(CSubject* subject);

    mutable std::mutex m_mutex;  // guards m_subjects; never held while taking a subject's lock
    std::vector<CSubject*> m_subjects;
};
