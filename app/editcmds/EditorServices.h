#pragma once

class IPropertyHost;
namespace qx::shell {
struct AppServices;
}

// How the commands layer's pages and dialogs reach the program's services (database
// client, change flags, laser status, configuration): through the editor they work on,
// whose model holds the services the editor was handed, never through the services'
// own instances. A test's editor, host or model carries the test's services.

namespace qx::editcmds {

class ILayoutEditor;

// The services of the host's model; null without a host or without a model.
const qx::shell::AppServices* ServicesOf(const IPropertyHost* host);
// The services of the layout editor's model; null without an editor or controller.
const qx::shell::AppServices* ServicesOf(ILayoutEditor* editor);

}  // namespace qx::editcmds
