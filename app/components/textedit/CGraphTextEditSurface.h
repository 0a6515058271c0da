#pragma once
#include <functional>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/ITextSurface.h"
#include "app/ui/controls/CGraphEditCtrl.h"

// The window of the text edit control: a rich edit (QTextEdit) that shows the elements,
// fields as links, black 12.5-point text on white. It edits nothing on its own: keys,
// characters, input-method results, mouse actions, drops and the context menu go to the
// control it holds, which changes list and window together. Its own undo is off.
class CGraphTextEditSurface : public CGraphEditCtrl,
                              public qx::components::ITextSurface,
                              public qx::components::IKeyboardState {
public:
    static constexpr int kControlId = 14221;
    using ResizeHandler = std::function<void(int width, int height)>;

    explicit CGraphTextEditSurface(QWidget* parent = nullptr);
    ~CGraphTextEditSurface() override;

    CGraphTextEditCtrl& GetCtrl() { return m_Ctrl; }
    // The window whose controls (toolbar, picker) keep the edit open when they take the focus.
    void SetOwnerWindow(QWidget* window) { m_pOwnerWindow = window; }
    // Called with the size the text needs (pixels) after each change.
    void SetResizeHandler(ResizeHandler handler) { m_onResize = std::move(handler); }
    // Whether the widget belongs to the edit: the text toolbar's and the window's own
    // controls by id, or any window inside the owner window.
    bool BelongsToEdit(const QWidget* widget) const;

    // ITextSurface
    std::u16string GetText() const override;
    int GetTextLength() const override;
    void GetSel(int& start, int& end) const override;
    void SetSel(int anchor, int active) override;
    void ReplaceSel(std::u16string_view text) override;
    void FormatRange(int start, int end, bool field, bool singleFormat, int alignment) override;
    void AlignParagraphs(int start, int end, int alignment) override;
    int GetParagraphAlignment(int position) const override;
    void RequestResize() override;
    int CharFromPos(int x, int y) const override;
    bool HasFocus() const override;
    void SetFocus() override;
    // IKeyboardState
    unsigned Modifiers() const override;

    // The size the text needs.
    QSize RequestedSize() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    class Clipboard : public qx::components::ITextClipboard {
    public:
        bool HasText() const override;
        bool GetText(std::u16string& text) const override;
        void SetText(const std::u16string& text) override;
    };

    Clipboard m_Clipboard;
    CGraphTextEditCtrl m_Ctrl;
    QWidget* m_pOwnerWindow = nullptr;
    ResizeHandler m_onResize;
};
