#pragma once
#include <QImage>
#include <QPushButton>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"

// A push button with a bitmap beside (or instead of) its caption, a light-blue frame under
// the mouse, a sunken frame while pressed, and on request auto-repeat: held down, it
// sends its command after 500 ms and then every 200 ms, besides the one of the click.
// The caption is the one the program set, else the catalogue text of the button's id,
// else its window text.
class CBmpButton : public QPushButton {
public:
    static constexpr qx::appui::COLORREF kDefaultFace = 0xC8D0D4;
    static constexpr qx::appui::COLORREF kContextBack = 0xEDF3F2;
    static constexpr qx::appui::COLORREF kGrey = 0x808080;
    static constexpr qx::appui::COLORREF kHoverDark = 0x8ECEF0;
    static constexpr qx::appui::COLORREF kHoverLight = 0xAED7F0;
    static constexpr int kRepeatTimer = 1;
    static constexpr int kFirstRepeatMs = 500;
    static constexpr int kRepeatMs = 200;

    explicit CBmpButton(QWidget* parent = nullptr);
    ~CBmpButton() override;

    // The bitmap with that resource id; without one only the caption is drawn.
    void SetBitmap(int bitmapId);
    // The caption (UTF-8 here as the 8-bit text, or UTF-16), kept over the others.
    void SetCaptionA(std::string_view text);
    void SetCaptionW(std::u16string_view text);
    void SetFaceColor(const qx::appui::COLORREF& colour);
    // A background of its own (also the bitmap's transparent colour); 0.
    int SetBkColor(qx::appui::COLORREF colour);
    int ResetBkColor();
    void SetRaisedBorder(bool on);
    void SetAutoRepeat(bool on);
    // The bitmap scaled to the largest size that fits 90 % of the button.
    void SetFitBitmap(bool on);
    // Enables or disables the button and repaints it at once.
    void Enable(bool on);
    // BS_RIGHT: the caption right-aligned, else centred.
    void SetStyle(unsigned style);

    bool IsHover() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    bool IsBitmapLoaded() const { return m_bBitmapLoaded; }
    int GetRepeatCount() const { return m_nRepeatCount; }
    std::u16string GetCaption() const;
    // The bitmap's size as drawn into a button of that size.
    QSize BitmapDrawSize(const QSize& button) const;

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    void OnTimer(int id);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawBorder(qx::ui::DeviceContext& dc, const qx::ui::Rect& item) const;

    qx::appui::COLORREF m_crFace = kDefaultFace;
    bool m_bHover = false;
    bool m_bPressed = false;
    std::u16string m_strCaption;
    bool m_bCaptionSet = false;
    QImage m_bitmap;
    QSize m_bmInfo;  // the bitmap's own size
    bool m_bBitmapLoaded = false;
    bool m_bCustomBk = false;
    qx::appui::COLORREF m_crCustomBk = 0;
    bool m_bRaisedBorder = true;
    bool m_bAutoRepeat = false;
    int m_nRepeatCount = 0;
    bool m_bFitBitmap = false;
    unsigned m_nStyle = 0;
};
