#pragma once
#include <QFont>
#include <map>
#include <memory>
#include <string>

#include "uikit/GdiTypes.h"

// The process-wide cache of fonts and pens that the dialogs and the owner-drawn
// controls share. Entries are never removed: a font or pen handed out lives until the
// program ends, so callers keep the pointer and never delete it. User-interface thread
// only.

// A font as created: the old interface's description (face, height in pixels, weight),
// which a DeviceContext selects, and the Qt font it stands for (the face mapped to an
// installed one: "Arial Unicode MS" → DejaVu Sans; "Arial" → what fontconfig
// substitutes, Liberation Sans).
class CFont {
public:
    explicit CFont(qx::ui::Font font) : m_font(std::move(font)) {}
    const qx::ui::Font& GetLogFont() const { return m_font; }
    QFont GetQFont() const;

private:
    qx::ui::Font m_font;
};

using CPen = qx::ui::Pen;

class CFontCache {
public:
    CFontCache() = default;
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    // The font of that face (UTF-8), height and weight; created at the first request
    // and kept under the key "%s:%i:%i" (face, height, weight).
    CFont* GetFont(const char* face, int height, int weight);
    // The pen of that colour, style and width; key "%i:%i:%i" (colour as a signed
    // number, style, width).
    CPen* GetPen(qx::ui::COLORREF colour, int style, int width);

    int FontCount() const { return int(m_fonts.size()); }
    int PenCount() const { return int(m_pens.size()); }

private:
    std::map<std::string, std::unique_ptr<CFont>> m_fonts;
    std::map<std::string, std::unique_ptr<CPen>> m_pens;
};

// The cache, made at the first call and destroyed when the program exits.
CFontCache* GetFontCache();
