#pragma once
#include <array>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphTabCtrl;
class CGraphTemplatePropsPage;
class CUnitSettings;

// "Vorlage Eigenschaften": the template-wide settings of the editor model (centring point
// and unit, bounding mode, grid, sort order) on four pages behind a tab strip, with OK,
// "Abbrechen" and "Übernehmen". Applying writes the pages into the model's unit settings;
// while the property bar shows the selection page it also refreshes the editor (regions,
// grid, the matrix dialog's units) and raises the changed flag the layout editor reads
// before it asks to store the template. The dialog lives as long as the controller it
// belongs to and runs modally; each showing loads the pages afresh.
class CGraphTemplatePropsDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17148;
    static constexpr int IDC_TABS = 17158;
    static constexpr int IDC_OK = 49109, IDC_CANCEL = 49110, IDC_APPLY = 49111;
    enum Page : int { kGeneral = 0, kBound = 1, kGrid = 2, kSort = 3, kPageCount = 4 };

    explicit CGraphTemplatePropsDlg(QWidget* parent = nullptr);
    ~CGraphTemplatePropsDlg() override;

    void SetController(CGraphController* controller) { m_pController = controller; }
    void SetChanged(bool changed) { m_bChanged = changed; }
    bool IsChanged() const { return m_bChanged; }
    void Apply();
    // Shows the dialog modally; true when it ended with OK and the sort angle or the
    // static-sort switch changed.
    bool Run();

    CGraphTemplatePropsPage* GetPage(int index) const;
    int GetCurrentPage() const { return m_nCurrentPage; }
    CGraphTabCtrl& GetTabs() const { return *m_pTabs; }
    // A change on a page.
    void EnableApply();
    void OnTabChanged(int index);
    // The settings the pages edit: the controller's model's; null without a controller.
    CUnitSettings* GetSettings() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override { focusNextChild(); }
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();
    void SetUnitLabels();

    std::array<CGraphTemplatePropsPage*, kPageCount> m_Pages{};
    int m_nCurrentPage = 0;
    CGraphTabCtrl* m_pTabs = nullptr;
    CGraphController* m_pController = nullptr;
    bool m_bChanged = false;
};
