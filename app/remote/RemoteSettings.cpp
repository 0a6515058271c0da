/*
 * Builds the server settings by starting from the defaults and overwriting a field only with a
 * stored value that passes its range check. One bad entry therefore leaves its own default in
 * place and does not disturb the others. Sizes are read as text and parsed to 64 bits, while the
 * port and the waits are read as int.
 */
#include "app/remote/RemoteSettings.h"

#include <charconv>
#include <string>

#include "platform/sys/ProfileStore.h"

namespace qx::remote {

namespace {

// A whole decimal text; none otherwise (C locale whatever the process locale).
bool ReadInt64(const std::string& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    // Parsing stops at the first character that is not part of the number, so "64MB" leaves ptr
    // before end and is refused; a value too large for 64 bits is reported through ec.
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
    // A stored 70000 is ignored and the default 10888 stays.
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
    // The variable may still hold the earlier size, but it is used only after this parse succeeds
    // and has overwritten it.
    if (ReadInt64(store.GetProfileString(kSettingsSection, "NotifyQueueSize"), size) && size > 0)
        settings.notifyQueueSize = size;
    const int directWait =
        store.GetProfileInt(kSettingsSection, "DirectMarkingWaitSeconds", settings.directMarkingWaitSeconds);
    if (directWait > 0)
        settings.directMarkingWaitSeconds = directWait;
    return settings;
}

}  // namespace qx::remote
