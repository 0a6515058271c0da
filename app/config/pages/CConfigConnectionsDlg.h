#pragma once
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/dbclient/ServerDrivers.h"

#include <functional>
#include <string>

class CIpAddressCtrl;
class QComboBox;
class QLineEdit;

// "Markiersysteme verwalten": the entries (name and IP address) of a connection file. The
// dialog never edits the file itself (it only creates an empty one): it points the
// connection control's "ConfigFile" at the dialog's file for each step, lets the control
// list, add and remove connections, and points it back. The file at opening is the
// control's present "ConfigFile"; after OK the caller takes GetConfigFile.
class CConfigConnectionsDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11604;
    static constexpr int IDC_NAMES = 11171;
    static constexpr int IDC_NEW = 11176;
    static constexpr int IDC_DELETE = 11179;
    static constexpr int IDC_NAME = 11173;
    static constexpr int IDC_ADDRESS = 11172;
    static constexpr int IDC_APPLY = 11177;
    static constexpr int IDC_RESET = 11178;
    static constexpr int IDC_FILE = 11167;
    static constexpr int IDC_BROWSE = 11168;
    static constexpr int kMaxNameLength = 80;
    static constexpr int kPort = 2233;

    // The control is borrowed; it must outlive the dialog.
    explicit CConfigConnectionsDlg(qx::DispatchDriver& connectionControl, QWidget* parent = nullptr);
    ~CConfigConnectionsDlg() override;

    // The chosen connection file (UTF-8).
    const std::string& GetConfigFile() const { return m_strConfigFile; }
    // The folder the file browser opens in, remembered for the run of the program.
    static const std::string& GetRememberedFolder();
    static void ResetRememberedFolder();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;

private:
    void Reload();
    void Refresh();
    void ShowEntry();
    void OnNew();
    void OnDelete();
    void OnReset();
    bool OnApply();
    void OnBrowse();
    void EnableEditButtons(bool enable);
    void ShowNameList(bool show);
    void SelectName(const std::string& name);
    // Runs step with the control's "ConfigFile" set to the dialog's file and puts the old
    // value back; false (step not run) when the control's value cannot be read.
    bool WithDialogFile(const std::function<void()>& step);
    bool GetControlFile(std::string& path);
    bool SetControlFile(const std::string& path);
    bool FindEntry(const std::string& name, std::string* address);

    qx::DispatchDriver& m_Control;
    qx::dbclient::ListDriver m_List;
    std::string m_strConfigFile;
    bool m_bNewEntry = false;
    QComboBox* m_pNames = nullptr;
    QLineEdit* m_pName = nullptr;
    CIpAddressCtrl* m_pAddress = nullptr;
};
