#pragma once
#include <QPoint>
#include <QSize>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/keyboard/CKeypadKey.h"
#include "uikit/GdiTypes.h"
#include "uikit/IdDialog.h"

class CKeypadEdit;

// The on-screen keyboard: a modal dialog with an edit box and keys it paints itself. The
// keys never take the focus; a press on one acts on the keyboard's own edit box: a key
// event with the latched modifiers, or a typed character. Ctrl, Alt and Shift latch (a
// second press releases them) and Caps Lock toggles; the latch is the keyboard's own
// state, cleared when a showing ends. A held key repeats after 600 ms, then every 250 ms;
// a phone-style key cycles through its characters while pressed within a second.
//
// The settings, font faces and custom keys stay with the keyboard; every showing builds
// its fonts, keys and caption anew. Runs through ModalHost.
class CKeypadDlg : public qx::ui::IdDialog {
public:
    using CheckFn = bool (*)(char16_t*);

    static constexpr int kParamCount = 18;
    static constexpr int kFontCount = 3;

    struct CustomKey {
        int code = 0;
        char16_t character = 0;
        std::u16string caption;
    };
    // The keyboard's modifier state (in place of the thread's keyboard state).
    struct Latch {
        bool ctrl = false;
        bool alt = false;
        bool shift = false;
        bool capsLock = false;
    };
    // The L-shaped Enter key of the text layouts.
    struct EnterKey {
        bool exists = false;
        std::array<qx::ui::Point, 6> outline{};
        std::array<qx::ui::Point, 6> pressedOutline{};
        qx::ui::Rect upperHit;  // the upper part, right and bottom less one
        qx::ui::Rect lowerHit;  // from the lower part's left edge to the upper part's right
    };

    CKeypadDlg();
    ~CKeypadDlg() override;

    // Settings (KEYPAD_PARAM); other numbers are ignored (-1 read back).
    void SetParam(int param, int value);
    int GetParam(int param) const;
    // Face names (KEYPAD_FONT); other numbers are ignored.
    void SetFontName(int font, std::u16string name);
    std::u16string GetFontName(int font) const;
    // Appends a definition for a code of -303..-288; others are ignored.
    void AddCustomKey(int code, int character, std::u16string caption);
    // The first definition of the code, or null.
    const CustomKey* FindCustomKey(int code) const;

    // Sizes the keyboard for the type and width and shows it with the text and title:
    // 1 OK, 2 Cancel, -1 type outside 1..8 or no width and no main window.
    int Show(int type, int width, std::u16string text, std::u16string title, CheckFn check);
    // The edited text after OK, else the initial text of the last showing.
    const std::u16string& GetResultText() const { return m_strResult; }

    // The last showing's layout.
    int GetType() const { return m_nType; }
    int GetUnit() const { return m_nUnit; }
    int GetRow() const { return m_nRow; }
    int GetGap() const { return m_nGap; }
    QSize GetClientSize() const { return m_clientSize; }
    const qx::ui::Rect& GetEditRect() const { return m_editRect; }
    const qx::ui::Font& GetKeyFont() const { return m_keyFont; }
    const qx::ui::Font& GetLargeKeyFont() const { return m_largeKeyFont; }
    const qx::ui::Font& GetEditFont() const { return m_editFont; }
    const std::u16string& GetCaption() const { return m_strCaption; }
    const std::vector<std::unique_ptr<CKeypadKey>>& GetKeys() const { return m_keys; }
    const CKeypadKey* FindKey(int code) const;
    const EnterKey& GetEnterKey() const { return m_enter; }
    CKeypadEdit* GetEdit() const { return m_pEdit; }
    const Latch& GetLatch() const { return m_latch; }
    bool IsNationalMode() const { return m_bNationalMode; }
    int GetTapKey() const { return m_nTapKey; }

    // The code of the key at a client point (the Enter key first), or -1.
    int HitTest(QPoint point) const;
    // A press and its release, as the mouse gives them outside the edit box.
    void KeyPress(QPoint point);
    void KeyRelease();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ComputeSize(int width);
    void BuildCaption();
    void PlaceWindow();
    void BuildKeys();
    void JoinEnterParts(std::vector<std::unique_ptr<CKeypadKey>>& parts);
    void DrawEnterKey(qx::ui::DeviceContext& dc, bool pressed) const;
    void RefreshIndicators(qx::ui::DeviceContext& dc);
    bool IndicatorOn(int code) const;

    // Keys (KeypadActions.cpp).
    void KeyAction(int code);
    void ScanCodeAction(int code);
    void MultiTapStep(int code);
    void SignedDecimal(char16_t character);
    void SendKey(int qtKey, int modifiers, const std::u16string& text);
    void TypeCharacter(std::u16string_view text);
    void OnRepeatTimer();
    void OnTapTimer();
    void ResetLatch();
    void SwitchLayout();
    int LatchedModifiers() const;

    std::array<int, kParamCount> m_params{};
    std::array<std::u16string, kFontCount> m_fontNames;
    std::vector<CustomKey> m_customKeys;

    // The showing.
    int m_nType = 0;
    std::u16string m_strTitle;
    std::u16string m_strCaption;
    std::u16string m_strInitial;
    std::u16string m_strResult;
    CheckFn m_pCheck = nullptr;
    std::span<const int> m_layout;
    std::vector<std::unique_ptr<CKeypadKey>> m_keys;
    EnterKey m_enter;
    qx::ui::Font m_keyFont;
    qx::ui::Font m_largeKeyFont;
    qx::ui::Font m_editFont;
    qx::ui::Font m_drawKeyFont;       // the key fonts as Qt sizes them
    qx::ui::Font m_drawLargeKeyFont;
    int m_nUnit = 0, m_nRow = 0, m_nGap = 0;
    QSize m_clientSize;
    qx::ui::Rect m_editRect;
    CKeypadEdit* m_pEdit = nullptr;
    bool m_bHeld = false;
    QPoint m_pressPoint;
    int m_nHeldKey = -1;
    int m_nPressedKey = -1;  // drawn pressed
    int m_nRepeatDelay = 600;
    int m_nTapKey = 0;  // none
    int m_nTapIndex = 0;
    bool m_bFirstPaint = true;
    Latch m_latch;
    bool m_bNationalMode = false;
};
