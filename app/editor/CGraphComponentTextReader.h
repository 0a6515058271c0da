#pragma once
#include <string>

#include "app/editorbase/IComponentTextReader.h"

// The editor's reader behind the components' re-read of their own template text: a
// loaded text field gets its runs and the reader's result lists back, a code its
// content, a matrix its cells. Uids in the text are not taken (the component keeps
// its own). A text that does not read ends with the reader's CParser::Exception.
class CGraphComponentTextReader final : public IComponentTextReader {
public:
    bool ReadInto(CGraphTemplateComponent& component, const std::string& text) override;
};

namespace qx::editor {

// Makes the process's reader the components use (the program at start-up).
void RegisterComponentTextReader();

}  // namespace qx::editor
