#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CSubject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class CTestSubject : public CSubject {
public:
    const char* GetClassName() const override { return "CTestSubject"; }
};

class CountingObserver : public PObserver {
public:
    ~CountingObserver() override { DetachFromAll(); }
    void Update(CSubject* subject) override
    {
        ++updates;
        lockedDuringUpdate = CSubject::GetNotificationLock().IsLockedByCurrentThread();
        listLockedDuringUpdate = subject->GetLock().IsLockedByCurrentThread();
        if (onUpdate)
            onUpdate(subject);
    }
    void SubjectRemoved(CSubject* subject) override
    {
        ++removals;
        PObserver::SubjectRemoved(subject);
    }
    int updates = 0;
    int removals = 0;
    bool lockedDuringUpdate = false;
    bool listLockedDuringUpdate = false;
    std::function<void(CSubject*)> onUpdate;
};

// An observer whose SubjectRemoved forgets to call the base.
class ForgetfulObserver : public PObserver {
public:
    void Update(CSubject*) override {}
    void SubjectRemoved(CSubject*) override {}
};

TEST(CSubject, AttachOnceAndDetach)
{
    CTestSubject subject;
    CountingObserver observer;
    subject.Attach(&observer);
    subject.Attach(&observer);
    subject.Attach(nullptr);
    EXPECT_EQ(subject.GetObserverCount(), 1u);
    EXPECT_EQ(observer.GetSubjects(), std::vector<CSubject*>{&subject});

    CTestSubject other;
    other.Detach(&observer);  // not attached there: nothing happens
    EXPECT_EQ(observer.removals, 0);

    subject.Detach(&observer);
    EXPECT_EQ(observer.removals, 1);
    EXPECT_FALSE(subject.IsObserved());
    EXPECT_TRUE(observer.GetSubjects().empty());
}

TEST(CSubject, DetachTakesOnlyThatObserverWhereverItStands)
{
    CTestSubject subject;
    CountingObserver a, b, c;
    for (CountingObserver* o : {&a, &b, &c})
        subject.Attach(o);
    subject.Detach(&b);
    EXPECT_EQ(subject.GetObservers(), (std::vector<PObserver*>{&a, &c}));
    subject.Detach(&a);
    EXPECT_EQ(subject.GetObservers(), (std::vector<PObserver*>{&c}));
    EXPECT_EQ(a.removals + b.removals + c.removals, 2);
    subject.Detach(&c);
    EXPECT_FALSE(subject.IsObserved());
}

// Under the notification lock, not the subject's own: an update that reaches another
// subject holds no lock of this one.
TEST(CSubject, NotifyUpdatesEveryObserverUnderTheNotificationLock)
{
    CTestSubject subject;
    CountingObserver a, b;
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Notify();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_TRUE(a.lockedDuringUpdate);
    EXPECT_FALSE(a.listLockedDuringUpdate);
    EXPECT_FALSE(CSubject::GetNotificationLock().IsLockedByCurrentThread());
    EXPECT_FALSE(subject.GetLock().IsLockedByCurrentThread());
}

// A font tells its template, which tells its job, whose own template, made again, leaves the
// font and comes back; meanwhile another thread notifies the template. With a lock per
// subject held through the updates each thread held one and waited for the other's.
TEST(CSubject, NotificationsOfTwoSubjectsThatReachEachOtherOnTwoThreadsBothEnd)
{
    CTestSubject font, templ;
    CountingObserver templateOfFont, jobsTemplate, job;
    templateOfFont.onUpdate = [&](CSubject*) { templ.Notify(); };
    job.onUpdate = [&](CSubject*) {
        font.Detach(&jobsTemplate);
        font.Attach(&jobsTemplate);
    };
    font.Attach(&templateOfFont);
    font.Attach(&jobsTemplate);
    templ.Attach(&job);
    constexpr int kRounds = 2000;
    std::atomic<int> finished{0};
    std::thread fontSide([&] {
        for (int i = 0; i < kRounds; ++i)
            font.Notify();
        ++finished;
    });
    std::thread templateSide([&] {
        for (int i = 0; i < kRounds; ++i)
            templ.Notify();
        ++finished;
    });
    // A liveness bound far above the rounds' time (milliseconds): two threads waiting for
    // each other would never end, and could not be joined.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (finished < 2) {
        std::fputs("the two notifications wait for each other\n", stderr);
        std::abort();
    }
    fontSide.join();
    templateSide.join();
    EXPECT_EQ(templateOfFont.updates, kRounds);
    EXPECT_EQ(job.updates, 2 * kRounds);
    EXPECT_EQ(font.GetObserverCount(), 2u);
}

