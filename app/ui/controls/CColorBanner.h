#pragma once
#include <QPushButton>

#include "app/ui/controls/OwnerDraw.h"

// A colour swatch: the whole button filled and outlined in its colour.
class CColorBanner : public QPushButton {
public:
    explicit CColorBanner(QWidget* parent = nullptr);

    void SetColor(const qx::appui::COLORREF& colour);
    qx::appui::COLORREF GetColor() const { return m_crColor; }

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    void paintEvent(QPaintEvent* event) override;

private:
    qx::appui::COLORREF m_crColor = 0;
};
