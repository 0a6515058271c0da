#include "app/remote/CQuorvantixCommands.h"

#include <algorithm>
#include <mutex>

#include "core/graphics/fonts/CFontPool.h"

namespace {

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

CQuorvantixCommands::CQuorvantixCommands() = default;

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
    std::unique_ptr<CQuorvantixCommands> previous;
    std::lock_guard<std::mutex> lock(owned.mutex);
    Installed().store(executor.get());
    previous = std::move(owned.executor);
    owned.executor = std::move(executor);
}

void CQuorvantixCommands::ReleaseInstance()
{
    Owned& owned = OwnedExecutor();
    std::unique_ptr<CQuorvantixCommands> gone;
    {
        std::lock_guard<std::mutex> lock(owned.mutex);
        Installed().store(nullptr);
        gone = std::move(owned.executor);
    }
}

bool CQuorvantixCommands::WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    return event.Wait(timeout);
}

bool CQuorvantixCommands::WaitFor(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    const bool forever = timeout == std::chrono::milliseconds::max();
    const auto end = forever ? std::chrono::steady_clock::time_point::max() : std::chrono::steady_clock::now() + timeout;
    while (!AreWaitsCancelled()) {
        const auto left = forever ? kWaitSlice
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            return false;
        if (WaitServing(event, std::min(left, kWaitSlice)))
            return true;
    }
    return false;
}

void CQuorvantixCommands::CancelWaits() { m_bWaitsCancelled.store(true); }

void CQuorvantixCommands::ResumeWaits() { m_bWaitsCancelled.store(false); }
