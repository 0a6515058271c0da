#include "app/remote/CQuorvantixCommands.h"

#include <atomic>

namespace {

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

}  // namespace

CQuorvantixCommands* CQuorvantixCommands::GetInstance()
{
    CQuorvantixCommands* executor = Installed().load();
    return executor ? executor : &DefaultExecutor();
}

void CQuorvantixCommands::SetInstance(CQuorvantixCommands* executor) { Installed().store(executor); }
