/*
 * Parses a component's stored template text with a parser of its own and moves the result into the
 * component that already exists. The kind is found by dynamic_cast; its setter takes the runs or
 * cells first, then the parser's object lists are transferred. A finished and a failed parse both
 * end in ReleaseLists followed by DeleteComponents. One static reader is registered with the
 * editor base and reached through its interface.
 */
#include "app/editor/CGraphComponentTextReader.h"

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"

bool CGraphComponentTextReader::ReadInto(CGraphTemplateComponent& component, const std::string& text)
{
    CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
    parser.ToggleIgnoreUids();
    // The parsed component is thrown away: building it would be wasted.
    parser.SetRunsOnly(true);
    if (IEditorSession* session = qx::editor::GetEditorSession())
        parser.SetFontPool(session->GetFontPool());
    // Nothing has been written to the component yet, so a text that fails to parse leaves it as it
    // was; the same exception goes on to the caller.
    try {
        parser.Parse();
    } catch (...) {
        parser.ReleaseLists();
        parser.DeleteComponents();
        throw;
    }
    bool taken = true;
    if (auto* field = dynamic_cast<CGraphTextFieldComponent*>(&component)) {
        field->SetCharacterData(parser.GetTextItems(), false, false);
        // The field width the text was written with stays the least the field is written with.
        for (const auto& node : parser.GetComponents())
            if (const auto* read = dynamic_cast<const CGraphTextFieldComponent*>(node.get())) {
                field->SetLeastWidth(read->GetLeastWidth(), read->SqueezesIntoLeastWidth());
                break;
            }
        parser.TransferLists(field->GetParseObjectLists());
    } else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(&component)) {
        code->SetBarcodeText(parser.GetTextItems(), false, false);
        parser.TransferLists(code->GetParseObjectLists());
    } else if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(&component)) {
        matrix->SetAllCellContents(parser.GetCellContents());
        matrix->GetParserLists().ClearDrawingLists();
        parser.TransferLists(matrix->GetParserLists());
    } else {
        // The text was parsed before the kind was known, so an unsupported component gives false
        // for readable text but still throws for unreadable text.
        taken = false;
    }
    parser.ReleaseLists();
    parser.DeleteComponents();
    return taken;
}

namespace qx::editor {

void RegisterComponentTextReader()
{
    // A function-local static: the registered pointer stays valid until the process ends, and a
    // repeated call registers the same object.
    static CGraphComponentTextReader reader;
    SetComponentTextReader(&reader);
}

}  // namespace qx::editor
