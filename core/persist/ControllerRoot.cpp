/*
 * Keeps one root folder for the process under a mutex and puts it in front of controller paths.
 * While the setting is empty, the default is worked out from GetDataRoot on each call.
 */
#include "core/persist/ControllerRoot.h"

#include <mutex>

#include "core/persist/PathHelpers.h"

namespace qx {

namespace {

std::mutex& RootMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& RootSetting()
{
    static std::string root;
    return root;
}

}  // namespace

std::string GetControllerRoot()
{
    {
        std::lock_guard<std::mutex> lock(RootMutex());
        if (!RootSetting().empty())
            return RootSetting();
    }
    return GetDataRoot() + "/controller";
}

void SetControllerRoot(std::string folder)
{
    // "/data/" becomes "/data", but a lone "/" stays, as an empty setting would select the
    // default.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::lock_guard<std::mutex> lock(RootMutex());
    RootSetting() = std::move(folder);
}

std::string ControllerPath(std::string_view controllerPath)
{
    return GetControllerRoot() + std::string(controllerPath);
}

}  // namespace qx
