#pragma once
#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/AppServices.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"

namespace qx::test {

// A test's own shared services over the database client it made (a fixture's) and the hooks
// that client calls; the rest fresh, from a set of their own (AppServiceSet: its registry,
// laser status, configuration, shell services and executor). Nothing process-wide but the
// message hub, so the fixture and the panel see the same client and no test resets one.
// A test may hand a configuration of its own (read from a file), kept alive by the test.
class FixtureServices {
public:
    FixtureServices(CDatabaseClient& database, qx::UiHooks& hooks, CQxConfig* config = nullptr)
        : services{database,    m_rest.DirtyFlags(),     m_rest.LaserStatus(), config ? *config : m_rest.Config(),
                   m_rest.Get().messages, hooks}
    {
        services.shell = &m_rest.Shell();
        services.commands = &m_rest.Commands();
    }
    FixtureServices(const FixtureServices&) = delete;
    FixtureServices& operator=(const FixtureServices&) = delete;

    const qx::shell::AppServices& Get() const { return services; }
    CDirtyFlagRegistry& DirtyFlags() { return m_rest.DirtyFlags(); }
    CLaserStatus& LaserStatus() { return m_rest.LaserStatus(); }
    CQxConfig& Config() { return services.config; }
    qx::shell::ShellServices& Shell() { return m_rest.Shell(); }
    CQuorvantixCommands& Commands() { return m_rest.Commands(); }

private:
    qx::shell::AppServiceSet m_rest;

public:
    // What the panel is made with; a test may set `maintenance` or another shell.
    qx::shell::AppServices services;
};

}  // namespace qx::test
