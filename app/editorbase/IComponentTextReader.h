#pragma once
#include <string>

class CGraphTemplateComponent;

// The template-text reader of the editor, as the components need it: a loaded text
// field, barcode or matrix re-reads its template text into its properties. The reader
// (one layer up) registers itself; without it nothing is re-read.

class IComponentTextReader {
public:
    // Reads text into the component's properties; false when the text does not parse.
    virtual bool ReadInto(CGraphTemplateComponent& component, const std::string& text) = 0;

protected:
    ~IComponentTextReader() = default;
};

namespace qx::editor {

IComponentTextReader* GetComponentTextReader();
void SetComponentTextReader(IComponentTextReader* reader);

}  // namespace qx::editor
