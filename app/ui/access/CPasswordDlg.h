#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CAccessRights;
class CPasswordEditCtrl;
class CQxConfig;

// Asks for a password. Log-in mode (the default): a password of a level makes it the
// current level (CAccessRights::Login); the dialog then shows the level for about a second
// and ends with IDOK. Service-code mode: ends with IDOK when the text is the service code,
// the level unchanged. A wrong text is reported and the dialog stays open; Cancel ends it
// with IDCANCEL and changes nothing. Entered in the instance registry when it opens, so
// that the start/stop manager finds a program waiting for its log-in.
class CPasswordDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 7602;
    static constexpr int IDC_PASSWORD = 7153;
    static constexpr int IDC_PROMPT = 7154;
    // How long the level shows before the dialog ends.
    static constexpr int kLevelDisplayMs = 1500;

    // The configuration gives the product name of the caption; the log-in goes to the rights.
    CPasswordDlg(const CQxConfig& config, CAccessRights& rights, QWidget* parent = nullptr);
    ~CPasswordDlg() override;

    // Set by the caller before the dialog runs.
    void SetServiceCodeMode(bool on) { m_bServiceCodeMode = on; }
    bool IsServiceCodeMode() const { return m_bServiceCodeMode; }
    // The level is on show; the dialog ends by itself.
    bool IsShowingLevel() const { return m_bShowingLevel; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ShowLevel(int level);
    CPasswordEditCtrl* Edit() const;

    const CQxConfig& m_Config;
    CAccessRights& m_Rights;
    std::string m_strPassword;
    bool m_bServiceCodeMode = false;
    bool m_bShowingLevel = false;
};
