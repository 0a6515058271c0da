#pragma once
#include "app/shell/AppServices.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"

#include <QFont>
#include <functional>
#include <memory>
#include <string>

class CColorStatic;
class COperationBaseDialog;
class CConfigurationMarkingHeadDialog;
class CConfigurationPage;
class CConfigurationProductDialog;
class CConfigurationPropertiesDialog;
class CConfigurationQuorvantixDialog;
class CConfigurationServiceInfoDialog;
class CStockButton;

namespace qx::ui {
class ScaleLayout;
}

// The configuration panel: five tab buttons along the top, the page they choose below,
// a banner along the bottom. Pages are made once, when first needed, and live with the
// panel; at most one is current. The main window makes it through its configuration
// panel factory and talks to it as an IConfigPanel. Enter and Escape do nothing.
class CConfigurationBaseDialog : public CUnicodeDialog, public qx::shell::IConfigPanel {
public:
    static constexpr int kTemplateId = 2700;
    static constexpr int IDC_TAB_PRODUCT = 2050;
    static constexpr int IDC_TAB_HEAD = 2051;
    static constexpr int IDC_TAB_SYSTEM = 2052;
    static constexpr int IDC_TAB_PROGRAM = 2057;
    static constexpr int IDC_TAB_INFO = 2054;
    static constexpr int IDC_PAGE_AREA = 2055;
    static constexpr int IDC_BANNER = 5100;
    // COLORREF values: a tab's background, the active tab's and the accent strip.
    static constexpr unsigned kTabColor = 0xE3E3E3;
    static constexpr unsigned kActiveTabColor = 0xA0D2A0;

    explicit CConfigurationBaseDialog(const qx::shell::AppServices& services, QWidget* parent = nullptr);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~CConfigurationBaseDialog() override;

    // The operator page as the main window hands it over (made when first asked for): a
    // change of access level on the program page reaches its job panel, a pilot laser the
    // system page switches off its production panel. Unset (a panel on its own): neither.
    using OperatorPage = std::function<COperationBaseDialog*()>;
    void SetOperatorPage(OperatorPage page);

    // Taken at the next ApplyAccessRights: while offline the product, head and system
    // tabs are disabled.
    void SetOffline(bool offline) override;
    bool IsOffline() const { return m_bOffline; }
    // The page shown now, or null.
    CConfigurationPage* GetCurrentPage() const { return m_pCurrentPage; }
    // False keeps the program open (the system page refuses); unsaved product and head
    // edits are offered for applying first.
    bool QueryClose();
    // Enables the tabs by the access level and the offline state; the program tab's state.
    bool ApplyAccessRights();
    // Shows the current page again (so that it reloads) when it is visible.
    void RefreshConfiguration();

    // Each makes its page current; showNow shows a page made for the first time at once.
    void ShowProductPage(bool showNow);
    void ShowHeadPage(bool showNow);
    void ShowSystemPage(bool showNow);
    void ShowProgramPage(bool showNow);
    void ShowInfoPage(bool showNow);

    // Shows the product page and chooses the configuration there (the file manager's
    // double-click); false when the page cannot be shown or has no such name.
    bool SelectProduct(const std::string& name);

    CConfigurationProductDialog& GetProductPage() { return *m_pProductPage; }
    CConfigurationMarkingHeadDialog& GetHeadPage() { return *m_pHeadPage; }
    CConfigurationPropertiesDialog& GetSystemPage() { return *m_pSystemPage; }
    CConfigurationQuorvantixDialog& GetProgramPage() { return *m_pProgramPage; }
    CConfigurationServiceInfoDialog& GetInfoPage() { return *m_pInfoPage; }
    // The tab button shown as active, or null.
    CStockButton* GetActiveTab() const { return m_pActiveTab; }

    // IConfigPanel.
    QWidget* GetWindow() override { return this; }
    // Shown by the program as it is made: its first show made it.
    void EnsureInitialised() override {}
    std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool CanLeave() override { return QueryClose(); }
    bool HasSubPage() override { return m_pCurrentPage != nullptr; }
    void SendToSubPage(int id) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override {}
    void OnCancel() override {}
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    OperatorPage m_OperatorPage;
    void Initialize();
    void ShowPage(CConfigurationPage& page, int tabId, bool showNow);
    void PlacePage(CConfigurationPage& page);
    void PlaceBanner();
    bool HasDatabaseControl() const;

    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;
    std::unique_ptr<CConfigurationProductDialog> m_pProductPage;
    std::unique_ptr<CConfigurationMarkingHeadDialog> m_pHeadPage;
    std::unique_ptr<CConfigurationPropertiesDialog> m_pSystemPage;
    std::unique_ptr<CConfigurationQuorvantixDialog> m_pProgramPage;
    std::unique_ptr<CConfigurationServiceInfoDialog> m_pInfoPage;
    CColorStatic* m_pBanner = nullptr;
    QFont m_BannerFont;
    CConfigurationPage* m_pCurrentPage = nullptr;
    CStockButton* m_pActiveTab = nullptr;
    bool m_bOffline = false;
    bool m_bInitialized = false;
};
