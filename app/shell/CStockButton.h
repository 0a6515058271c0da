#pragma once
#include <optional>

#include "app/ui/controls/CBackgroundButton.h"

// The coloured tab button of the main window and the panels: a CBackgroundButton with a
// strip of the tab's own accent colour along the lower tenth of the button.
class CStockButton : public CBackgroundButton {
public:
    explicit CStockButton(QWidget* parent = nullptr);
    ~CStockButton() override;

    // The strip's colour; until set the button draws no strip.
    void SetAccentColor(qx::appui::COLORREF colour);
    std::optional<qx::appui::COLORREF> GetAccentColor() const { return m_crAccent; }

protected:
    // The button, then the strip: from 0.9 of the way down the item rectangle shrunk by
    // one pixel left, top and right and by two at the bottom, to that rectangle's bottom.
    void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) override;

private:
    std::optional<qx::appui::COLORREF> m_crAccent;
};
