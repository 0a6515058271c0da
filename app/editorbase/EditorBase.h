#pragma once

namespace qx::platform {
class ClassFactory;
}

namespace qx::editor {

// Registers the editor base's archive classes (property sets, layer record, component
// base and shapes) with the factory, so clipboard and drag records can create them.
void RegisterEditorBaseClasses(qx::platform::ClassFactory& factory);

// Maintenance mode (the program was started with "maintenance"): the components then
// paint through the lens-compensation table. The program sets it at start-up.
void SetMaintenanceMode(bool on);
bool IsMaintenanceMode();

}  // namespace qx::editor
