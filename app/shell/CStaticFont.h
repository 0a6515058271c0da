#pragma once
#include <QWidget>
#include <string>
#include <string_view>

#include "core/geometry/CTransMatrix.h"
#include "uikit/DeviceContext.h"

class CCFont;
class PPolygroup;

// A static control that previews a text in one of the program's stroke or outline fonts:
// the glyphs the font has, side by side, fitted into the control with its aspect ratio
// (a narrow text fills the height, a long one the width), on the control's background.
// The owner sets the font, a transform and the scale directly, then the text.
class CStaticFont : public QWidget {
public:
    explicit CStaticFont(QWidget* parent = nullptr);
    ~CStaticFont() override;

    // Stores the text (UTF-8) and redraws the whole control.
    void SetText(std::string_view text);
    const std::string& GetText() const { return m_strText; }

    // Paints the control's client area into the context: the background colour, then the
    // text (nothing more without a font, or when no character has a glyph).
    void Paint(qx::ui::DeviceContext& dc);

    // The rectangle in model units the text is fitted into: the client's aspect ratio
    // around the text's extent (from the first glyph's left and the lowest y); false when
    // no glyph of the text draws.
    bool GetFittedRect(float& left, float& bottom, float& right, float& top);

    std::string m_strText;
    // The font whose glyphs are drawn; not owned. Nothing is drawn while it is null.
    CCFont* m_pFont = nullptr;
    // The owner's transform, the start of each glyph's drawing transform.
    CTransMatrix m_Transform;
    // Model units per glyph unit (the font preview sets 100).
    float m_fScale = 10.0f;
    // Characters the font lacks stand as its '?' (the TrueType import page); off: skipped.
    bool m_bQuestionMarkForMissing = false;

protected:
    PPolygroup* GlyphOf(char16_t& code) const;
    void paintEvent(QPaintEvent* event) override;
};
