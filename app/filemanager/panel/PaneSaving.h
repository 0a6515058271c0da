#pragma once
#include <string>

class CQuorvantixFileDialog;
namespace qx::shell {
class CActiveDatabaseControl;
}

// Saving the file manager's databases: the save button, the question before the panel
// closes or another file opens, reloading and opening the database file of the left pane.
// The panel owns one; the automatic save stays the panel's (the lower layers call it).
class CPaneSaving {
public:
    explicit CPaneSaving(CQuorvantixFileDialog& panel);
    CPaneSaving(const CPaneSaving&) = delete;
    CPaneSaving& operator=(const CPaneSaving&) = delete;

    void OnSave();
    int SaveDatabase(bool refresh);
    void ReloadFileDatabase();
    void OpenFileDatabase(const std::string& path);
    bool CanClose();
    bool AskSaveChanges(bool cancelAllowed);
    void SaveShowingWait(qx::shell::CActiveDatabaseControl& control);

private:
    CQuorvantixFileDialog& m_panel;
};
