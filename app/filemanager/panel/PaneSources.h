#pragma once
#include <functional>
#include <string>

class CPerDatabase;
class CQuorvantixFileDialog;

// What the file manager's panes show: the database files of the left pane (recent files,
// browsing, new files, the old ".ydb" form converted) and the marking systems of the right
// pane, with the profile that keeps both. The panel owns one; choosing a source opens it
// in the pane through the panel.
class CPaneSources {
public:
    explicit CPaneSources(CQuorvantixFileDialog& panel);
    CPaneSources(const CPaneSources&) = delete;
    CPaneSources& operator=(const CPaneSources&) = delete;

    void InitPaneSelections();
    // -1 nothing selected, 2 refused in mode 2, else 0.
    int OnFileSelectionChanged();
    void OnConnectionSelectionChanged();
    void OnReconnect();
    void ConnectToMarkingSystem(const std::string& name);
    void EditConnections();
    void FillConnectionList();
    void SaveProfileState();
    bool CreateFileDatabase();
    // Whether the controller's database is one the program serves.
    bool IsServedController(const CPerDatabase& database) const;
    // The new-database dialog the panel runs (the program's own unless a test sets one):
    // true on OK.
    using NewDatabaseRunner = std::function<bool(CQuorvantixFileDialog& panel)>;
    void SetNewDatabaseRunner(NewDatabaseRunner runner) { m_newDatabaseRunner = std::move(runner); }
    void AppendFileItem(const std::string& path);
    // Drops the files that are gone from the list (the selected one is written again).
    void PruneDatabaseFileList();
    // Selects the entry without running the selection handler: a marking system only when
    // listed, a database file added when it is not (and taken as the panel's file).
    bool SelectMarkingSystem(const std::string& name);
    bool SelectDatabaseFile(const std::string& path);
    // The marking-system connection's file into the profile.
    void SaveConnectionFileSetting();
    // Stores the default names of a new file and opens it.
    void CommonEnding(const std::string& startText);

private:
    bool ConnectionConnected() const;
    void OpenSelectedFile(int index, const std::string& text);
    void FailOpen(bool flagged);
    void NewDatabaseFile();
    void BrowseDatabaseFile();

    CQuorvantixFileDialog& m_panel;
    std::string m_strLastOpened;
    int m_nPreviousFileSelection = -1;
    NewDatabaseRunner m_newDatabaseRunner;
};