TEST(CSubject, NotifySkipsObserversDetachedDuringIt)
{
    CTestSubject subject;
    auto first = std::make_unique<CountingObserver>();
    auto second = std::make_unique<CountingObserver>();
    CountingObserver* doomed = second.get();
    first->onUpdate = [&](CSubject* s) {
        s->Detach(first.get());  // itself
        second.reset();          // and a later one, deleted
    };
    subject.Attach(first.get());
    subject.Attach(doomed);
    subject.Notify();
    EXPECT_EQ(first->updates, 1);
    EXPECT_FALSE(subject.IsObserved());
}

// Who hears a notification, and in which order, when observers come and go during it: the
// list as it stood when the notification began, less those detached before their turn (even
// if they came back). The same with a long list in front (a font watched by many templates).
TEST(CSubject, NotifyTellsTheListAsItBeganLessThoseDetachedMeanwhile)
{
    class Actor : public PObserver {
    public:
        Actor(char name, std::string& log) : m_name(name), m_log(log) {}
        ~Actor() override { DetachFromAll(); }
        void Update(CSubject* subject) override
        {
            m_log += m_name;
            if (onUpdate)
                std::exchange(onUpdate, nullptr)(*subject);
        }
        std::function<void(CSubject&)> onUpdate;

    private:
        char m_name;
        std::string& m_log;
    };
    struct Case {
        const char* name;
        char actor;  // the observer that acts in its first update
        std::function<void(CSubject&, std::map<char, Actor*>&)> act;
        const char* during;
        const char* after;
    };
    const Case cases[] = {
        {"nobody acts", 'A', nullptr, "ABCD", "ABCD"},
        {"one detaches a later one", 'A', [](CSubject& s, auto& o) { s.Detach(o['C']); }, "ABD", "ABD"},
        {"one detaches itself", 'B', [](CSubject& s, auto& o) { s.Detach(o['B']); }, "ABCD", "ACD"},
        {"one detaches an earlier one", 'C', [](CSubject& s, auto& o) { s.Detach(o['A']); }, "ABCD", "BCD"},
        {"one attaches a new one", 'B', [](CSubject& s, auto& o) { s.Attach(o['E']); }, "ABCD", "ABCDE"},
        {"one attaches one already there", 'B', [](CSubject& s, auto& o) { s.Attach(o['A']); }, "ABCD", "ABCD"},
        {"a later one detached and attached again", 'A',
         [](CSubject& s, auto& o) {
             s.Detach(o['C']);
             s.Attach(o['C']);
         },
         "ABCD", "ABDC"},
        {"a later one detached, then a new one attached", 'B',
         [](CSubject& s, auto& o) {
             s.Detach(o['D']);
             s.Attach(o['E']);
         },
         "ABC", "ABCE"},
    };
    for (const int quiet : {0, 300}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", quiet observers in front: " + std::to_string(quiet));
            std::string log;
            std::vector<std::unique_ptr<Actor>> front;
            CTestSubject subject;
            for (int i = 0; i < quiet; ++i) {
                front.push_back(std::make_unique<Actor>('.', log));
                subject.Attach(front.back().get());
            }
            std::map<char, std::unique_ptr<Actor>> owned;
            std::map<char, Actor*> actors;
            for (char name : {'A', 'B', 'C', 'D', 'E'}) {
                owned[name] = std::make_unique<Actor>(name, log);
                actors[name] = owned[name].get();
            }
            for (char name : {'A', 'B', 'C', 'D'})
                subject.Attach(actors[name]);
            if (c.act)
                actors[c.actor]->onUpdate = [&c, &actors](CSubject& s) { c.act(s, actors); };
            auto told = [&log] {
                std::string names;
                for (char ch : log)
                    if (ch != '.')
                        names += ch;
                log.clear();
                return names;
            };
            subject.Notify();
            EXPECT_EQ(told(), c.during);
            subject.Notify();
            EXPECT_EQ(told(), c.after);
            EXPECT_EQ(subject.GetObserverCount(), quiet + std::strlen(c.after));
        }
    }
}

TEST(CSubject, DestructionDetachesBothWays)
{
    CountingObserver observer;
    {
        CTestSubject subject;
        subject.Attach(&observer);
    }
    EXPECT_EQ(observer.removals, 1);
    EXPECT_TRUE(observer.GetSubjects().empty());

    CTestSubject subject;
    {
        CountingObserver shortLived;
        subject.Attach(&shortLived);
    }
    EXPECT_FALSE(subject.IsObserved());

    // Even an observer that ignores the news is not left holding a dead subject
    // (the sanitizer build catches a use after free here).
    auto forgetful = std::make_unique<ForgetfulObserver>();
    {
        CTestSubject gone;
        gone.Attach(forgetful.get());
        subject.Attach(forgetful.get());
        subject.Detach(forgetful.get());
    }
    EXPECT_TRUE(forgetful->GetSubjects().empty());
    forgetful.reset();
}

