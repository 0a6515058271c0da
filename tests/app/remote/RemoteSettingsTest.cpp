// The server's settings in the profile store.
#include <gtest/gtest.h>

#include "app/remote/RemoteSettings.h"
#include "platform/sys/MemoryProfile.h"

namespace {

using qx::remote::kSettingsSection;
using qx::remote::RemoteSettings;

// Loads the settings three times from one in-memory store: empty, with valid values, then with
// out-of-range ones. The store is never cleared between the steps, so each load sees the latest
// write for every key, and the order of the blocks matters.
TEST(RemoteSettings, DefaultsAndStoredValues)
{
    qx::platform::MemoryProfile store;
    RemoteSettings defaults = RemoteSettings::Load(store);
    EXPECT_EQ(defaults.bindAddress, "127.0.0.1");
    EXPECT_EQ(defaults.basePort, 10888);
    EXPECT_EQ(defaults.maxMessageSize, 64ll * 1024 * 1024);
    EXPECT_EQ(defaults.waitSeconds, 86400);
    EXPECT_EQ(defaults.notifyWaitSeconds, 5);
    EXPECT_EQ(defaults.notifyQueueSize, 16ll * 1024 * 1024);

    store.WriteProfileString(kSettingsSection, "BindAddress", "0.0.0.0");
    store.WriteProfileInt(kSettingsSection, "BasePort", 20000);
    // The two sizes are stored as text, the other numbers as integers; 5000000000 is above 2^32,
    // so this value also shows that the size is not cut to 32 bits on its way through Load.
    store.WriteProfileString(kSettingsSection, "MaxMessageSize", "5000000000");
    store.WriteProfileInt(kSettingsSection, "WaitSeconds", 30);
    store.WriteProfileInt(kSettingsSection, "NotifyWaitSeconds", 3);
    store.WriteProfileString(kSettingsSection, "NotifyQueueSize", "65536");
    RemoteSettings stored = RemoteSettings::Load(store);
    EXPECT_EQ(stored.bindAddress, "0.0.0.0");
    EXPECT_EQ(stored.basePort, 20000);
    EXPECT_EQ(stored.maxMessageSize, 5000000000ll);
    EXPECT_EQ(stored.waitSeconds, 30);
    EXPECT_EQ(stored.notifyWaitSeconds, 3);
    EXPECT_EQ(stored.notifyQueueSize, 65536);

    // Values out of range keep the defaults.
    store.WriteProfileInt(kSettingsSection, "BasePort", 70000);
    // These writes replace the valid values stored above, so the checks below expect the built-in
    // defaults and not the previous settings: the port 70000, above 65535, must give 10888, not
    // the earlier 20000.
    store.WriteProfileString(kSettingsSection, "MaxMessageSize", "-1");
    store.WriteProfileInt(kSettingsSection, "WaitSeconds", 0);
    store.WriteProfileInt(kSettingsSection, "NotifyWaitSeconds", -1);
    store.WriteProfileString(kSettingsSection, "NotifyQueueSize", "0");
    RemoteSettings bad = RemoteSettings::Load(store);
    EXPECT_EQ(bad.basePort, 10888);
    EXPECT_EQ(bad.maxMessageSize, 64ll * 1024 * 1024);
    EXPECT_EQ(bad.waitSeconds, 86400);
    EXPECT_EQ(bad.notifyWaitSeconds, 5);
    EXPECT_EQ(bad.notifyQueueSize, 16ll * 1024 * 1024);
}

}  // namespace
