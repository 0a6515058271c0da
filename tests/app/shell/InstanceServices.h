#pragma once
#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/AppServices.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageHub.h"

namespace qx::test {

// The shared services over the program's own instances, for tests whose code under test
// still fetches some of them through the instance functions (the remote executor, the
// editor): the panel and that code then see the same objects.
inline qx::shell::AppServices InstanceServices()
{
    qx::shell::AppServices services{*CDatabaseClient::GetInstance(), *CDirtyFlagRegistry::Instance(),
                                    *CLaserStatus::Instance(),          *CQxConfig::Instance(),
                                    qx::ui::MessageHub::Instance(),     qx::platform::TextCatalog::Instance(),
                                    qx::UiHooks::Instance()};
    static qx::shell::ShellServices shell;
    services.shell = &shell;
    services.commands = CQuorvantixCommands::GetInstance();
    return services;
}

}  // namespace qx::test
