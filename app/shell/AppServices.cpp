/*
 * Makes a full set of panel services for running panels on their own, and guards the two that are
 * set late. Shell and Commands throw on a null pointer, where dereferencing it would be undefined
 * behaviour.
 */
#include "app/shell/AppServices.h"

#include <stdexcept>

#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "uikit/MessageHub.h"

namespace qx::shell {

ShellServices& AppServices::Shell() const
{
    if (!shell)
        throw std::logic_error("AppServices: the shell services are not set");
    return *shell;
}

CQuorvantixCommands& AppServices::Commands() const
{
    if (!commands)
        throw std::logic_error("AppServices: the remote command executor is not set");
    return *commands;
}

// Members are built in declaration order, whatever the order written here: the hooks must be
// declared before the database client and the registry before the laser status.
AppServiceSet::AppServiceSet()
    : m_pUiHooks(std::make_unique<qx::UiHooks>()),
      m_pDirtyFlags(std::make_unique<CDirtyFlagRegistry>()),
      m_pDatabase(std::make_unique<CDatabaseClient>(*m_pUiHooks)),
      m_pLaserStatus(std::make_unique<CLaserStatus>(*m_pDirtyFlags)),
      m_pConfig(std::make_unique<CQxConfig>()),
      m_pShell(std::make_unique<ShellServices>()),
      m_pCommands(std::make_unique<CQuorvantixCommands>())
{
    // The braces fill the six references in declaration order; shell and commands stay null until
    // the next lines.
    m_pServices.reset(new AppServices{*m_pDatabase, *m_pDirtyFlags, *m_pLaserStatus, *m_pConfig,
                                      qx::ui::MessageHub::Instance(), *m_pUiHooks});
    m_pServices->shell = m_pShell.get();
    m_pServices->commands = m_pCommands.get();
}

AppServiceSet::~AppServiceSet()
{
    // The laser status leaves the registry before the registry goes.
    m_pLaserStatus.reset();
}

}  // namespace qx::shell
