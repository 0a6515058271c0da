#pragma once
#include <QComboBox>
#include <QPointer>
#include <string>
#include <vector>

#include "app/ui/controls/OwnerDraw.h"

// A combo box whose list items carry check boxes. A click on an item (or the space key on
// the current one) toggles it and tells the dialog (CBN_SELCHANGE with the box's id); the
// list stays open and the box never takes a selection from it. The box shows, and answers
// as its text, the ticked items' texts joined by the list separator and a blank ("B; C").
// The list separator is ";" (the user's locale has none to give on this system).
class CCheckComboBox : public QComboBox {
public:
    static constexpr int kInitialItems = 300;

    explicit CCheckComboBox(QWidget* parent = nullptr);
    ~CCheckComboBox() override;

    // Stores the item's check state; 0, or -1 for a missing item (nothing changes then).
    // The table grows with the list: any number of items can be ticked.
    int SetCheck(int index, int state);
    // The stored state; 0 for a missing item.
    int GetCheck(int index) const;
    void CheckAll(int state);
    // The current selection; 0 when there is none.
    virtual int GetCurSel() const;

    // The text it answers (WM_GETTEXT, WM_GETTEXTLENGTH): the summary of ticked items.
    std::string GetText() const;
    int GetTextLength() const;

    // The combo box whose list is open (the last one opened); null when none.
    static CCheckComboBox* GetOpenList();

    void showPopup() override;
    void hidePopup() override;

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    virtual int MeasureItem(int item) const;
    // Ticks or unticks a list item and tells the dialog.
    void Toggle(int index);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class ListWatcher;
    struct CheckEntry {
        int state = 0;
    };

    void RebuildSummary() const;

    std::vector<CheckEntry> m_checks;
    QPointer<QWidget> m_hListWnd;  // the list's viewport, once the list showed
    QPointer<QObject> m_pListWatcher;
    mutable std::string m_strSummary;
    mutable bool m_bSummaryValid = false;
};
