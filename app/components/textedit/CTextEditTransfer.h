#pragma once
#include <string>

#include "app/components/textedit/CTextElementList.h"
#include "app/components/textedit/ITextSurface.h"

class CGraphTextEditCtrl;

// The two clipboards of the in-place text edit and the drag of a selection inside it.
// The copy buffer holds copies of whole elements, so fields keep their settings through
// copy and paste; the system clipboard gives and takes plain text only, which arrives as
// runs and line breaks. A press on a selection may start a drag: the selection and the
// window text are recorded while the mouse moves, and the drop moves the dragged elements
// (fields whole) to the drop position. Pastes and moves edit through the control's
// operations, so list and window change together.
class CTextEditTransfer {
public:
    using Elements = CTextElementList::Elements;

    explicit CTextEditTransfer(CGraphTextEditCtrl& edit);
    ~CTextEditTransfer();
    CTextEditTransfer(const CTextEditTransfer&) = delete;
    CTextEditTransfer& operator=(const CTextEditTransfer&) = delete;

    void SetClipboard(qx::components::ITextClipboard* clipboard) { m_pClipboard = clipboard; }
    bool SystemClipboardHasText() const { return m_pClipboard != nullptr && m_pClipboard->HasText(); }

    // The selection (or the recorded drag selection) into the copy (or drag) buffer; a
    // copied selection's text goes to the system clipboard as well.
    void Copy();
    // fromKey: Ctrl+X, whose text also goes to the system clipboard.
    void Cut(bool fromKey);
    // The system clipboard's text or the copy buffer; when both hold something the user
    // chooses.
    void Paste();
    void PasteText(const std::u16string& text);
    void PasteInternal();
    void PasteWindowsClipboard();
    const Elements& GetCopyBuffer() const { return m_CopyBuffer; }
    // The elements as plain text: their displayed texts, a line break a line feed.
    static std::u16string PlainText(const Elements& elements);

    // A press on a shown selection may start a drag of it.
    void PressedOnSelection() { m_bMouseSelecting = true; }
    // The mouse moved: the drag state starts afresh and, while a drag may run, records the
    // selection and the window text.
    void MouseMoved();
    void MouseReleased() { m_bMouseSelecting = false; }
    void SetDragSelection(int start, int end, std::u16string text);
    bool HasDragSelection() const { return m_nDragStart != m_nDragEnd; }
    // A drag inside the window ended: the dragged selection moves to the drop position (a
    // position of the text before the move). A drop inside the dragged text moves nothing.
    void MoveDraggedSelection(int dropPosition);

private:
    // The elements at the selection, breaks as the Enter key inserts them.
    void InsertBuffered(const Elements& buffer);
    // A position inside a field moves behind it.
    int OutsideField(int position) const;
    void ClearDrag();

    CGraphTextEditCtrl& m_Edit;
    qx::components::ITextClipboard* m_pClipboard = nullptr;
    Elements m_CopyBuffer;
    Elements m_DragBuffer;
    int m_nDragStart = 0;
    int m_nDragEnd = 0;
    std::u16string m_DragText;
    bool m_bMouseSelecting = false;
};
