#pragma once
#include <array>
#include <functional>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphMatrixComponent;
class CGraphTabCtrl;
class IMatrixTabPage;
namespace qx::diagram {
class Node;
}

// "Matrix Eigenschaften": the modeless dialog of the selected matrix's grid, one tab per
// page: cells, frame, interleave, groups, marking order. The pages turn their values
// into matrix commands through the controller; the dialog itself changes nothing.
// Leaving a tab applies its page; Enter moves the focus on, Escape does nothing, the
// close box hides the dialog.
class CGraphMatrixPropDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17143;
    static constexpr int IDC_TABS = 14787;
    static constexpr int kPageCount = 5;
    static constexpr std::array<int, kPageCount> kTabTexts{16213, 16214, 16215, 16216, 16255};
    enum Page : int { kCells = 0, kFrame = 1, kInterleave = 2, kGroups = 3, kMarkingOrder = 4 };

    // Makes a page for the marking-order tab (its window becomes the dialog's child and is
    // deleted with it).
    using PageFactory = std::function<IMatrixTabPage*(QWidget* parent)>;

    // The marking-order tab holds the page the maker gives; none: the components' page
    // CGraphMatrixMarkingOrderPage.
    explicit CGraphMatrixPropDlg(QWidget* parent = nullptr, const PageFactory& markingOrder = {});
    ~CGraphMatrixPropDlg() override;

    void SetComponent(CGraphMatrixComponent* matrix);
    // The editor's request: the matrix (or none) and whether it is edited as a whole
    // (mode 1; 0: a cell of it is open or none is selected, the pages are disabled).
    void SetEditorComponent(qx::diagram::Node* component, int mode);
    void SetEnabled(bool on);
    bool IsPagesEnabled() const { return m_bEnabled; }
    void SetController(CGraphController* controller);
    CGraphController* GetController() const { return m_pController; }
    void RefreshPages();
    // Takes the editor's display unit when it changed since the last call.
    void UpdateUnits();
    int GetUnit() const { return m_nUnit; }

    IMatrixTabPage* GetPage(int index) const;
    CGraphTabCtrl* GetTabCtrl() const { return m_pTabs; }
    int GetActiveTab() const { return m_nLastTab; }
    // The tab clicked (as the strip reports it).
    void OnTabChanged(int index);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    // The close box hides the dialog.
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CGraphTabCtrl* m_pTabs = nullptr;
    std::array<IMatrixTabPage*, kPageCount> m_Pages{};
    bool m_bEnabled = true;
    int m_nLastTab = 0;
    CGraphController* m_pController = nullptr;
    int m_nUnit = 0;
};
