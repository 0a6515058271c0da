#pragma once

namespace qx::platform {
class ClassFactory;
}

namespace qx::editor {

// Registers the editor base's archive classes (property sets, layer record, component
// base and shapes) with the factory, so clipboard and drag records can create them.
void RegisterEditorBaseClasses(qx::platform::ClassFactory& factory);

}  // namespace qx::editor
