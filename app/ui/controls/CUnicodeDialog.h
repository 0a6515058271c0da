#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/ui/controls/DialogTemplate.h"
#include "uikit/DeviceContext.h"
#include "uikit/IdDialog.h"

// The base of the program's dialogs: a dialog that shows and takes text of any script.
// Its title is kept in UTF-16 (from the template caption at OnInitDialog, or set in UTF-16
// or UTF-8), window text given to it is UTF-8, it keeps the layout editor locked while it
// is shown, and with custom colours it paints itself, its buttons and static texts in the
// grey scheme (background 0xEAEAEA, black static text).
//
// A dialog is built from one static table (DialogTemplate.h), one file per dialog, a big
// one split by page. Derived dialogs chain to OnInitDialog, OnCtlColor, OnMessage and the
// Qt events they override.
class CUnicodeDialog : public qx::ui::IdDialog {
public:
    // Dialog units 6 × 13 pixels per 4 × 8 units; the colours are COLORREF values.
    explicit CUnicodeDialog(QWidget* parent = nullptr, bool customColors = false);
    // Makes the template's controls at once; its caption is the title OnInitDialog takes.
    CUnicodeDialog(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent = nullptr,
                   bool customColors = false);
    ~CUnicodeDialog() override;

    // The title in UTF-16, shown as the window's caption from now on (once the window was
    // shown; before that OnInitDialog takes the template caption).
    void SetUnicodeTitle(std::u16string_view title);
    // The same from UTF-8; invalid UTF-8 gives an empty title.
    void SetUnicodeTitleUtf8(std::string_view utf8);
    std::string GetTitleUtf8() const;
    const std::u16string& GetUnicodeTitle() const { return m_strTitle; }
    // Window text given to the dialog (WM_SETTEXT): UTF-8 becomes the title; invalid UTF-8
    // an empty one.
    void SetWindowText(std::string_view utf8);

    // Keys arrive as Unicode characters anyway; kept for the dialogs that switch it.
    // Returns the previous setting.
    bool SetUnicodeInput(bool on);
    bool IsUnicodeInput() const { return m_bUnicodeInput; }

    // Whether the dialog locks the layout editor while it is shown (on after construction
    // and again at every OnInitDialog: a dialog that does without calls it with false from
    // its OnInitDialog, after the base's). Applied at once when the dialog is the active
    // window, else at its next showing or hiding.
    void SetEditorLock(bool on);
    bool IsEditorLock() const { return m_bLockEditor; }

    bool IsCustomColors() const { return m_bCustomColors; }
    // The process-wide dialog background and static text colours.
    static qx::ui::COLORREF GetDialogBkColor();
    static qx::ui::COLORREF GetStaticTextColor();

    // The colours of a control of that kind (CTLCOLOR_…), asked by the self-drawn controls
    // before they paint (qx::appui::CtlColor) and by the dialog for its own background:
    // sets the context's colours and returns the brush to fill with. Without custom
    // colours the palette's (qx::appui::DefaultCtlColor); with them buttons get the dialog
    // background as text background, statics that and black text, the dialog is filled
    // with its background colour.
    virtual qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind);

    // Shows the title as the window's caption (Qt's captions take any script).
    void DrawUnicodeCaption();

protected:
    // Takes the template caption as the title and turns the editor lock on.
    bool OnInitDialog() override;
    // WM_COMMAND from a control (qx::appui::SendCommand) reaches OnControlNotify.
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // A control's notification other than a click (CBN_SELCHANGE, ...); true when handled.
    virtual bool OnControlNotify(int id, int code);
    // Painting after the background; derived dialogs draw here.
    virtual void OnPaint();
    void OnNcActivate(bool active);
    void OnShowWindow(bool show);
    // Makes the controls of a table (a template's, or a page's).
    void CreateItems(std::span<const qx::appui::DialogItem> items);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Locks or unlocks the layout editor while this dialog shows.
    void LockEditorFromHere(bool lock);
    void ApplyColors();

    bool m_bUnicodeInput = false;
    std::u16string m_strTitle;
    bool m_bLockEditor = true;
    std::unique_ptr<qx::ui::Brush> m_pBkBrush;
    bool m_bCustomColors = false;
    bool m_bWindowCreated = false;  // shown at least once
};
