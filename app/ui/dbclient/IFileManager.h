#pragma once
#include <string>

#include "platform/automation/Dispatch.h"

// The file manager panel as the layers below it see it. The panel (app/filemanager)
// derives from this and hands itself to the database client (CDatabaseClient::
// SetFileManager); the client and the other panels reach it only through these members.
// Every member has a default that does nothing and reports nothing done, so a member the
// panel does not override, or a stand-in in a test, is harmless. All calls come on the
// user-interface thread.

namespace qx {

class IFileManager {
public:
    // Rebuilds the database tree of the side now shown, then the status text (after an
    // object was stored as new or under a new name).
    virtual void RefreshView() {}

    // After an object was stored: its item in the tree of the current side, then the
    // status text, and the change flags.
    virtual void UpdateTemplateItem(const std::string& name) {}
    virtual void UpdateParameterSetItem(const std::string& name) {}
    virtual void UpdateProductItem(const std::string& name) {}

    // The names of the category on the side ("online", "offline"; "actual" for the side
    // now selected), each preceded by ':', without the placeholders "DirectTemplate",
    // "DirectPSet" and "DirectConfig"; their number.
    virtual int GetEntryNames(const std::string& side, const std::string& category, std::string& names)
    {
        names.clear();
        return 0;
    }

    // The database control hosted for the controller's side, whichever side is selected;
    // none while the panel hosts none.
    virtual DispatchPtr GetControllerDatabaseControl() { return {}; }

    // An object ("Template", "PSet", "Product", "Font" or "Logo") changed elsewhere.
    virtual void OnObjectChanged(const std::string& category, const std::string& name) {}
    // Marks the open database as needing a save.
    virtual void SetSaveNeeded(bool needed) {}
    // Saves the open database when the Autosave setting is on and it changed; with
    // refresh the tree is rebuilt afterwards. The result of the save (0: nothing saved).
    virtual int AutoSave(bool refresh) { return 0; }
    // The same for a side (the active pane is saved whatever the side).
    virtual int AutoSaveDatabase(int side, bool refresh) { return 0; }
    // Shows the open database and the actual job.
    virtual void UpdateStatusText() {}
    // True while the left (file) pane is the active one.
    virtual bool IsFilePaneActive() { return false; }
    // True while a database file of the PC, not the controller's database, is open.
    virtual bool IsFileDatabase() { return false; }
    // Rebuilds the object tree of the file side (true) or the controller side (false).
    virtual void RefreshDatabaseTree(bool fileSide) {}

protected:
    ~IFileManager() = default;
};

}  // namespace qx
