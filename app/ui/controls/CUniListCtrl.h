#pragma once
#include "app/ui/controls/CUnicodeListCtrl.h"
#include "app/ui/controls/OwnerDraw.h"

// A list control that draws its cells itself: " " + the cell's text, the selected row in
// the highlight colours while the control has the focus, on the button face when it has
// not but shows its selection always (LVS_SHOWSELALWAYS), else in the window colours.
// The colours are read from the system when the control is made.
class CUniListCtrl : public CUnicodeListCtrl {
public:
    explicit CUniListCtrl(QWidget* parent = nullptr);

protected:
    // One cell (DrawItemInfo::itemID the row); subItem its column.
    virtual void DrawSubItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item, int subItem);

private:
    qx::appui::COLORREF m_crGrayText;
    qx::appui::COLORREF m_crWindow;
    qx::appui::COLORREF m_crWindowText;
    qx::appui::COLORREF m_crBtnFace;
    qx::appui::COLORREF m_crHighlight;
    qx::appui::COLORREF m_crHighlightText;
};
