#pragma once
#include <QComboBox>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"

// A combo box of colour swatches: each item is a colour (its item data), drawn as a filled
// band, the selected one framed in a grey that contrasts with its red part. An item with
// a label (SetText) at the end offers "more colours".
class CColorComboBox : public QComboBox {
public:
    explicit CColorComboBox(QWidget* parent = nullptr);

    // Appends a swatch.
    void AddColor(qx::appui::COLORREF colour);
    // Stores the label and appends a white item that shows it (the label goes on the last
    // item).
    void SetText(std::string_view utf8);
    // Item 0 takes the colour and is selected; the label is emptied.
    void SetColor(qx::appui::COLORREF colour);
    // The selected item's colour; CLR_INVALID without a selection.
    qx::appui::COLORREF GetSelectedColor() const;
    qx::appui::COLORREF GetItemColor(int item) const;
    const std::string& GetLabel() const { return m_strLabel; }

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_strLabel;
};
