#pragma once
#include <string>
#include <string_view>

#include "app/ui/controls/CRichEditCtrl.h"

namespace qx::ui {
class FieldExchange;
}

// The edit of names and free texts in any script: UTF-16 with the control, UTF-8 with the
// model. With the filter flag 0x10 and validation on, the characters " ( ) * : < > ? | can
// enter by no way (typing, pasting by key, menu or drop, input methods: names end up in
// ':'-separated records and file names), and ValidateText asks for 1 to 29 bytes. A
// double-click can open the on-screen keyboard.
class CFilteredEdit : public CRichEditCtrl {
public:
    static constexpr int kFileNameFilter = 0x10;

    explicit CFilteredEdit(QWidget* parent = nullptr);
    ~CFilteredEdit() override;

    void SetFilter(int flags) { m_nFilter = flags; }
    int GetFilter() const { return m_nFilter; }
    void SetValidate(bool active) { m_bActive = active; }
    bool IsValidate() const { return m_bActive; }
    // True unless active with the filter flag 0x10; then the trimmed UTF-8 text must hold
    // 1 to 29 bytes, else false (and, when asked, message 7301 or 7426 with MB_ICONHAND).
    bool ValidateText(bool showMessage);

    bool SetTextW(std::u16string_view text, bool selectionOnly);
    // Also asks for change notifications (ENM_CHANGE); invalid UTF-8 sets an empty text.
    bool SetTextUtf8(std::string_view utf8, bool selectionOnly);
    bool GetTextW(std::u16string& text, bool selectionOnly) const;
    // False with the output unchanged when the text cannot be read.
    bool GetTextUtf8(std::string& utf8, bool selectionOnly) const;

    void EnableOnScreenKeyboard(bool enable) { m_keyboard.enabled = enable; }
    void SetKeyboardWidth(int width) { m_keyboard.width = width; }
    // Caption (a text id or UTF-16), next control, keyboard type, position (taken only with
    // one of the bits 0xFC000000; the wide form says whether it was).
    void SetOnScreenKeyboard(unsigned captionId, int nextControl, int type, unsigned position);
    bool SetOnScreenKeyboard(std::u16string_view caption, int nextControl, int type, unsigned position);
    bool SetKeyboardPosition(unsigned position) { return m_keyboard.SetPosition(position); }
    const qx::appui::EditKeyboard& GetKeyboard() const { return m_keyboard; }

    // Whether a character is refused by the filter flag 0x10.
    static bool IsRefusedNameChar(char16_t character);

protected:
    std::optional<QString> FilterInput(const QString& text, bool typed) override;

private:
    int m_nFilter = 0;
    bool m_bActive = false;
};

// Dialog data exchange of a filtered edit by id: UTF-8 text or UTF-16 text, whole text.
void DDX_FilteredEdit(qx::ui::FieldExchange& dx, int id, std::string& utf8);
void DDX_FilteredEditW(qx::ui::FieldExchange& dx, int id, std::u16string& text);
