#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CQuorvantixFileDialog;

// The remote executor's database requests the file manager panel serves (messages from
// the automation interface): the request's parameters come from the executor's current
// request, the results are the remote codes. The panel owns one and routes its messages
// here; the requests work through the panel's panes and its transfer.
class CRemoteDbRequests {
public:
    explicit CRemoteDbRequests(CQuorvantixFileDialog& panel);
    CRemoteDbRequests(const CRemoteDbRequests&) = delete;
    CRemoteDbRequests& operator=(const CRemoteDbRequests&) = delete;

    // The four simple requests (delete a template, delete an object, the object names,
    // select a database).
    std::intptr_t OnRemoteRequest(unsigned msg);
    bool DeleteTemplateJob(const std::string& category, const std::string& name);
    // 0 deleted, 1 failed, 18/19/27/41 refused for dependants.
    int DeleteDbObject(const std::string& category, const std::string& name);
    // 0 with the reply ("<count>:<name>..."), 1 without a list.
    int GetObjectNames(const std::string& selector, const std::string& category, std::string& reply);
    int SelectDatabase(const std::string& selector);
    bool DeleteOfflineFile(const std::string& category, const std::string& name);

    // The remote save request: the selected side's database saved.
    std::intptr_t OnSaveDatabaseRequest();
    // 0 connected, 1 not.
    int OnConnectOnlineDb();
    // The file of the request's path opened in the file pane, which becomes the selected
    // side: 0; 1 when it cannot be opened (the file that was open and the side stay).
    int OnConnectOfflineDb();
    int OnRefreshFileLists();
    // 0 created and open on the left, 52 not created, 1 no default components; on failure
    // the file that was open, the selected side and the folder stay as they were.
    int OnCreateDatabase();
    // 0, 57 exists and no overwrite, 3 template file not opened, 1 otherwise.
    int OnImportDbObject();
    // 0, 56 no such object, 1 otherwise.
    int OnExportDbObject();
    // 0, 57 exists and no overwrite, 3 template file not opened, 1 otherwise.
    int OnImportTemplate();
    // The request's side ("online", "offline", "actual"), category (as the tree names it),
    // name, new name (m_strValue) and overwrite flag (m_bFlag0); results are remote codes
    // (3 when a side has no database). A rename and a dependency read work in the side's
    // pane; a copy goes from the side's pane into the other, a job with what it needs (what
    // the other pane holds of that stays). The selected side is the same afterwards.
    int OnRenameObject();
    int OnCopyObject();
    // The names of the objects that use it, "count:name:...", into m_strValue.
    int OnGetObjectDependency();
    // Runs the work with the side's pane active (3 when it has no database), then makes the
    // pane that was active the active one again.
    int WithSide(const std::string& side, const std::function<int()>& work);

private:
    bool FirstJobOfThirdDatabase(std::string& job);
    // The panel's own connection on an existing template file.
    bool OpenTemplateFile(const std::string& path);
    // The file pane's connection on the database file again (disconnected when it cannot).
    bool ReopenFileDatabase(const std::string& path);

    CQuorvantixFileDialog& m_panel;
};
