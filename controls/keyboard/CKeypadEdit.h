#pragma once
#include <QWidget>
#include <string>
#include <string_view>

#include "uikit/GdiTypes.h"

class CKeypadDlg;
class QLineEdit;
class QPlainTextEdit;

// The keyboard's edit box (control 1): one line (hidden characters for the password types,
// centred for the numeric ones) or several lines by the keyboard type, on the background
// colour KP_COLOR_EDIT. It keeps the focus while the keyboard is shown; the keys reach it
// as key events and inserted characters.
class CKeypadEdit : public QWidget {
public:
    explicit CKeypadEdit(CKeypadDlg* keyboard, QWidget* parent = nullptr);
    ~CKeypadEdit() override;

    // Makes the edit of the type anew, with the font and background colour.
    void Setup(int type, const QFont& font, qx::ui::COLORREF background);
    bool IsMultiLine() const { return m_pMulti != nullptr; }
    // The widget that takes the key events and the focus.
    QWidget* Target() const;

    std::u16string GetText() const;
    void SetText(std::u16string_view text);
    // The character index of the caret; placing it drops the selection and scrolls it
    // into view.
    int GetCaretIndex() const;
    void SetCaretIndex(int index);
    // Replaces the selection (or inserts at the caret).
    void InsertText(std::u16string_view text);
    void SelectAll();
    // Hides the caret during a multi-tap cycle.
    void SetCaretHidden(bool hidden);
    bool IsCaretHidden() const { return m_bCaretHidden; }
    qx::ui::COLORREF GetBackground() const { return m_background; }
    CKeypadDlg* GetKeyboard() const { return m_pKeyboard; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CKeypadDlg* m_pKeyboard;
    QLineEdit* m_pLine = nullptr;
    QPlainTextEdit* m_pMulti = nullptr;
    qx::ui::COLORREF m_background = 0x00FF00;
    bool m_bCaretHidden = false;
};
