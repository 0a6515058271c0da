#pragma once
#include <QLineEdit>
#include <string>
#include <string_view>

#include "app/ui/controls/KeyboardExports.h"

// The password edit: one line whose characters are shown hidden (a rich edit cannot hide
// them, so this is a QLineEdit in password echo mode, which also refuses to copy them
// out), UTF-8 text with the model, optionally only upper-case hexadecimal digits, and the
// on-screen keyboard in password mode on a double-click while the application's
// soft-keyboard switch is on.
class CPasswordEditCtrl : public QLineEdit {
public:
    // Event mask bit of the change notification EN_CHANGE to the dialog.
    static constexpr unsigned ENM_CHANGE = 0x00000001;

    explicit CPasswordEditCtrl(QWidget* parent = nullptr);
    ~CPasswordEditCtrl() override;

    // The text as UTF-8; false and an empty text when the edit is empty.
    bool GetTextUtf8(std::string& utf8) const;
    // Asks for change notifications only, then takes the UTF-8 text (its first line).
    void SetTextUtf8(std::string_view utf8);
    unsigned SetEventMask(unsigned mask);
    unsigned GetEventMask() const { return m_nEventMask; }

    // As CGraphEditCtrl: switching on cuts the text to upper-case digits of an even count,
    // or empties it; typed letters become capitals, other entered text must be such digits.
    bool SetHexOnly(bool on);
    bool IsHexOnly() const { return m_bHexOnly; }

    // The keyboard settings of CGraphEditCtrl. The password keyboard takes only the type
    // and the position: it has no title, is 600 pixels wide, opens whenever the
    // soft-keyboard switch is on and leaves the focus where it was.
    void EnableOnScreenKeypad(bool enable) { m_keyboard.enabled = enable; }
    void SetKeyboardWidth(int width) { m_keyboard.width = width; }
    void SetOnScreenKeypad(unsigned captionId, int nextControl, int type, unsigned position);
    bool SetOnScreenKeypadW(std::u16string_view caption, int nextControl, int type, unsigned position);
    bool SetKeyboardPosition(unsigned position) { return m_keyboard.SetPosition(position); }
    const qx::appui::EditKeyboard& GetKeyboard() const { return m_keyboard; }

protected:
    virtual void OnLButtonDblClk(QMouseEvent* event);
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qx::appui::EditKeyboard m_keyboard{{}, 1, 0xFC000000u, false, 0, 0};
    bool m_bHexOnly = false;
    unsigned m_nEventMask = 0;
};
