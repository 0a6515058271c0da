/*
 * Builds the protocol settings from the "Controller" profile section, starting from the defaults
 * in the struct and splitting the two list entries by hand.
 */
#include "server/controller/ProtocolSettings.h"

#include "platform/sys/ProfileStore.h"

ProtocolSettings ProtocolSettings::FromProfile(const qx::platform::ProfileStore& profile)
{
    ProtocolSettings s;
    const int frameKiB = profile.GetProfileInt("Controller", "MaxFrameKiB", 16384);
    // Zero or a negative number keeps the default. The cast comes before the shift, so large
    // values are not shifted as int; 16384 gives 16777216 bytes.
    if (frameKiB > 0)
        s.maxFrame = static_cast<std::size_t>(frameKiB) << 10;
    const int bulkMiB = profile.GetProfileInt("Controller", "MaxBulkMiB", 1024);
    if (bulkMiB > 0)
        s.maxBulk = static_cast<std::size_t>(bulkMiB) << 20;
    s.allowShutdown = profile.GetProfileInt("Controller", "AllowShutdown", 0) == 1;
    const std::string command = profile.GetProfileString("Controller", "ShutdownCommand", "");
    std::size_t start = 0;
    while (start < command.size()) {
        const std::size_t tab = command.find('\t', start);
        const std::string field = command.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        // Empty fields are dropped, so two tabs in a row count as one and no argument can be
        // empty.
        if (!field.empty())
            s.shutdownCommand.push_back(field);
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    const std::string ports = profile.GetProfileString("Controller", "SerialPorts", "");
    start = 0;
    while (start < ports.size()) {
        const std::size_t semicolon = ports.find(';', start);
        const std::string entry =
            ports.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
        // Split at the first equals sign, so a path may contain further ones. A name listed twice
        // keeps its last path.
        const std::size_t equals = entry.find('=');
        // An entry without a name or a path maps nothing.
        if (equals != std::string::npos && equals > 0 && equals + 1 < entry.size())
            s.serialPorts[entry.substr(0, equals)] = entry.substr(equals + 1);
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    return s;
}
