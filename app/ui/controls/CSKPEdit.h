#pragma once
#include <QLineEdit>
#include <string>
#include <string_view>

// The 8-bit edit of the operator dialogs with the on-screen keyboard: a double-click opens
// the keyboard on the text (type 5, the decimal keypad, unless set); an accepted text
// becomes the edit's text (announced as typed, textEdited), which the edit then sees leave
// and take the focus, so that its checks on leaving run.
class CSKPEdit : public QLineEdit {
public:
    explicit CSKPEdit(QWidget* parent = nullptr);
    ~CSKPEdit() override;

    void EnableOnScreenKeypad(bool enable) { m_bKeypadEnabled = enable; }
    bool IsOnScreenKeypadEnabled() const { return m_bKeypadEnabled; }
    void SetKeypadCaption(std::u16string_view caption) { m_strKeypadCaption = caption; }
    // Caption (a text id or UTF-16), next control, keyboard type, and the position through
    // SetKeypadLimit; that call's result.
    bool SetOnScreenKeypad(unsigned captionId, int nextControl, int type, unsigned limit);
    bool SetOnScreenKeypad(std::u16string_view caption, int nextControl, int type, unsigned limit);
    // Taken only with one of the bits 0xFC000000; false keeps the old value.
    bool SetKeypadLimit(unsigned limit);

    const std::u16string& GetKeypadCaption() const { return m_strKeypadCaption; }
    int GetKeypadType() const { return m_nKeypadType; }
    unsigned GetKeypadLimit() const { return m_nKeypadLimit; }
    int GetNextFocusId() const { return m_nNextFocusId; }

protected:
    // With the keyboard enabled: the keyboard, the accepted text, focus out and in; then the
    // word selected and the focus to the next control (or kept).
    virtual void OnLButtonDblClk(QMouseEvent* event);
    // The text the keyboard accepted, taken as the user's edit.
    virtual void TakeKeypadText(const QString& text);
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::u16string m_strKeypadCaption;
    int m_nKeypadType = 5;
    unsigned m_nKeypadLimit = 0x40000000u;
    bool m_bKeypadEnabled = true;
    int m_nNextFocusId = 0;
};
