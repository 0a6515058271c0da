#pragma once
#include <QFont>

#include "jobrix/TextMeasurer.h"

namespace qx::jobrix::ui {

// Text widths in the main window's font, in twips at the screen's resolution.
class QtTextMeasurer final : public ITextMeasurer {
public:
    QtTextMeasurer(const QFont& font, int dpi) : m_font(font), m_dpi(dpi) {}
    int TextWidth(std::string_view utf8) const override;

private:
    QFont m_font;
    int m_dpi;
};

}  // namespace qx::jobrix::ui
