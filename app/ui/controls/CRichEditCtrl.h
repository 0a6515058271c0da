#pragma once
#include <QTextEdit>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/controls/KeyboardExports.h"

// The class library's rich edit on a QTextEdit: UTF-16 text in and out (paragraph marks
// come back as "\r", as the rich edit gave them), one line or several (ES_MULTILINE), a
// length limit, the change notification EN_CHANGE to the dialog while ENM_CHANGE is in the
// event mask. Every way text enters (typing, pasting by key or menu, dropping, an input
// method) passes FilterInput, so a derived edit refuses or changes it in one place. With
// its keyboard enabled a double-click opens the on-screen keyboard on the text.
class CRichEditCtrl : public QTextEdit {
public:
    static constexpr unsigned ENM_CHANGE = 0x00000001;

    explicit CRichEditCtrl(QWidget* parent = nullptr);
    ~CRichEditCtrl() override;

    // Several lines: Enter makes a new line and long lines wrap. One line (the default):
    // Enter and Tab go to the dialog, and entered text ends at its first line break.
    void SetMultiLine(bool multiLine);
    bool IsMultiLine() const { return m_bMultiLine; }
    // At most that many UTF-16 characters (EM_EXLIMITTEXT); 0 none.
    void LimitText(int characters);
    int GetLimitText() const { return m_nLimit; }
    unsigned SetEventMask(unsigned mask);
    unsigned GetEventMask() const { return m_nEventMask; }

    // EM_SETTEXTEX with UTF-16: the selection (inserted at the caret) or the whole text.
    bool SetTextW(std::u16string_view text, bool selectionOnly);
    // EM_GETTEXTEX with UTF-16: the selection or the whole text; paragraphs end in "\r".
    bool GetTextW(std::u16string& text, bool selectionOnly) const;

protected:
    // Text about to enter (typed: one key's characters): the form to insert, or none to
    // refuse it. The default takes it as it is.
    virtual std::optional<QString> FilterInput(const QString& text, bool typed);
    // A double-click: the on-screen keyboard when enabled (its accepted text replaces the
    // whole text), then a word selected, then the focus to the next control.
    virtual void OnLButtonDblClk(QMouseEvent* event);

    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Line breaks of a one-line edit and the length limit applied; none when nothing fits.
    std::optional<QString> Admit(const QString& text, bool typed);

protected:
    qx::appui::EditKeyboard m_keyboard;

private:
    bool m_bMultiLine = false;
    int m_nLimit = 0;
    unsigned m_nEventMask = 0;
};
