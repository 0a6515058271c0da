#pragma once
#include "app/shell/AppServices.h"
#include "app/config/pages/CConfigurationPage.h"

#include <QSize>
#include <functional>
#include <string>
#include <vector>

namespace qx {
class IGraphModel;
}

// The program's own settings, kept in its profile: the user interface's language, the
// window's resolution, the unit of lengths, the operating mode, background saving and
// the on-screen keyboard; and the password protection of the access levels, which
// belongs to the access-rights manager. Nothing is written before "Übernehmen"; most
// settings take effect at the next start, and the page says so where it matters.
class CConfigurationQuorvantixDialog : public CConfigurationPage {
public:
    static constexpr int kTemplateId = 13600;
    static constexpr int IDC_PRODUCT_GROUP = 13106;
    static constexpr int IDC_LANGUAGE = 13105;
    static constexpr int IDC_RESOLUTION = 13109;
    static constexpr int IDC_UNIT = 13110;
    static constexpr int IDC_MODE = 13114;
    static constexpr int IDC_AUTOSAVE = 13241;
    static constexpr int IDC_SOFTKEY = 13242;
    static constexpr int IDC_PROTECTION = 13108;
    static constexpr int IDC_CHANGE_PASSWORD = 13104;
    static constexpr int IDC_LOGIN = 13111;
    static constexpr int IDC_APPLY = 13221;
    static constexpr int IDC_RESET = 13222;

    explicit CConfigurationQuorvantixDialog(const qx::shell::AppServices& services);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~CConfigurationQuorvantixDialog() override;

    // The refresh of the other parts' access-controlled controls after a change of
    // level or protection (main window, job panel, configuration panel, marking-head and
    // controller pages); the panel sets it. The page's own controls follow it.
    void SetAccessRightsChain(std::function<void()> chain) { m_AccessRightsChain = std::move(chain); }
    // The main window the resolution applies to; by default the program's main window.
    void SetMainWindow(QWidget* window) { m_pMainWindow = window; }
    // The editor's model that takes a new unit at once; by default the main window's.
    void SetGraphModelSource(std::function<qx::IGraphModel*()> source) { m_GraphModelSource = std::move(source); }
    // The desktop's work area; by default the main window's screen's available geometry.
    void SetWorkArea(QSize size) { m_WorkArea = size; }

    bool HasChanges() const override { return m_bChanged; }

    // Reads the profile and the protection state into the controls.
    void Reload();
    // "Übernehmen": writes what changed.
    void Apply();
    void FillLanguageList();
    // Once per run (the first show); again when asked.
    void FillResolutionList();
    // Refreshes every access-controlled control, this page's last.
    void RefreshAccessRights();
    // This page's own controls for the current level and protection state.
    void ApplyOwnAccessRights();

protected:
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    QWidget* MainWindow() const;
    void MarkChanged();
    void SetChangeButtons(bool enabled);
    void OnProtectionClicked();
    void OnLogin();
    void OnChangePassword();
    void OnReset();
    void ShowRestartNotice(unsigned textId, const std::string& what);

    std::function<void()> m_AccessRightsChain;
    std::function<qx::IGraphModel*()> m_GraphModelSource;
    QWidget* m_pMainWindow = nullptr;
    QSize m_WorkArea;
    bool m_bChanged = false;
    bool m_bResolutionFilled = false;
    bool m_bFilling = false;
};
