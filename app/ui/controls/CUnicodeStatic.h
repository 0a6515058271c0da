#pragma once
#include <QWidget>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"
#include "uikit/GdiTypes.h"

// A static text that draws its text in UTF-16 itself, in the control's font with the face
// "Arial Unicode MS", in the colours its dialog gives static texts (grey when disabled).
// Text set by the program (SetText, SetTextFromId, or as window text, which is UTF-8 here)
// is kept over the window text; until then it shows the window text. The style word
// decides the alignment: with SS_CENTER's bit centred, else right-aligned; a style
// without owner-drawing bits (SS_LEFT) draws the window text as a plain label.
class CUnicodeStatic : public QWidget {
public:
    explicit CUnicodeStatic(QWidget* parent = nullptr);
    ~CUnicodeStatic() override;

    // Stores the text and repaints at once; 0.
    int SetText(std::u16string_view text);
    // The catalogue text with that id.
    int SetTextFromId(unsigned textId);
    const std::u16string& GetText() const { return m_strText; }
    bool IsTextSet() const { return m_bTextSet; }

    unsigned GetStyle() const { return m_nStyle; }
    void SetStyle(unsigned style);

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    // Window text given to the control (WM_SETTEXT) becomes its text.
    void OnWndMsgSetText();

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::u16string m_strText;
    qx::ui::Font m_oldFont;  // selected while drawing
    qx::ui::Font m_font;     // its own, made at the first drawing
    bool m_bFontCreated = false;
    bool m_bTextSet = false;
    unsigned m_nStyle = qx::appui::SS_OWNERDRAW;
};
