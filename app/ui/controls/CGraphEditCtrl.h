#pragma once
#include <string>
#include <string_view>

#include "app/ui/controls/CRichEditCtrl.h"

// The rich edit of the layout components' texts: UTF-16 with the control, UTF-8 with the
// model, optionally only the upper-case hexadecimal digits (typed letters become capitals;
// pasted or dropped text must be such digits already). A double-click can open the
// on-screen keyboard.
class CGraphEditCtrl : public CRichEditCtrl {
public:
    explicit CGraphEditCtrl(QWidget* parent = nullptr);
    ~CGraphEditCtrl() override;

    // Switching on cuts the text to upper-case digits of an even count, or empties it when
    // it holds anything else. Returns the switch.
    bool SetHexOnly(bool on);
    bool IsHexOnly() const { return m_bHexOnly; }

    bool SetTextW(std::u16string_view text, bool selectionOnly);
    // Also asks for change notifications (ENM_CHANGE).
    bool SetTextUtf8(std::string_view utf8, bool selectionOnly);
    bool GetTextW(std::u16string& text, bool selectionOnly) const;
    // False and an empty output when the text cannot be read or is empty.
    bool GetTextUtf8(std::string& utf8, bool selectionOnly) const;

    void EnableOnScreenKeypad(bool enable) { m_keyboard.enabled = enable; }
    void SetKeyboardWidth(int width) { m_keyboard.width = width; }
    // Caption by text id or in UTF-16, next control, keyboard type, position (taken only with
    // one of the bits 0xFC000000; the wide form says whether it was).
    void SetOnScreenKeypad(unsigned captionId, int nextControl, int type, unsigned position);
    bool SetOnScreenKeypadW(std::u16string_view caption, int nextControl, int type, unsigned position);
    bool SetKeyboardPosition(unsigned position) { return m_keyboard.SetPosition(position); }
    const qx::appui::EditKeyboard& GetKeyboard() const { return m_keyboard; }

protected:
    std::optional<QString> FilterInput(const QString& text, bool typed) override;

private:
    bool m_bHexOnly = false;
};

namespace qx::appui {

// Whether the text holds only the digits 0-9 and A-F.
bool IsUpperHexText(const QString& text);
// What a switch to the hexadecimal mode leaves of a text: its upper-case form cut to an
// even count when that holds only such digits, else nothing.
QString HexModeText(const QString& text);

}  // namespace qx::appui
