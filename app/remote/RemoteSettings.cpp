#include "app/remote/RemoteSettings.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "platform/sys/ProfileStore.h"

namespace qx::remote {

namespace {

// A whole decimal text; none otherwise (C locale whatever the process locale).
bool ReadInt64(const std::string& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

RemoteSettings RemoteSettings::Load(const qx::platform::ProfileStore& store)
{
    RemoteSettings settings;
    const std::string address = store.GetProfileString(kSettingsSection, "BindAddress", settings.bindAddress);
    if (!address.empty())
        settings.bindAddress = address;
    const int port = store.GetProfileInt(kSettingsSection, "BasePort", settings.basePort);
    if (port > 0 && port <= 65535)
        settings.basePort = port;
    std::int64_t size = 0;
    if (ReadInt64(store.GetProfileString(kSettingsSection, "MaxMessageSize"), size) && size > 0)
        settings.maxMessageSize = size;
    const int wait = store.GetProfileInt(kSettingsSection, "WaitSeconds", settings.waitSeconds);
    if (wait > 0)
        settings.waitSeconds = wait;
    const int notifyWait = store.GetProfileInt(kSettingsSection, "NotifyWaitSeconds", settings.notifyWaitSeconds);
    if (notifyWait > 0)
        settings.notifyWaitSeconds = notifyWait;
    if (ReadInt64(store.GetProfileString(kSettingsSection, "NotifyQueueSize"), size) && size > 0)
        settings.notifyQueueSize = size;
    const int directWait =
        store.GetProfileInt(kSettingsSection, "DirectMarkingWaitSeconds", settings.directMarkingWaitSeconds);
    if (directWait > 0)
        settings.directMarkingWaitSeconds = directWait;
    std::vector<std::string> roots;
    const std::string rootText = store.GetProfileString(kSettingsSection, "PathRoots");
    for (std::size_t start = 0; start <= rootText.size();) {
        std::size_t end = rootText.find(';', start);
        if (end == std::string::npos)
            end = rootText.size();
        if (end > start)
            roots.push_back(rootText.substr(start, end - start));
        start = end + 1;
    }
    if (!roots.empty())
        settings.pathRoots = std::move(roots);
    const std::string options = store.GetProfileString(kSettingsSection, "ConverterOptions");
    if (!options.empty())
        settings.converterOptions = options;
    return settings;
}

std::vector<std::string> RemoteSettings::DefaultPathRoots()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return {home};
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
        return {account->pw_dir};
    return {};
}

}  // namespace qx::remote
