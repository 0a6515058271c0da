/*
 * Holds the process-wide pointer to the command executor and stands in a default object while that
 * pointer is null. GetInstance reads the pointer atomically without a lock, while handing over an
 * owned executor and releasing it change pointer and ownership together under one mutex. The topic
 * pointers start at shared unfilled objects and SetTopics never leaves one null, so the accessors
 * dereference them without a test. WaitFor cuts a wait into slices of the virtual WaitServing and
 * reads the cancel flag between them.
 */
#include "app/remote/CQuorvantixCommands.h"

#include <algorithm>
#include <mutex>

#include "app/remote/IDatabaseCommands.h"
#include "app/remote/IImportCommands.h"
#include "app/remote/IJobDataCommands.h"
#include "app/remote/ILayoutCommands.h"
#include "app/remote/IParameterSetCommands.h"
#include "core/graphics/fonts/CFontPool.h"

namespace {

// The unfilled topics: every operation answers qxcUndefinedError. Stateless, shared by
// every command object until its executor fills the topic.
qx::remote::IDatabaseCommands g_UnfilledDatabase;
qx::remote::IImportCommands g_UnfilledImports;
qx::remote::IParameterSetCommands g_UnfilledParameterSets;
qx::remote::ILayoutCommands g_UnfilledLayout;
qx::remote::IJobDataCommands g_UnfilledJobData;

// A slice of every wait: how soon a cancelled wait notices.
constexpr std::chrono::milliseconds kWaitSlice{50};

CQuorvantixCommands& DefaultExecutor()
{
    static CQuorvantixCommands executor;
    return executor;
}

std::atomic<CQuorvantixCommands*>& Installed()
{
    static std::atomic<CQuorvantixCommands*> executor{nullptr};
    return executor;
}

// The executor handed over with SetInstance(unique_ptr), deleted by ReleaseInstance.
struct Owned {
    std::mutex mutex;
    std::unique_ptr<CQuorvantixCommands> executor;
};

Owned& OwnedExecutor()
{
    static Owned owned;
    return owned;
}

}  // namespace

CQuorvantixCommands::CQuorvantixCommands()
    : m_pDatabase(&g_UnfilledDatabase),
      m_pImports(&g_UnfilledImports),
      m_pParameterSets(&g_UnfilledParameterSets),
      m_pLayout(&g_UnfilledLayout),
      m_pJobData(&g_UnfilledJobData)
{
}

// The pool is made on first use, so the pointer may still be null here, which delete accepts.
CQuorvantixCommands::~CQuorvantixCommands() { delete m_pFontPool; }

CQuorvantixCommands* CQuorvantixCommands::GetInstance()
{
    CQuorvantixCommands* executor = Installed().load();
    return executor ? executor : &DefaultExecutor();
}

bool CQuorvantixCommands::IsDefault() const { return this == &DefaultExecutor(); }

void CQuorvantixCommands::SetInstance(CQuorvantixCommands* executor) { Installed().store(executor); }

void CQuorvantixCommands::SetInstance(std::unique_ptr<CQuorvantixCommands> executor)
{
    Owned& owned = OwnedExecutor();
    // Declared before the lock, so it is destroyed after it: the old executor's destructor runs
    // with the mutex already free.
    std::unique_ptr<CQuorvantixCommands> previous;
    std::lock_guard<std::mutex> lock(owned.mutex);
    Installed().store(executor.get());
    previous = std::move(owned.executor);
    owned.executor = std::move(executor);
}

void CQuorvantixCommands::ReleaseInstance()
{
    Owned& owned = OwnedExecutor();
    // Outlives the inner block, so the executor is deleted outside the lock and after GetInstance
    // has gone back to the default. For an executor the caller keeps, this stays null and nothing
    // is deleted.
    std::unique_ptr<CQuorvantixCommands> gone;
    {
        std::lock_guard<std::mutex> lock(owned.mutex);
        Installed().store(nullptr);
        gone = std::move(owned.executor);
    }
}

// Sets all five topics at once: an entry left null also takes back a topic that an earlier call
// filled.
void CQuorvantixCommands::SetTopics(const Topics& topics)
{
    m_pDatabase = topics.database ? topics.database : &g_UnfilledDatabase;
    m_pImports = topics.imports ? topics.imports : &g_UnfilledImports;
    m_pParameterSets = topics.parameterSets ? topics.parameterSets : &g_UnfilledParameterSets;
    m_pLayout = topics.layout ? topics.layout : &g_UnfilledLayout;
    m_pJobData = topics.jobData ? topics.jobData : &g_UnfilledJobData;
}

bool CQuorvantixCommands::AreTopicsFilled() const
{
    return m_pDatabase != &g_UnfilledDatabase && m_pImports != &g_UnfilledImports &&
           m_pParameterSets != &g_UnfilledParameterSets && m_pLayout != &g_UnfilledLayout &&
           m_pJobData != &g_UnfilledJobData;
}

bool CQuorvantixCommands::WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    return event.Wait(timeout);
}

bool CQuorvantixCommands::WaitFor(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    const bool forever = timeout == std::chrono::milliseconds::max();
    // The unlimited case is kept apart because adding milliseconds::max() to the clock would
    // overflow.
    const auto end = forever ? std::chrono::steady_clock::time_point::max() : std::chrono::steady_clock::now() + timeout;
    while (!AreWaitsCancelled()) {
        // Recomputed on each turn: a timeout of 120 ms gives slices of 50, 50 and just under 20
        // ms. The cast cuts off fractions, so less than a millisecond left ends the wait.
        const auto left = forever ? kWaitSlice
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            return false;
        if (WaitServing(event, std::min(left, kWaitSlice)))
            return true;
    }
    return false;
}

// The flag stays set, so a WaitFor begun later returns false without looking at its event.
void CQuorvantixCommands::CancelWaits() { m_bWaitsCancelled.store(true); }

void CQuorvantixCommands::ResumeWaits() { m_bWaitsCancelled.store(false); }