TEST(CSubject, AssignAndMoveCarryTheObservers)
{
    CTestSubject old;
    old.SetName("F1");
    CountingObserver a, b;
    old.Attach(&a);
    old.Attach(&b);

    CTestSubject copy;
    copy.Assign(old);
    EXPECT_EQ(copy.GetName(), "F1");
    EXPECT_EQ(copy.GetObserverCount(), 2u);
    EXPECT_EQ(old.GetObserverCount(), 2u);
    EXPECT_EQ(a.GetSubjects().size(), 2u);

    CTestSubject replacement;
    old.MoveObserversTo(replacement);
    EXPECT_FALSE(old.IsObserved());
    EXPECT_EQ(replacement.GetObservers(), (std::vector<PObserver*>{&a, &b}));
    EXPECT_EQ(a.removals, 1);
    EXPECT_EQ(a.GetSubjects(), (std::vector<CSubject*>{&copy, &replacement}));
    old.MoveObserversTo(old);
}

// The target's own observers stay first and one already there is not added twice; the
// subject left behind is watched again from scratch.
TEST(CSubject, MovingOntoAWatchedSubjectKeepsItsObserversFirst)
{
    CTestSubject old, target;
    std::vector<std::unique_ptr<CountingObserver>> observers;
    for (int i = 0; i < 40; ++i)  // past the size where the subject keeps a set
        observers.push_back(std::make_unique<CountingObserver>());
    target.Attach(observers[5].get());
    for (const auto& o : observers)
        old.Attach(o.get());

    old.MoveObserversTo(target);
    std::vector<PObserver*> expected{observers[5].get()};
    for (const auto& o : observers)
        if (o != observers[5])
            expected.push_back(o.get());
    EXPECT_EQ(target.GetObservers(), expected);
    EXPECT_EQ(observers[5]->GetSubjects(), (std::vector<CSubject*>{&target}));
    EXPECT_EQ(observers[39]->removals, 1);

    old.Attach(observers[0].get());
    old.Notify();
    EXPECT_EQ(observers[0]->updates, 1);
    EXPECT_EQ(observers[1]->updates, 0);
}

TEST(CSubject, ConcurrentAttachDetachAndNotify)
{
    CTestSubject subject;
    std::atomic<bool> stop{false};
    std::atomic<int> notifications{0};
    std::thread notifier([&] {
        while (!stop) {
            subject.Notify();
            ++notifications;
        }
    });
    while (notifications == 0)
        std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
        CountingObserver o;
        subject.Attach(&o);
        if (i % 2)
            subject.Detach(&o);
    }  // the others detach as they go
    stop = true;
    notifier.join();
    EXPECT_FALSE(subject.IsObserved());
}

// The lock and list are made on first use: threads that meet a fresh subject
// at once (attaching, taking its lock, notifying, counting) share one lock and
// one list, and no attachment is lost.
TEST(CSubject, ThreadsMeetingAFreshSubjectShareOneLock)
{
    constexpr int kThreads = 6;
    for (int round = 0; round < 100; ++round) {
        CTestSubject subject;
        std::vector<std::unique_ptr<CountingObserver>> observers;
        for (int t = 0; t < kThreads; ++t)
            observers.push_back(std::make_unique<CountingObserver>());
        std::vector<CDeadLockFreeMutex*> locks(kThreads, nullptr);
        std::atomic<int> ready{0};
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    ++ready;
                    while (ready < kThreads)
                        std::this_thread::yield();
                    if (t % 3 == 0)
                        subject.Notify();
                    else if (t % 3 == 1)
                        (void)subject.GetObserverCount();
                    subject.Attach(observers[t].get());
                    locks[t] = &subject.GetLock();
                });
        }
        for (CDeadLockFreeMutex* lock : locks)
            ASSERT_EQ(lock, locks[0]);
        EXPECT_EQ(subject.GetObserverCount(), static_cast<std::size_t>(kThreads));
        // The threads' own notifications reached whoever had attached by then.
        std::vector<int> before;
        for (const auto& o : observers)
            before.push_back(o->updates);
        subject.Notify();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(observers[t]->updates, before[t] + 1);
            EXPECT_TRUE(observers[t]->lockedDuringUpdate);
            EXPECT_FALSE(observers[t]->listLockedDuringUpdate);
        }
    }
}

// A subject nobody watched answers as before: no observers, and a lock that
// works when asked for.
TEST(CSubject, UnwatchedSubjectHasNoObserversAndALockOnRequest)
{
    CTestSubject subject;
    CountingObserver stranger;
    subject.Detach(&stranger);
    subject.Notify();
    EXPECT_EQ(stranger.removals, 0);
    EXPECT_FALSE(subject.IsObserved());
    EXPECT_TRUE(subject.GetObservers().empty());
    {
        std::lock_guard<CDeadLockFreeMutex> guard(subject.GetLock());
        EXPECT_TRUE(subject.GetLock().IsLockedByCurrentThread());
    }
    EXPECT_FALSE(subject.GetLock().IsLockedByCurrentThread());
}

}  // namespace
